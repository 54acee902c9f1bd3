/*
 * Checks where the text controller finds its texts and label styles. A tag names a file in the
 * folder of the current language; the data root is searched before the package, and a tag without
 * a file is returned as its own text. Styles come from config.json in the same folder, with
 * built-in values to fall back on. The controller is a single shared instance, so a test that has
 * to see new files destroys it, writes them, and lets the next texts() call build another.
 */
#include "ui/TextController.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/SystemManager.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

// A package with the English texts and styles; the controller is made anew for each test.
class TextControllerTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        // A controller left by an earlier test could still hold texts and styles from that test's
        // folders.
        TextController::destoryInstance();
        // "eng" without a JVM; the host's language when another test of this process started one.
        folder_ = "Text/" + SystemManager::getInstance()->getLanguage() + "/";
    }
    void TearDown() override {
        TextController::destoryInstance();
    }
    // Builds the controller if there is none, so the tests write their files before they first
    // call this.
    TextController& texts() { return *TextController::getInstance(); }
    // The form of a tag file is a zero byte, the text, a zero byte and a newline. The zero bytes
    // are made by count because a plain "\0" literal would convert to an empty string.
    static std::string tagFile(const std::string& text) { return std::string(1, '\0') + text + std::string(1, '\0') + "\n"; }
    void writeStyles(const std::string& json) { package_.write(folder_ + "config.json", json); }

    std::string folder_;
};

TEST_F(TextControllerTest, TagsReadFromTheirFilesDataRootFirst) {
    package_.write(folder_ + "play", tagFile("Play"));
    package_.write(folder_ + "shop", tagFile("Shop"));
    // Both places now hold this tag with different texts, so the result shows which one wins.
    writeData(folder_ + "shop", tagFile("Store"));
    EXPECT_EQ(texts().textFolder(), folder_);
    EXPECT_EQ(texts().getTextByTag("play"), "Play");
    EXPECT_EQ(texts().getTextByTag("shop"), "Store");
}

TEST_F(TextControllerTest, TagFileFormsAndMissingTags) {
    // The length is given because the literal contains zero bytes and would otherwise end at the
    // first: 4 + 1 + 4 + 1 + 4 + 1 = 15.
    package_.write(folder_ + "loose", std::string("junk\0word\0more\0", 15));
    package_.write(folder_ + "nozero", "no zero byte");
    package_.write(folder_ + "open", std::string("\0open-ended", 11));
    package_.write(folder_ + "empty", "");
    // The text is what stands between the first two zero bytes, or up to the end of the file if
    // there is no second one. A file without a zero byte gives an empty text, and only a file that
    // does not exist gives the tag back.
    const struct {
        const char* tag;
        const char* text;
    } cases[] = {{"loose", "word"}, {"nozero", ""}, {"open", "open-ended"}, {"empty", ""}, {"missing", "missing"}};
    for (const auto& c : cases) EXPECT_EQ(texts().getTextByTag(c.tag), c.text) << c.tag;

    const std::string empty;
    EXPECT_EQ(&texts().getTextByTag(empty), &empty);  // the argument itself
    const std::string missing = "no_such_tag";
    // The result refers to the caller's own string, so it must not be kept longer than that string
    // lives.
    EXPECT_EQ(&texts().getTextByTag(missing), &missing);
}

TEST_F(TextControllerTest, TagsThatLeaveTheTextFolderShowThemselves) {
    // Real files are put where these tags would lead, so a tag that was followed would return
    // "secret" and not itself.
    writable_.write("Data/Text/secret", tagFile("secret"));
    package_.write("Text/secret", tagFile("secret"));
    // The last tag starts inside the folder and climbs out later, so looking only at the beginning
    // of a tag would not catch it.
    for (const char* tag : {"../secret", "../../Text/secret", "a/../../secret"}) {
        EXPECT_EQ(texts().getTextByTag(tag), tag);
        // Writing is refused for the same tags, so no file can be placed outside the text folder.
        EXPECT_FALSE(texts().insertText(tag, "x")) << tag;
    }
}

