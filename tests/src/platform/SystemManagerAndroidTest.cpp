/*
 * Runs the Android system services against the real JVM and compares their answers with the host's
 * settings and call log. Settings such as the device code, language and network are changed
 * through hostSet, and Java names are hidden to reach the fallbacks. The file and text layers take
 * up such values when they are created, so tests destroy those instances before checking a new
 * value. Toasts depend on a static stamp, which is reset before each test.
 */
#include "platform/SystemManagerAndroid.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameIOTools.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/GameDataRoot.h"
#include "ui/TextController.h"

namespace {

using brisk::hosttest::callsOf;

// The real JVM with the stand-in host (language "deu", network off); settings changed by a test are put
// back afterwards.
class SystemManagerAndroidTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        remakeFileLayer();  // with the host's device code
        SystemManagerAndroid::resetToastStampForTesting();
    }
    void TearDown() override {
        brisk::JavaVm::setHiddenForTesting({});
        hostSet("device.code", "");
        hostSet("language", "deu");
        // The text controller belongs to the language it was created with, so a leftover one would
        // give the next test the wrong folder.
        TextController::destoryInstance();
    }
    static void hostSet(const std::string& key, const std::string& value) { brisk::hosttest::hostSet(key, value); }
    static SystemManager& system() { return *SystemManager::getInstance(); }
};

TEST_F(SystemManagerAndroidTest, InstanceIsTheAndroidServices) {
    EXPECT_EQ(SystemManager::getInstance(), SystemManagerAndroid::getInstanceAndroid());
    EXPECT_TRUE(system().isDevicePowerful());
}

TEST_F(SystemManagerAndroidTest, DeviceCodeIsTheHostsAndStaysTheSame) {
    const std::size_t before = callsOf("SystemTool", "getDeviceCode").size();
    const std::string code = system().getDeviceCode();
    EXPECT_EQ(code.size(), 16u);
    EXPECT_EQ(system().getDeviceCode(), code);
    EXPECT_EQ(callsOf("SystemTool", "getDeviceCode").size(), before + 2);  // asked each time, not cached
    EXPECT_EQ(callsOf("SystemTool", "getDeviceCode").back().result, "\"" + code + "\"");
    // The new file layer must arrive at the same code as a direct question to the system services.
    GameIOTools::destoryInstance();
    EXPECT_EQ(io().getDeviceCode(), code);
}

TEST_F(SystemManagerAndroidTest, MissingEmptyOrNullDeviceCodeIsTheFixedFallback) {
    // The markers make the host answer with an empty string and with null; both must lead to the
    // same fixed code.
    for (const char* answer : {"<empty>", "<null>"}) {
        hostSet("device.code", answer);
        EXPECT_EQ(system().getDeviceCode(), SystemManager::kFallbackDeviceCode) << answer;
    }
    hostSet("device.code", "");
    // First only the method is missing, then the whole class; the lookup fails at a different step
    // each time.
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool.getDeviceCode"});
    EXPECT_EQ(system().getDeviceCode(), SystemManager::kFallbackDeviceCode);
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool"});
    EXPECT_EQ(system().getDeviceCode(), SystemManager::kFallbackDeviceCode);
}

// A host that stops naming its device (or starts again) must not strand the player's saves made while
// it could not.
TEST_F(SystemManagerAndroidTest, SavesMadeWithoutAHostCodeStayReadable) {
    hostSet("device.code", "<empty>");
    GameIOTools::destoryInstance();
    rapidjson::Document doc;
    doc.Parse(R"({"stars":9})");
    ASSERT_TRUE(io().writeSavingData("Property", doc));
    // The save was written under an empty answer and is read under a null one. It opens because
    // both cases resolve to the same fallback code, whereas a random substitute would lose it.
    hostSet("device.code", "<null>");
    // Dropping the instance makes the read start over with the code that applies now, as a restart
    // of the game would.
    GameIOTools::destoryInstance();
    rapidjson::Document back;
    ASSERT_TRUE(io().readSavingData("Property", back));
    EXPECT_EQ(back["stars"].GetInt(), 9);
}

TEST_F(SystemManagerAndroidTest, SaveFromAnotherDeviceIsRefused) {
    hostSet("device.code", "aaaabbbbccccdddd");
    GameIOTools::destoryInstance();
    rapidjson::Document doc;
    doc.Parse(R"({"stars":9})");
    ASSERT_TRUE(io().writeSavingData("Property", doc));
    hostSet("device.code", "0000111122223333");
    GameIOTools::destoryInstance();
    rapidjson::Document back;
    // The save was written under another device code, so reading must report failure instead of
    // returning its contents.
    EXPECT_FALSE(io().readSavingData("Property", back));
}

