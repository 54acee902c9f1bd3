// The server ad order against loopback servers standing in for the game servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/HttpSender.h"
#include "engine/base/Log.h"
#include "tests/src/core/LoopbackWebServer.h"
#include "tests/src/support/AdsRoot.h"

namespace {

constexpr const char* kPath = "/advertisA.json";

class AdsServerOrder : public testsupport::AdsRoot {
protected:
    void SetUp() override {
        AdsRoot::SetUp();
        // The package has version 3, the number each reply's version text is measured against, and
        // a scene that no reply contains, which tells the two configurations apart.
        writeConfig(R"({"s":{"appID":"game","version":3}})", object({scene("package_scene", 1)}), "", "");
        reloaded();
        savedURL_ = HttpSender::getInstance()->getServerURL();
    }
    void TearDown() override {
        // Restores the shared sender's address even after a failed test, so that later tests do
        // not inherit a loopback server.
        HttpSender::getInstance()->setServerURL(savedURL_);
        AdsRoot::TearDown();
    }
    // The version text holds three numbers: the version needed, the server's version and the ads
    // control version. In the data, "four" carries the groups by id, "thr" the units, "one" the
    // scenes with their queue ids and "two" the extra arguments. The keydata is JSON inside a JSON
    // text, hence its escaped quotes.
    static std::string reply(const std::string& version) {
        return R"({"resultCode":1,"data":{"version":")" + version + R"(",
            "four":{"7":{"idData":"5,6,5,","idName":"x","keydata":"{\"subTimeout\":\"2\",\"initLoad\":1}","state":"2"}},
            "thr":{"5":"video_five,{\"type\":1,\"placementID\":\"p5\"}","6":"{\"placementID\":\"p6\"}"},
            "one":{"a":"main,7","b":"alone"},
            "two":{"first":"k:server"}}})";
    }
    // Asks and runs frames until the answer was handled.
    void order() {
        ads().requireServerAdsOrder();
        ASSERT_TRUE(ads().isOrderRequestInFlight());
        ads().requireServerAdsOrder();  // in flight: nothing more is sent
        ASSERT_TRUE(coretest::runStageFramesUntil([] { return !ads().isOrderRequestInFlight(); }));
    }
    static std::string serverCopy(const char* name) {
        // A missing file reads as an empty text, which the tests use to show that nothing was
        // written.
        std::ifstream in(DataCoder::getInstance()->getUserDataPath() + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    coretest::LoopbackWebServer server;
    std::string savedURL_;
};

TEST_F(AdsServerOrder, TheSecondServerAnswersWhenTheFirstFailsAndTheCopiesTakeEffectAtTheNextReload) {
    // Nothing listens on the closed port, so the first request fails and the order moves on to the
    // second server.
    ads().getAdsSetting()->mainServer = "http://127.0.0.1:" + std::to_string(coretest::closedLoopbackPort()) + "/";
    ads().getAdsSetting()->secondServer = server.root() + "/";
    server.answer(kPath, 200, reply("2,5,1"));
    brisk::LogCapture log;
    order();
    EXPECT_TRUE(log.contains("AdsGroupController: Main server request failed!"));
    EXPECT_TRUE(log.contains("AdsGroupController: Request order succeed!"));
    // One request proves two things: the failed one went elsewhere, and the repeated call inside
    // order() sent nothing.
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].body, "gameId=game&table=5");
    EXPECT_EQ(HttpSender::getInstance()->getServerURL(), savedURL_) << "the base address is restored";
    EXPECT_NE(ads().getAdsScene("package_scene"), nullptr) << "the running configuration stays";

    AdsGroupController& c = reloaded();
    EXPECT_TRUE(c.getAdsSetting()->useServerFiles);
    // From "2,5,1": needed version 2, server version 5, control version 1.
    EXPECT_EQ(c.getAdsSetting()->versionNeed, 2);
    EXPECT_EQ(c.getAdsSetting()->version, 5);
    EXPECT_EQ(c.getAdsControlVersion(), 1);
    EXPECT_EQ(c.getAdsSettingExtraArgs("k"), "server");
    ASSERT_NE(c.getAdsScene("main"), nullptr);
    EXPECT_EQ(c.getAdsScene("main")->queueID, 7);
    ASSERT_NE(c.getAdsScene("alone"), nullptr);
    // The entry "alone" has no comma and so no queue id, which reads as 0.
    EXPECT_EQ(c.getAdsScene("alone")->queueID, 0);
    AdsQueue* queue = c.getQueue(7);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->type, 2);
    EXPECT_EQ(queue->subQueue, 1) << "no size in keydata";
    // The reply gives this number as the text "2"; it is still read as a number.
    EXPECT_EQ(queue->subTimeout, 2);
    EXPECT_TRUE(queue->initLoad);
    EXPECT_EQ(queue->order, (std::vector<int>{5, 6, 5})) << "commas become bars, one trailing bar dropped";
    // Unit 5 has a type: filed with its id and name. Unit 6 has none: filed under unit id 0, so the
    // order's 6 finds no record.
    ASSERT_EQ(queue->getUnitsCount(), 2);
    EXPECT_EQ(queue->units[0]->name, "video_five");
    EXPECT_EQ(queue->units[0]->placementID, "p5");
    // The record of unit 6 is still in the written copy, though no queue can find it.
    EXPECT_NE(serverCopy(AdsGroupController::kServerUnitsFile).find("\"p6\""), std::string::npos);
}