TEST_F(TextControllerTest, DefaultTextComesFromThePackageThroughTheDataRoot) {
    package_.write("default_text", "Hello, player");
    EXPECT_EQ(texts().getTextByTag("default"), "Hello, player");
    // The package file is plain text; reading the tag has left a copy in the data root in tag file
    // form.
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + folder_ + "default"), tagFile("Hello, player"));
}

TEST_F(TextControllerTest, InsertedTextHidesThePackageFileAndEndsAtAZeroByte) {
    package_.write(folder_ + "title", tagFile("Package"));
    // The nine bytes are "Mine", a zero byte and "rest". A zero byte closes the text in a tag
    // file, so what follows it is dropped.
    ASSERT_TRUE(texts().insertText("title", std::string("Mine\0rest", 9)));
    EXPECT_EQ(testsupport::TempFolder::read(dataRoot() + folder_ + "title"), tagFile("Mine"));
    EXPECT_EQ(texts().getTextByTag("title"), "Mine");
    // Also in a later run.
    TextController::destoryInstance();
    // The new controller has nothing in memory, so this text can only come from the file in the
    // data root, which still hides the package's "Package".
    EXPECT_EQ(texts().getTextByTag("title"), "Mine");
}

TEST_F(TextControllerTest, StylesFromConfigWithTheirDefaults) {
    writeStyles(R"({
        "title": {"fontFile": "title.ttf", "fontSize": 48,
                  "colorText": {"r": 255, "g": 200, "b": 0, "a": 255},
                  "colorOutline": {"r": 300, "g": -1, "b": 10},
                  "outlineSize": 3,
                  "shadow": {"r": 1, "g": 2, "b": 3, "a": 4, "w": 2, "h": -3, "radius": 5}},
        "bare": {"fontFile": "bare.ttf"},
        "emptyShadow": {"fontFile": "x.ttf", "shadow": {}}
    })");
    const LabelConfig& title = texts().getLabelConfig("title");
    // Colour channels keep their low eight bits: 300 becomes 300 - 256 = 44 and -1 becomes 255.
    // The outline has no "a" and gets alpha 0. The font file name is put under fonts/.
    EXPECT_EQ(title, LabelConfig("fonts/title.ttf", 48, brisk::Rgba8(255, 200, 0, 255), brisk::Rgba8(44, 255, 10, 0), 3,
                                 true, brisk::Rgba8(1, 2, 3, 4), brisk::Size(2, -3), 5));
    // Colours left out become transparent and numbers left out become 0.
    EXPECT_EQ(texts().getLabelConfig("bare"),
              LabelConfig("fonts/bare.ttf", 0, brisk::Rgba8::transparent(), brisk::Rgba8::transparent(), 0, false,
                          brisk::Rgba8::transparent(), brisk::Size(), 0));
    // The shadow is switched on by the presence of its object, even an empty one; only its values
    // fall back to zero.
    EXPECT_EQ(texts().getLabelConfig("emptyShadow"),
              LabelConfig("fonts/x.ttf", 0, brisk::Rgba8::transparent(), brisk::Rgba8::transparent(), 0, true,
                          brisk::Rgba8::transparent(), brisk::Size(), 0));
}

TEST_F(TextControllerTest, UnknownStyleGetsDefaultAndConfigMayRedefineIt) {
    EXPECT_EQ(texts().getLabelConfig("nothing"), LabelConfig());
    TextController::destoryInstance();
    // Redefining "default" also changes what unknown names receive, while an entry with an empty
    // name is ignored.
    writeStyles(R"({"default": {"fontFile": "big.ttf", "fontSize": 60}, "": {"fontFile": "ignored.ttf"}})");
    const LabelConfig big("fonts/big.ttf", 60, brisk::Rgba8::transparent(), brisk::Rgba8::transparent(), 0, false,
                          brisk::Rgba8::transparent(), brisk::Size(), 0);
    EXPECT_EQ(texts().getLabelConfig("nothing"), big);
    EXPECT_EQ(texts().getLabelConfig("default"), big);
    EXPECT_EQ(texts().getLabelConfig(""), LabelConfig());  // the empty name keeps the built-in style
}

