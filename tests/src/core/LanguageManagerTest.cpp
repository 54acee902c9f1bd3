/*
 * Writes small text and image files into a package folder and checks which language the manager
 * settles on and which folder, text or resource name it then gives back. The manager is reached
 * through getInstance(), so its language is shared state, which the fixture sets before each test
 * body runs.
 */
#include "core/LanguageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/support/GameDataRoot.h"

namespace {

// The manager on a package folder of its own; each test starts from the empty language.
class LanguageManagerTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        GameDataRoot::SetUp();
        manager().setLanguage("");
    }
    static LanguageManager& manager() { return *LanguageManager::getInstance(); }
};

TEST_F(LanguageManagerTest, StartsOnTheEmptyLanguage) {
    EXPECT_EQ(manager().getNowUseTextDir(), "text/");
    EXPECT_EQ(manager().getNowUseLanuage(), "");
    EXPECT_EQ(manager().getSystemLanuage(), "");
    // The system language is empty here, so refreshing from it leaves the language in use empty
    // too.
    manager().refreshNowUseLanuageBySystemLanuage();
    EXPECT_EQ(manager().getNowUseLanuage(), "");
}

TEST_F(LanguageManagerTest, SmartSelectionFallsBackToThePartBeforeTheUnderscore) {
    package_.write("text/pt/hello.atx", "Ola");
    package_.write("text/de_AT/hello.atx", "Servus");
    // pt_BR has no folder, so the part before the underscore, pt, is taken; de_AT has one and is
    // kept whole. fr_CA finds neither fr_CA nor fr, and _x has nothing before its underscore, so
    // both end on the empty language.
    const struct {
        const char* asked;
        const char* chosen;
    } cases[] = {{"pt_BR", "pt"}, {"de_AT", "de_AT"}, {"fr", ""}, {"fr_CA", ""}, {"_x", ""}, {"", ""}};
    for (const auto& c : cases) {
        manager().setLanguageSmartly(c.asked);
        EXPECT_EQ(manager().getNowUseLanuage(), c.chosen) << c.asked;
        EXPECT_EQ(manager().getNowUseTextDir(), std::string(c.chosen).empty() ? "text/" : "text/" + std::string(c.chosen) + "/");
    }
}

TEST_F(LanguageManagerTest, TextsByIdFromTheLanguageFolder) {
    package_.write("text/pt/hello.atx", "Ola");
    package_.write("text/hello.atx", "Hello");
    EXPECT_EQ(manager().getStringByTextID("hello"), "Hello");
    manager().setLanguage("pt");
    EXPECT_EQ(manager().getStringByTextID("hello"), "Ola");
    EXPECT_EQ(manager().getStringByTextID("missing"), "");
}

TEST_F(LanguageManagerTest, ResourceVariantsPreferTheLanguageThenTheCommonFolder) {
    package_.write("lang_pt/title.png", "pt");
    package_.write("lang/title.png", "common");
    package_.write("lang/logo.png", "common");
    // The extension helps to find the file but is not added to the result.
    EXPECT_EQ(manager().getLanguageResource("title", ".png"), "lang/title");
    manager().setLanguage("pt");
    EXPECT_EQ(manager().getLanguageResource("title", ".png"), "lang_pt/title");
    EXPECT_EQ(manager().getLanguageResource("logo", ".png"), "lang/logo");
    // With no file in lang_pt/ or lang/, the name comes back unchanged.
    EXPECT_EQ(manager().getLanguageResource("none", ".png"), "none");
    EXPECT_EQ(manager().getLanguageResource("title.png", ""), "lang_pt/title.png");
    EXPECT_EQ(manager().getLanguageResources({"title", "logo", "none"}, ".png"),
              (std::vector<std::string>{"lang_pt/title", "lang/logo", "none"}));
}

TEST_F(LanguageManagerTest, ALanguageThatIsNotAPlainTagNeverReachesAPath) {
    package_.write("text/hello.atx", "Hello");
    package_.write("text/pt/hello.atx", "Ola");
    package_.write("secret/hello.atx", "secret");
    // Joined into a path, the tag pt/x would give lang_pt/x/ and find this file.
    package_.write("lang_pt/x/secret.png", "secret");
    for (const std::string language : {"../secret", "pt/..", "pt/../../secret", "..", "/secret", "pt/x"}) {
        // Starting from pt shows that a refused tag resets the language instead of leaving the
        // earlier one.
        manager().setLanguage("pt");
        manager().setLanguageSmartly(language);
        EXPECT_EQ(manager().getNowUseLanuage(), "") << language;
        EXPECT_EQ(manager().getStringByTextID("hello"), "Hello") << language;
        manager().setLanguage("pt");
        manager().setLanguage(language);
        EXPECT_EQ(manager().getNowUseTextDir(), "text/") << language;
        EXPECT_EQ(manager().getLanguageResource("secret", ".png"), "secret") << language;
    }
}

}  // namespace
