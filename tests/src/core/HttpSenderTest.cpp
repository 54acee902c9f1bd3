/*
 * Sends HttpSender's requests to a loopback server and checks both what reaches the server and
 * what the callbacks receive. A test sets an answer for a path, sends its request and runs stage
 * frames until the callback has fired, since replies are handled while frames run. The sender is
 * shared between tests, so the fixture points its base URL at the loopback server and afterwards
 * restores it and the timeouts. For server requests a success hands over the data value with the
 * raw answer, while a failure hands over null and a text of the form code|detail. The last test
 * checks the address and time parsing without a server.
 */
#include "core/HttpSender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "CoderTestFolder.h"
#include "LoopbackWebServer.h"
#include "engine/base/FrameQueue.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Settings.h"

namespace {

// The sender joins this base and a request's path directly, so the closing slash is needed:
// "echo.json" becomes /Game_server_quandle/echo.json.
constexpr const char* kBase = "/Game_server_quandle/";

// The sender's requests go to a loopback server standing in for the game server.
class HttpSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::processWritableFolder();
        brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
        sender = HttpSender::getInstance();
        savedURL = sender->getServerURL();
        sender->setServerURL(server.root() + kBase);
    }
    void TearDown() override {
        // The loopback server ends with the fixture while the sender lives on, so its address must
        // not stay in the sender.
        sender->setServerURL(savedURL);
        sender->setTimeoutForConnect(HttpSender::kDefaultTimeoutSeconds);
        sender->setTimeoutForRead(HttpSender::kDefaultTimeoutSeconds);
    }

    struct ServerResult {
        bool called = false;
        bool hadData = false;
        std::string data;  // the "data" value written back as JSON text
        std::string text;
    };
    // Sends one request and runs frames until it is answered, so a test can treat it as a plain
    // call.
    ServerResult request(const std::string& path, const std::string& body = "x=1") {
        // The callback shares ownership of the result, so a reply arriving after the wait has
        // given up still writes to live memory.
        auto result = std::make_shared<ServerResult>();
        sender->sendServerRequest(
            path, body,
            [result](const rapidjson::Value* data, const std::string& text) {
                EXPECT_TRUE(brisk::FrameQueue::shared().isFrameThread());
                result->called = true;
                result->hadData = data != nullptr;
                // Keeps only the string under "unit" and copies it inside the callback. The object
                // test comes first because data may be another kind of value, such as the number 1
                // that TimeoutsAreWholeSecondsAndStay gets.
                if (data != nullptr && data->IsObject() && data->HasMember("unit")) result->data = data->FindMember("unit")->value.GetString();
                result->text = text;
            },
            3.0f);
        EXPECT_TRUE(coretest::runStageFramesUntil([result] { return result->called; }));
        return *result;
    }

    coretest::LoopbackWebServer server;
    HttpSender* sender = nullptr;
    std::string savedURL;
};

TEST_F(HttpSenderTest, MessagesArePostsOfTheBodyToBaseAndPath) {
    server.answer("/Game_server_quandle/echo.json", 200, "answer body");
    int status = 0;
    std::string body;
    bool done = false;
    // The last two bytes are one UTF-8 letter; the body must arrive byte for byte, without any
    // escaping.
    sender->sendMessage("echo.json", std::string("a=1&b=\xc3\xa9"),
                        [&](int code, const char* text) { status = code; body = text; done = true; },
                        [&](int, const char*) { done = true; });
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return done; }));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "answer body");
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].path, "/Game_server_quandle/echo.json");
    EXPECT_EQ(server.received()[0].body, "a=1&b=\xc3\xa9");
}