TEST_F(AdsServerOrder, CopiesThatCannotAllBeWrittenAreNotPutInForce) {
    ads().getAdsSetting()->mainServer = server.root() + "/";
    server.answer(kPath, 200, reply("2,5,1"));
    // A folder where the scene copy goes: that write fails.
    const std::string blocked = DataCoder::getInstance()->getUserDataPath() + AdsGroupController::kServerSceneFile;
    // A folder cannot be opened as a file for writing, and the inner folder keeps it from being
    // removed as an empty one.
    std::filesystem::create_directories(blocked + "/inside");
    brisk::LogCapture log;
    order();
    std::filesystem::remove_all(blocked);
    EXPECT_TRUE(log.contains("server copies could not all be written"));
    // Without the setting copy the next reload has no server version to go by and stays with the
    // package's files.
    EXPECT_EQ(serverCopy(AdsGroupController::kServerSettingFile), "") << "no version copy";
    EXPECT_FALSE(reloaded().getAdsSetting()->useServerFiles);
    EXPECT_NE(ads().getAdsScene("package_scene"), nullptr);
}

TEST_F(AdsServerOrder, TheVersionGate) {
    ads().getAdsSetting()->mainServer = server.root() + "/";
    // A reply passes when needed version <= 3 <= server version, as "2,5,1" does. "2,2,1" fails
    // because the server's 2 is below 3, and "4,6,1" because it needs 4.
    const struct {
        const char* version;
        const char* line;
    } refusals[] = {
        {"2,2,1", "AdsGroupController: Server version is 2, but this version is higher 3, exit!"},
        {"4,6,1", "AdsGroupController: Server version need 4, but this version is 3, exit!"},
    };
    for (const auto& refusal : refusals) {
        server.answer(kPath, 200, reply(refusal.version));
        brisk::LogCapture log;
        order();
        EXPECT_TRUE(log.contains(refusal.line)) << log.text();
        EXPECT_EQ(serverCopy(AdsGroupController::kServerGroupFile), "") << "nothing written";
    }
    // The transfer succeeds, but a result code of 0 counts as a failed order and sends the request
    // on to the second server.
    server.answer(kPath, 200, R"({"resultCode":0})");
    brisk::LogCapture log;
    ads().getAdsSetting()->secondServer = server.root() + "/";
    order();
    EXPECT_TRUE(log.contains("AdsGroupController: Request order failed!"));
    // Both addresses lead to this one server: one request for each of the two refusals, then two
    // for the failed order.
    EXPECT_EQ(server.received().size(), 4u) << "both servers asked once more";
}

}  // namespace
