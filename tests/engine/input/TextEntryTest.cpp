/*
 * Drives a text entry box through the stage's input router as a player would, with taps and key
 * presses, and also through its own methods for composed text. A recording delegate turns each
 * callback into a string, so a test can compare the full sequence of changes, return and end. Keys
 * edit the text only while the box is open, which takes a tap on it or a call to open.
 */
#include "engine/input/TextEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputRouter.h"
#include "tests/engine/StageFixture.h"

namespace brisk {
namespace {

class Recorder : public TextEntryDelegate {
public:
    void textEntryEditingDidEnd(TextEntry*) override { events.push_back("end"); }
    void textEntryTextChanged(TextEntry*, const std::string& text) override { events.push_back("changed " + text); }
    // Reads the text from the box instead of a parameter, so the box has to be intact while it
    // reports the return.
    void textEntryReturn(TextEntry* entry) override { events.push_back("return " + entry->text()); }
    std::vector<std::string> events;
};

class TextEntryTest : public StageFixture {
protected:
    TextEntry* entry() {
        Scene* scene = runNewScene();
        TextEntry* box = TextEntry::create(Size(200, 50), nullptr);
        // The tests tap this same point to hit the box.
        box->setPosition(360, 640);
        box->setDelegate(&recorder);
        scene->addChild(box);
        runFrames(1);
        return box;
    }
    void key(KeyCode code) { stage().inputRouter().handleKey(code, true); }
    void tap(Vec2 scenePoint) {
        // The router takes positions in view pixels, while the tests think in scene points.
        const Vec2 view = stage().sceneToView(scenePoint);
        stage().inputRouter().handleTouchesBegin({1}, {view});
        stage().inputRouter().handleTouchesEnd({1}, {view});
    }
    Recorder recorder;
};

TEST_F(TextEntryTest, ATapOpensItAndTypedKeysEditTheText) {
    TextEntry* box = entry();
    key(KeyCode::A);  // closed: ignored
    EXPECT_EQ(box->text(), "");
    tap(Vec2(360, 640));
    ASSERT_TRUE(box->isOpen());
    key(KeyCode::O);
    key(KeyCode::K);
    key(KeyCode::Space);
    key(KeyCode::Digit7);
    key(KeyCode::Backspace);
    key(KeyCode::Enter);
    // Every edit reports the full new text, the backspace included. Enter adds no character: it
    // reports the return first and the end after it.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed o", "changed ok", "changed ok ", "changed ok 7",
                                                         "changed ok ", "return ok ", "end"}));
    EXPECT_FALSE(box->isOpen());
}

TEST_F(TextEntryTest, EscapeEndsWithoutReturnAndTouchesCanBeTurnedOff) {
    TextEntry* box = entry();
    box->setTouchEnabled(false);
    tap(Vec2(360, 640));
    EXPECT_FALSE(box->isOpen());
    // Turning touches off blocks only the tap; the program can still open the box itself.
    box->open();
    key(KeyCode::Escape);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"end"});
    tap(Vec2(0, 0));
    EXPECT_FALSE(box->isOpen());
}

TEST_F(TextEntryTest, ComposedTextIsFilteredByTheModeAndDeletedByCharacter) {
    TextEntry* box = entry();
    // The accented letter takes two bytes in UTF-8 and the line break is filtered out. One
    // deleteBackward must remove both bytes, or half a character would remain.
    box->insertText("caf\xc3\xa9\n");
    EXPECT_EQ(box->text(), "caf\xc3\xa9");
    box->deleteBackward();
    EXPECT_EQ(box->text(), "caf");
    box->setInputMode(TextEntry::InputMode::Numeric);
    // Numeric mode keeps the digits of "x9.1" and drops the letter and the point. It filters only
    // what is inserted, so the earlier "caf" stays.
    box->insertText("x9.1");
    EXPECT_EQ(box->text(), "caf91");
}

// The owner may remove the box when it hears the return; the box still ends its input (the owner
// hears that too) and is freed afterwards.
TEST_F(TextEntryTest, TheOwnerMayRemoveTheBoxWhenItHearsTheReturn) {
    struct Closer : Recorder {
        void textEntryReturn(TextEntry* entry) override {
            // Records first, because the removal that follows gives up the scene's hold on the
            // box.
            Recorder::textEntryReturn(entry);
            entry->removeFromParent();
        }
    } closer;
    // A child is destroyed along with its parent, so the flag set by this destructor shows that
    // the box was freed.
    struct Probe : Node {
        bool* gone = nullptr;
        ~Probe() override { *gone = true; }
    };
    bool gone = false;
    TextEntry* box = entry();
    box->setDelegate(&closer);
    Probe* probe = createInitialised<Probe>();
    probe->gone = &gone;
    box->addChild(probe);
    runFrames(1);  // the scene is the box's only holder now
    box->setText("ok");
    // Counted while the box is closed, so it includes the tap listener but not the keyboard one.
    const std::size_t withTheBox = stage().inputRouter().listenerCount();
    box->open();
    key(KeyCode::Enter);
    // No "changed" entry appears although the text was set to "ok": setText does not report to the
    // delegate.
    EXPECT_EQ(closer.events, (std::vector<std::string>{"return ok", "end"}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(stage().inputRouter().listenerCount(), withTheBox - 1) << "neither the keyboard nor the tap listener stays";
}

}  // namespace
}  // namespace brisk