TEST_F(HttpSenderTest, ServerRequestAnswers) {
    const std::string good = R"({"resultCode":1,"data":{"unit":"u7"}})";
    const std::string refused = R"({"resultCode":2,"data":{}})";
    const std::string noData = R"({"resultCode":1})";
    const std::string textCode = R"({"resultCode":"1","data":{}})";
    server.answer("/Game_server_quandle/good", 200, good);
    server.answer("/Game_server_quandle/refused", 200, refused);
    server.answer("/Game_server_quandle/nodata", 200, noData);
    server.answer("/Game_server_quandle/html", 200, "<html>busy</html>");
    server.answer("/Game_server_quandle/textcode", 200, textCode);
    server.answer("/Game_server_quandle/trailing", 200, good + " junk");
    server.answer("/Game_server_quandle/gone", 404, good);
    server.answer("/Game_server_quandle/empty", 200, "");
    server.answer("/Game_server_quandle/error", 500, refused);
    // A failure text starts with the answer's own resultCode when that could be read, with -777
    // when the answer is not JSON or its code is not a number, and with 0 when there was no usable
    // response. A resultCode of 1 without data still counts as a failure, hence "1|" for nodata.
    struct Case {
        const char* path;
        bool hadData;
        std::string text;
    } cases[] = {
        {"good", true, good},
        {"refused", false, "2|" + refused},
        {"nodata", false, "1|" + noData},
        {"html", false, "-777|<html>busy</html>"},
        {"textcode", false, "-777|" + textCode},
        {"trailing", false, "-777|" + good + " junk"},
        {"gone", false, "0|no response"},
        {"empty", false, "0|no response"},
        // An answer that came is read whatever its status: only 404 and empty answers are failures.
        {"error", false, "2|" + refused},
    };
    for (const Case& c : cases) {
        const ServerResult result = request(c.path);
        EXPECT_EQ(result.hadData, c.hadData) << c.path;
        EXPECT_EQ(result.text, c.text) << c.path;
        if (c.hadData) {
            EXPECT_EQ(result.data, "u7") << c.path;
        }
    }
}

TEST_F(HttpSenderTest, TransferFailuresCarryTheClientsErrorText) {
    // Nobody listens on this port, so the connection itself fails.
    sender->setServerURL("http://127.0.0.1:" + std::to_string(coretest::closedLoopbackPort()) + kBase);
    const ServerResult result = request("advertisA.json");
    EXPECT_FALSE(result.hadData);
    EXPECT_EQ(result.text.substr(0, 2), "0|");
    EXPECT_GT(result.text.size(), 2u);
    // The detail must be the client's own error and not the fixed text used for 404 and empty
    // answers.
    EXPECT_NE(result.text, "0|no response");

    sender->setServerURL("");
    const ServerResult unset = request("advertisA.json");
    EXPECT_EQ(unset.text.substr(0, 2), "0|") << "no game server set: nothing is sent";
}

TEST_F(HttpSenderTest, ServerTimeAnswers) {
    struct Case {
        const char* body;
        std::uint64_t time;
    } cases[] = {
        {R"({"resultCode":1,"data":1712345678})", 1712345678},
        {R"({"resultCode":1,"data":-5})", 0},
        {R"({"resultCode":1,"data":"1712345678"})", 0},
        {R"({"resultCode":3,"data":7})", 0},
        {"not json", 0},
    };
    for (const Case& c : cases) {
        server.answer("/Game_server_quandle/getServer.json", 200, c.body);
        // Starts at 99, so that an expected 0 proves the callback really delivered it.
        std::uint64_t time = 99;
        bool done = false;
        sender->checkServerTime([&](std::uint64_t t) { time = t; done = true; }, 2.0f);
        ASSERT_TRUE(coretest::runStageFramesUntil([&] { return done; }));
        EXPECT_EQ(time, c.time) << c.body;
    }
    // The time request carries no parameters; its body is empty.
    EXPECT_EQ(server.received().back().body, "");
}

TEST_F(HttpSenderTest, GameSettingRequest) {
    const std::string answer = R"({"resultCode":1,"data":{"custom":"level=3"}})";
    server.answer("/Game_server_quandle/getCustom.json", 200, answer);
    std::string custom = "unset", text;
    bool done = false;
    sender->sendServerRequestForGameSetting("12", [&](const char* c, const std::string& t) {
        // The text is copied at once and a null pointer is turned into the word "null", so the
        // checks after the wait can tell the two outcomes apart.
        custom = c != nullptr ? c : "null";
        text = t;
        done = true;
    }, 3.0f);
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return done; }));
    EXPECT_EQ(custom, "level=3");
    EXPECT_EQ(text, answer);
    EXPECT_EQ(server.received().back().path, "/Game_server_quandle/getCustom.json");
    EXPECT_EQ(server.received().back().body, "gameId=12");

    server.answer("/Game_server_quandle/getCustom.json", 404, "gone");
    // The flag is shared by both requests; left at true it would end the second wait before its
    // reply.
    done = false;
    sender->sendServerRequestForGameSetting("12", [&](const char* c, const std::string& t) {
        custom = c != nullptr ? c : "null";
        text = t;
        done = true;
    }, 3.0f);
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return done; }));
    EXPECT_EQ(custom, "null");
    EXPECT_EQ(text, "0") << "the failure's code alone";
}