TEST_F(TextControllerTest, BadStyleFilesLeaveTheBuiltInStylesAndGoodStylesStand) {
    const struct {
        const char* name;
        const char* json;
    } broken[] = {{"empty", ""}, {"not JSON", "{\"a\": {"}, {"array root", "[{\"fontFile\":\"a.ttf\"}]"},
                  {"string root", "\"text\""}};
    for (const auto& c : broken) {
        // Destroyed in each round so that the next broken file is really read.
        TextController::destoryInstance();
        writeStyles(c.json);
        // Two of the broken texts mention "a", so this also shows that nothing was kept from a
        // file that failed halfway.
        EXPECT_EQ(texts().getLabelConfig("a"), LabelConfig()) << c.name;
        EXPECT_EQ(texts().getLabelConfig("default"), LabelConfig()) << c.name;
    }

    TextController::destoryInstance();
    writeStyles(R"({
        "noFont": {"fontSize": 30},
        "emptyFont": {"fontFile": "", "fontSize": 31},
        "numberFont": {"fontFile": 7, "fontSize": 32},
        "wrongTypes": {"fontFile": "w.ttf", "fontSize": "40", "colorText": [1, 2], "outlineSize": 2.5,
                       "colorOutline": {"r": "9", "g": 1.0, "b": true, "a": null}},
        "notAnObject": 5,
        "later": {"fontFile": "first.ttf"},
        "later": {"fontFile": "second.ttf"}
    })");
    // A style without a usable font file keeps the default font rather than failing every label.
    EXPECT_EQ(texts().getLabelConfig("noFont").font.fontFilePath, "fonts/almonte.ttf");
    // Only the font falls back; the other fields of the style are still taken from the file.
    EXPECT_EQ(texts().getLabelConfig("noFont").fontSize, 30);
    EXPECT_EQ(texts().getLabelConfig("emptyFont").font.fontFilePath, "fonts/almonte.ttf");
    EXPECT_EQ(texts().getLabelConfig("numberFont").font.fontFilePath, "fonts/almonte.ttf");
    // A value of the wrong type counts as left out: the string "40" and the fraction 2.5 give 0,
    // and a colour given as an array is transparent. Inside a colour, a string, 1.0, true and null
    // each give 0 as well.
    EXPECT_EQ(texts().getLabelConfig("wrongTypes"),
              LabelConfig("fonts/w.ttf", 0, brisk::Rgba8::transparent(), brisk::Rgba8::transparent(), 0, false,
                          brisk::Rgba8::transparent(), brisk::Size(), 0));
    EXPECT_EQ(texts().getLabelConfig("notAnObject"), LabelConfig());  // skipped: falls back to "default"
    // When a name appears twice, the later entry wins.
    EXPECT_EQ(texts().getLabelConfig("later").font.fontFilePath, "fonts/second.ttf");
}

TEST_F(TextControllerTest, InsertConfigReplacesAStyle) {
    LabelConfig red;
    red.textColor = brisk::Rgba8(255, 0, 0, 255);
    texts().insertConfig("hud", red);
    EXPECT_EQ(texts().getLabelConfig("hud"), red);
    // The whole style is replaced, so nothing of the red text colour remains.
    texts().insertConfig("hud", LabelConfig());
    EXPECT_EQ(texts().getLabelConfig("hud"), LabelConfig());
}

TEST_F(TextControllerTest, ReplaceKeyByValueReplacesOnlyTheFirstOccurrence) {
    // The first row keeps its second "%d1", so a text with several marks needs one call for each.
    // The last row matters because std::string finds an empty key at position 0, which would put
    // the value in front and give "xkeep".
    const struct {
        const char* text;
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {{"Unlock for %d1 videos (%d1)", "%d1", "3", "Unlock for 3 videos (%d1)"},
                 {"no key here", "%d1", "3", "no key here"},
                 {"%d1", "%d1", "", ""},
                 {"keep", "", "x", "keep"}};
    for (const auto& c : cases) {
        // The text is changed in place, so each row needs a string of its own.
        std::string text = c.text;
        TextController::replaceKeyByValue(text, c.key, c.value);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

}  // namespace