TEST_F(SystemManagerAndroidTest, LanguageTagBecomesTheTextFolderOnlyWhenPlain) {
    EXPECT_EQ(system().getLanguage(), "deu");
    EXPECT_EQ(TextController::getInstance()->textFolder(), "Text/deu/");
    EXPECT_TRUE(brisk::Files::shared().directoryExists(dataRoot() + "Text/deu"));

    // The tag becomes part of a folder path, so only plain ones are accepted. A hyphen as in
    // "pt-BR" is allowed, while dots and slashes, an empty tag and the 20-letter one all give
    // "eng".
    const struct {
        const char* answer;
        const char* language;
    } cases[] = {{"pt-BR", "pt-BR"}, {"../../etc", "eng"}, {"", "eng"}, {"de/CH", "eng"},
                 {"averyveryverylongtag", "eng"}};
    for (const auto& c : cases) {
        hostSet("language", c.answer);
        EXPECT_EQ(system().getLanguage(), c.language) << c.answer;
        // Without this the controller from the previous case would still answer with its own
        // folder.
        TextController::destoryInstance();
        EXPECT_EQ(TextController::getInstance()->textFolder(), std::string("Text/") + c.language + "/") << c.answer;
    }
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool.getLanguageTag"});
    EXPECT_EQ(system().getLanguage(), "eng");
}

TEST_F(SystemManagerAndroidTest, NetworkAnswerIsTheHostsOrFalseWhenMissing) {
    EXPECT_FALSE(system().isInternetOn());  // the test host runs with network=false
    hostSet("network", "true");
    EXPECT_TRUE(system().isInternetOn());
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool"});
    EXPECT_FALSE(system().isInternetOn());
    // TearDown does not restore the network setting, so the test has to do it here.
    hostSet("network", "false");
}

TEST_F(SystemManagerAndroidTest, PagesReachTheHostWithTheirText) {
    const std::size_t mails = callsOf("SystemTool", "openEmail").size();
    const std::size_t pages = callsOf("SystemTool", "openHTTPPage").size();
    const std::size_t rates = callsOf("SystemTool", "viewRatePage").size();
    system().pushEmailPage("support@example.com");
    // The address ends in a character outside ASCII, to show that its UTF-8 bytes reach Java
    // unchanged.
    system().pushHttpPage("https://example.com/caf\xc3\xa9");
    system().pushRatePage();
    ASSERT_EQ(callsOf("SystemTool", "openEmail").size(), mails + 1);
    EXPECT_EQ(callsOf("SystemTool", "openEmail").back().args, "[\"support@example.com\"]");
    ASSERT_EQ(callsOf("SystemTool", "openHTTPPage").size(), pages + 1);
    EXPECT_EQ(callsOf("SystemTool", "openHTTPPage").back().args, "[\"https://example.com/caf\xc3\xa9\"]");
    EXPECT_EQ(callsOf("SystemTool", "viewRatePage").size(), rates + 1);
}

TEST_F(SystemManagerAndroidTest, ToastsNeedTwoSecondBoundariesBetweenThem) {
    auto& android = *SystemManagerAndroid::getInstanceAndroid();
    const std::size_t before = callsOf("SystemTool", "toastText").size();
    const struct {
        // The second is passed in, so the test does not depend on the clock or have to wait.
        std::int64_t second;
        const char* message;
    } asked[] = {{100, "first"}, {100, "same second"}, {101, "next second"}, {102, "shown"}, {103, "dropped"}};
    // Second 100 is shown and stamped. The next two are 0 and 1 seconds later and are dropped, 102
    // is 2 later and shown, and 103 is only 1 after that. A dropped toast must not move the stamp:
    // had 101 done so, 102 would be dropped too.
    for (const auto& a : asked) android.pushToastAtSecond(a.message, a.second);
    const auto calls = callsOf("SystemTool", "toastText");
    // The exact count guards the two indexed reads below, which start at the first entry added by
    // this test.
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before].args, "[\"first\"]");
    EXPECT_EQ(calls[before + 1].args, "[\"shown\"]");
    EXPECT_EQ(SystemManagerAndroid::toastStamp(), 102);
}

TEST_F(SystemManagerAndroidTest, ToastWithoutTheHostStillSetsTheStamp) {
    auto& android = *SystemManagerAndroid::getInstanceAndroid();
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool.toastText"});
    const std::size_t before = callsOf("SystemTool", "toastText").size();
    android.pushToastAtSecond("not shown", 100);
    // The stamp moves when a toast is attempted, even if Java could not show it.
    EXPECT_EQ(SystemManagerAndroid::toastStamp(), 100);
    brisk::JavaVm::setHiddenForTesting({});
    // Java is available again, but 101 is only one second past the stamp, so the failed toast
    // still holds this one back.
    android.pushToastAtSecond("dropped", 101);
    EXPECT_EQ(callsOf("SystemTool", "toastText").size(), before);
    system().pushToast("now");  // the wall clock is far past second 101
    EXPECT_EQ(callsOf("SystemTool", "toastText").size(), before + 1);
}

}  // namespace