TEST_F(HttpSenderTest, TimeoutsAreWholeSecondsAndStay) {
    server.answer("/Game_server_quandle/x", 200, R"({"resultCode":1,"data":1})");
    request("x");
    // 2.9 s is cut to 2. Sending also works without a callback, and the timeouts remain set after
    // the call.
    sender->sendServerRequest("x", "", nullptr, 2.9f);
    EXPECT_EQ(sender->getTimeoutForConnect(), 2);
    EXPECT_EQ(sender->getTimeoutForRead(), 2);
    EXPECT_EQ(brisk::WebClient::shared().readTimeoutSeconds(), 2);
    // With no callback to wait for, the test waits until the client has nothing pending, so the
    // request does not outlast the server of this test.
    coretest::runStageFramesUntil([] { return brisk::WebClient::shared().pendingCount() == 0; });
}

TEST_F(HttpSenderTest, WebTimeRequestLeavesTheBaseURLAlone) {
    brisk::Settings::shared().setString(HttpSender::kWebTimeHostSetting, server.root());
    server.answer("/ts.php", 200, "1712345678.5");
    std::uint64_t answer = 1;
    bool done = false;
    const std::string base = sender->getServerURL();
    sender->checkWebTime([&](std::uint64_t ms) { answer = ms; done = true; }, 3.0f);
    // Checked before any frame has run, so the base would show up here if sending had replaced it
    // even for a while.
    EXPECT_EQ(sender->getServerURL(), base);
    ASSERT_TRUE(coretest::runStageFramesUntil([&] { return done; }));
    EXPECT_EQ(answer, 1712345678000u);
    // Settings are shared too; a host left here would send later web-time requests to a server
    // that is gone.
    brisk::Settings::shared().remove(HttpSender::kWebTimeHostSetting);
}

// An https game server is reached only when its certificate checks out: one that signed its own is
// refused before any request reaches it.
TEST_F(HttpSenderTest, HttpsServerWithAnUntrustedCertificateIsRefused) {
    const std::string folder = coretest::processWritableFolder() + "tls/";
    ASSERT_TRUE(brisk::Files::shared().createDirectory(folder));
    const std::string certificate = folder + "server.pem", key = folder + "server.key";
    // -nodes leaves the key without a passphrase, so it can be loaded without asking. The openssl
    // program must be installed for this test to pass.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                                key + " -out " + certificate + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl makes the test certificate";
    coretest::LoopbackWebServer secure(certificate, key);
    // The answer would be a full success, so missing data can only mean that the request was
    // refused.
    secure.answer("/Game_server_quandle/advertisA.json", 200, R"({"resultCode":1,"data":{"unit":"u1"}})");
    sender->setServerURL(secure.root() + kBase);
    const ServerResult result = request("advertisA.json");
    EXPECT_FALSE(result.hadData);
    EXPECT_EQ(result.text.substr(0, 2), "0|");
    EXPECT_NE(result.text, "0|no response");
    // The error has to name the certificate, which tells this refusal from an ordinary connection
    // failure.
    EXPECT_NE(result.text.find("certificate"), std::string::npos) << result.text;
    EXPECT_TRUE(secure.received().empty());
}

TEST(HttpSenderText, AddressesFromSettingsAndWebTimeAnswers) {
    // A bare host gets the http scheme, the port and the game path added, while an address that
    // already has a scheme is used as it stands.
    EXPECT_EQ(HttpSender::gameServerURLFor("games.example.test"), "http://games.example.test:30000/Game_server_quandle/");
    EXPECT_EQ(HttpSender::gameServerURLFor("https://games.example.test/api/"), "https://games.example.test/api/");
    EXPECT_EQ(HttpSender::gameServerURLFor(""), "");
    EXPECT_EQ(HttpSender::webTimeURLFor("time.example.test"), "http://time.example.test/ts.php");
    // Unlike the game server's address, a web-time host with a scheme still gets /ts.php appended.
    EXPECT_EQ(HttpSender::webTimeURLFor("https://time.example.test"), "https://time.example.test/ts.php");
    struct Case {
        const char* text;
        std::uint64_t ms;
    } cases[] = {
        {"1712345678.123 more words", 1712345678000u},
        {"1712345678 later", 1712345678000u},
        {"42", 42000u},
        {"x42", 0},
        {"", 0},
        {" 42", 0},
        {"99999999999999999999", 0},
    };
    // Reading starts at the very first character, so a leading blank or letter gives 0. "42" gives
    // 42 * 1000 = 42000, and twenty nines exceed 64 bits and give 0 instead of a wrapped number.
    for (const Case& c : cases) EXPECT_EQ(HttpSender::webTimeFromAnswer(c.text), c.ms) << c.text;
    EXPECT_EQ(HttpSender::webTimeFromAnswer(nullptr), 0u);
}

}  // namespace
