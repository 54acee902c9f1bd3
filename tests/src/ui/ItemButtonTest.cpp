/*
 * Plays fingers on buttons and checks the exact order of the looks and callbacks that follow.
 * Touches go from the stage through its input router to the buttons or, if no button claims and
 * swallows them, to a floor listener below. The buttons write to one log, which take() hands over
 * and empties, so each check sees only what happened since the last. The button being pressed is
 * kept in the static ItemButton::_lastSelected, shared by all buttons, so tests must not leave it
 * set. The first argument of the touch calls tells fingers apart, and a press follows one finger
 * only.
 */
#include "ui/ItemButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "tests/src/support/KitStage.h"

namespace {

using brisk::Vec2;

// A button on a plain node: a 100 x 100 box whose looks and callbacks are written to a shared log.
class LogButton : public brisk::Node, public ItemButton {
public:
    // Creates the button, then connects it to its log. init() has already run by the time log_ is
    // set, so nothing called from init() may reach note(). The callbacks capture the bare pointer;
    // a counted hold there would keep the button alive for good and hide its destruction from the
    // tests.
    static LogButton* create(std::vector<std::string>* log, const std::string& name) {
        LogButton* button = brisk::createInitialised<LogButton>();
        button->log_ = log;
        button->name_ = name;
        button->setPressedCallback([button] { button->note("pressed"); });
        button->setReleasedCallback([button] { button->note("released"); });
        button->setCanceledCallback([button] { button->note("canceled"); });
        return button;
    }
    bool init() override {
        if (!brisk::Node::init()) return false;
        setContentSize({100.0f, 100.0f});
        return ItemButton::init(this);
    }
    // The button part is shut down first, while the node is still leaving the scene. This is what
    // makes a removed button forget its press and stay deaf afterwards.
    void onExit() override {
        exitButton(this);
        brisk::Node::onExit();
    }
    // Tests the finger in the node's own space, edges included, so the box moves with the node: at
    // (100, 100) it covers 100 to 200 both ways.
    bool checkTouchInArea(brisk::Touch* touch) override {
        Vec2 p = worldToNodeSpace(touch->location());
        return p.x >= 0 && p.y >= 0 && p.x <= contentSize().width && p.y <= contentSize().height;
    }
    // Writes to the static log and not to log_: the fixture's log is destroyed before the stage,
    // and buttons still in the scene then die after it.
    ~LogButton() override {
        if (destructionLog != nullptr) destructionLog->push_back(name_ + " destroyed");
    }
    // Where destructions are written while a test watches them (null: not written).
    static std::vector<std::string>* destructionLog;
    void effectLocked() override { note("look:locked"); }
    void effectUnlocked() override { note("look:unlocked"); }
    void effectReleased() override { note("look:released"); }
    void effectPressed() override { note("look:pressed"); }

private:
    void note(const std::string& what) { log_->push_back(name_ + " " + what); }
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

std::vector<std::string>* LogButton::destructionLog = nullptr;

// Claims everything below the buttons, to see which touches get through.
struct Floor {
    // Sits at order -10, under the buttons, and covers the whole view. The listener captures this,
    // so a Floor must stay where it was built for as long as touches are sent.
    explicit Floor(brisk::Scene* scene) {
        node = brisk::Node::create();
        node->setContentSize({720.0f, 1280.0f});
        scene->addChild(node, -10);
        brisk::TouchListener* listener = brisk::TouchListener::create();
        // Returning true claims the finger; without that the floor would get no moves to count.
        listener->onBegan = [this](brisk::Touch*, brisk::Event*) { ++began; return true; };
        listener->onMoved = [this](brisk::Touch*, brisk::Event*) { ++moved; };
        brisk::Stage::shared().inputRouter().addListener(listener, node);
    }
    brisk::Node* node = nullptr;
    int began = 0;
    int moved = 0;
};

class ItemButtonTest : public ::testing::Test {
protected:
    ItemButtonTest() : floor(stage.scene()) {
        a = LogButton::create(&log, "a");
        a->setPosition(100.0f, 100.0f);  // box (100..200, 100..200)
        stage.scene()->addChild(a);
        b = LogButton::create(&log, "b");
        b->setPosition(400.0f, 100.0f);
        stage.scene()->addChild(b);
    }
    // Both statics outlive the fixture: one would point to a log that is gone, the other to a
    // button of a finished test.
    ~ItemButtonTest() override {
        LogButton::destructionLog = nullptr;
        ItemButton::_lastSelected = nullptr;
    }

    // Swapping with an empty vector returns the entries and clears the log in one step.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    using Log = std::vector<std::string>;

    // Members are built in this order, and floor needs the scene of stage, so stage must stay
    // first.
    kittest::KitStage stage;
    Floor floor;
    std::vector<std::string> log;
    LogButton* a = nullptr;
    LogButton* b = nullptr;
};

TEST_F(ItemButtonTest, PressThenReleaseInsideClicks) {
    stage.touchBegin(1, {150, 150});
    EXPECT_EQ(take(), (Log{"a look:pressed", "a pressed"}));
    EXPECT_EQ(ItemButton::_lastSelected, a);
    // A move of 10 points stays within the cancel distance and inside the box, so nothing is
    // reported.
    stage.touchMove(1, {160, 150});
    EXPECT_TRUE(take().empty());
    stage.touchEnd(1, {160, 150});
    EXPECT_EQ(take(), (Log{"a look:released", "a released"}));
    EXPECT_EQ(ItemButton::_lastSelected, nullptr);
    EXPECT_EQ(floor.began, 0) << "the button swallows the touch it claims";
}

TEST_F(ItemButtonTest, ReleaseOutsideCancels) {
    stage.touchBegin(1, {150, 150});
    take();
    // The finger is lifted at x = 250, past the box's edge at 200, with no move before it: the
    // place of the lift alone decides between a release and a cancel.
    stage.touchEnd(1, {250, 150});
    EXPECT_EQ(take(), (Log{"a look:released", "a canceled"}));
}

TEST_F(ItemButtonTest, CancelDistanceIsInclusiveAt36Points) {
    // The box is large enough that both points stay inside it.
    a->setContentSize({100.0f, 100.0f});
    stage.touchBegin(1, {110, 110});
    take();
    stage.touchMove(1, {110 + 36.0f, 110});
    EXPECT_TRUE(take().empty()) << "exactly 36 points keeps the press";
    // Still inside the box, which ends at 200, so only the distance from the press at x = 110 can
    // end it: 36 points keep it, 36.5 give it up.
    stage.touchMove(1, {110 + 36.5f, 110});
    EXPECT_EQ(take(), (Log{"a look:released", "a canceled"}));
    stage.touchMove(1, {115, 110});
    stage.touchEnd(1, {115, 110});
    EXPECT_TRUE(take().empty()) << "a given-up press does not come back when the finger returns";
}

TEST_F(ItemButtonTest, MovingOutAndBackEndsWithOneCancelOnly) {
    stage.touchBegin(1, {150, 150});
    take();
    stage.touchMove(1, {150, 205});  // 55 points, outside
    stage.touchMove(1, {150, 150});
    stage.touchEnd(1, {150, 150});
    // The one pair comes from the move out; coming back and lifting inside add neither a second
    // cancel nor a release.
    EXPECT_EQ(take(), (Log{"a look:released", "a canceled"}));
}

TEST_F(ItemButtonTest, SystemCancelInsideCountsAsRelease) {
    // Kept as the button family has always behaved: a cancelled touch is handled like one that ends.
    stage.touchBegin(1, {150, 150});
    take();
    stage.touchCancel(1, {150, 150});
    EXPECT_EQ(take(), (Log{"a look:released", "a released"}));
    stage.touchBegin(2, {150, 150});
    take();
    stage.touchCancel(2, {300, 150});
    EXPECT_EQ(take(), (Log{"a look:released", "a canceled"}));
}

TEST_F(ItemButtonTest, SecondFingerOnAnotherButtonCancelsTheFirstPressFirst) {
    stage.touchBegin(1, {150, 150});
    take();
    stage.touchBegin(2, {450, 150});
    // A press ended by another button reports the cancel before the look, the reverse of a press
    // ended by its own finger. The old press is fully closed before the new one starts.
    EXPECT_EQ(take(), (Log{"a canceled", "a look:released", "b look:pressed", "b pressed"}));
    stage.touchEnd(1, {150, 150});
    EXPECT_TRUE(take().empty());
    stage.touchEnd(2, {450, 150});
    EXPECT_EQ(take(), (Log{"b look:released", "b released"}));
}

TEST_F(ItemButtonTest, SecondFingerOnTheSameButtonTakesThePressOver) {
    stage.touchBegin(1, {150, 150});
    take();
    stage.touchBegin(2, {160, 160});
    // No cancel comes in between: the same button simply reports a second press, now tied to
    // finger 2.
    EXPECT_EQ(take(), (Log{"a look:pressed", "a pressed"}));
    stage.touchEnd(1, {150, 150});
    EXPECT_TRUE(take().empty()) << "the first finger no longer counts";
    stage.touchEnd(2, {160, 160});
    EXPECT_EQ(take(), (Log{"a look:released", "a released"}));
}

TEST_F(ItemButtonTest, LockedButtonClaimsTouchesSilently) {
    a->lockButton();
    EXPECT_EQ(take(), (Log{"a look:locked"}));
    a->lockButton();
    EXPECT_TRUE(take().empty()) << "locking twice changes nothing";
    stage.touchBegin(1, {150, 150});
    stage.touchMove(1, {150, 250});
    stage.touchEnd(1, {150, 250});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(floor.began, 0) << "claimed and swallowed";
    a->unlockButton();
    // Unlocking draws two looks in turn, the unlocked one and then the resting one.
    EXPECT_EQ(take(), (Log{"a look:unlocked", "a look:released"}));
    a->unlockButton();
    EXPECT_TRUE(take().empty());
}

TEST_F(ItemButtonTest, LockDuringPressCancelsOnceAndIgnoresTheFinger) {
    stage.touchBegin(1, {150, 150});
    take();
    a->lockButton();
    // The cancel is reported before the locked look, and no released look is drawn in between.
    EXPECT_EQ(take(), (Log{"a canceled", "a look:locked"}));
    a->unlockButton();
    // Drops the two looks of the unlocking, so that the check below sees only what the finger
    // causes.
    take();
    stage.touchEnd(1, {150, 150});
    EXPECT_TRUE(take().empty()) << "the finger that pressed before the lock stays ignored";
}

TEST_F(ItemButtonTest, BlockedOrOutsideTouchesGoToTheNodesBelow) {
    stage.touchBegin(1, {50, 50});
    stage.touchEnd(1, {50, 50});
    EXPECT_EQ(floor.began, 1);
    // A blocker that returns true makes the button refuse the touch, which then reaches the floor
    // as if the button were not there.
    a->addTouchBlocker([](brisk::Touch*) { return true; }, "tutorial");
    stage.touchBegin(2, {150, 150});
    stage.touchEnd(2, {150, 150});
    EXPECT_EQ(floor.began, 2);
    EXPECT_TRUE(take().empty());
    std::string name = "tutorial";
    a->removeTouchBlocker(name);
    stage.touchBegin(3, {150, 150});
    EXPECT_EQ(take(), (Log{"a look:pressed", "a pressed"}));
}

TEST_F(ItemButtonTest, BlockersAreAskedInNameOrderAndTheFirstNameWins) {
    std::vector<std::string> asked;
    a->addControlBlocker([&](ItemButton*) { asked.push_back("b"); return false; }, "b");
    a->addControlBlocker([&](ItemButton*) { asked.push_back("a"); return false; }, "a");
    a->addControlBlocker([&](ItemButton*) { asked.push_back("a2"); return true; }, "a");  // dropped
    a->addTouchBlocker([&](brisk::Touch*) { asked.push_back("touch"); return true; }, "z");
    stage.touchBegin(1, {150, 150});
    // Control blockers come first, by name and not by order of adding, then touch blockers. Each
    // false lets the asking go on. Had the second "a" replaced the first, the list would hold
    // "a2".
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "touch"}));
    EXPECT_TRUE(take().empty());
}

TEST_F(ItemButtonTest, WithoutTouchBlockADragReachesTheListenersBelow) {
    // The button still claims the finger and reports its press, but no longer swallows it, so the
    // floor gets the same touch.
    a->setTouchBlock(false);
    stage.touchBegin(1, {110, 110});
    EXPECT_EQ(floor.began, 1);
    take();
    // The point is inside the box, so it is the 40 points of travel, more than the allowed 36,
    // that cancel the press.
    stage.touchMove(1, {110, 150});  // 40 points
    EXPECT_EQ(floor.moved, 1);
    EXPECT_EQ(take(), (Log{"a look:released", "a canceled"}));
}

TEST_F(ItemButtonTest, ButtonThatLeftTheSceneStaysDeafEvenWhenBack) {
    // The extra hold keeps the button alive between leaving the scene and being added again; it is
    // given back once the scene holds the button.
    a->retain();
    a->removeFromParent();
    EXPECT_EQ(a->getPressAudioEffect(), nullptr);
    stage.scene()->addChild(a);
    a->release();
    stage.touchBegin(1, {150, 150});
    stage.touchEnd(1, {150, 150});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(floor.began, 1);
}

TEST_F(ItemButtonTest, LeavingTheSceneDuringAPressRunsNoCallback) {
    stage.touchBegin(1, {150, 150});
    take();
    a->removeFromParent();
    // Leaving the scene clears the shared press without a cancel, so the lift that follows finds
    // nothing to end.
    EXPECT_EQ(ItemButton::_lastSelected, nullptr);
    stage.touchEnd(1, {150, 150});
    EXPECT_TRUE(take().empty());
}

// A callback that closes the pop-up holding its button (the button's last holder) must leave the
// button alive until it has finished with itself: the look after the callback runs on a live button,
// and the button dies only when its own code is done.
TEST_F(ItemButtonTest, ACallbackMayCloseThePopUpThatHoldsItsButton) {
    // Names the callback that closes the pop-up in a case.
    enum class Closer { Pressed, Released, Canceled };
    struct Case {
        const char* name;
        Closer closer;
        bool bothOnThePopUp;  // b on the pop-up too
        std::function<void(kittest::KitStage&, LogButton*)> act;
        Log expected;
    };
    // In each list "a destroyed" stands after the last entry of a: had the button died inside its
    // callback, it would come earlier, for instance between "a canceled" and "a look:released".
    const std::vector<Case> cases = {
        {"pressed", Closer::Pressed, false, [](kittest::KitStage& s, LogButton*) { s.touchBegin(1, {150, 150}); },
         {"a look:pressed", "a pressed", "a destroyed"}},
        {"released", Closer::Released, false,
         [](kittest::KitStage& s, LogButton*) {
             s.touchBegin(1, {150, 150});
             s.touchEnd(1, {150, 150});
         },
         {"a look:pressed", "a pressed", "a look:released", "a released", "a destroyed"}},
        {"canceled by moving out", Closer::Canceled, false,
         [](kittest::KitStage& s, LogButton*) {
             s.touchBegin(1, {150, 150});
             s.touchMove(1, {150, 250});
         },
         {"a look:pressed", "a pressed", "a look:released", "a canceled", "a destroyed"}},
        {"force-released by a second finger", Closer::Canceled, false,
         [](kittest::KitStage& s, LogButton*) {
             s.touchBegin(1, {150, 150});
             s.touchBegin(2, {450, 150});
         },
         {"a look:pressed", "a pressed", "a canceled", "a look:released", "a destroyed", "b look:pressed",
          "b pressed"}},
        {"force-released by a button on the same pop-up", Closer::Canceled, true,
         [](kittest::KitStage& s, LogButton*) {
             s.touchBegin(1, {150, 150});
             // The cancel of the first button takes the second off the scene in the middle of its
             // own press. The second must still finish its look and callback, so "b destroyed"
             // comes last.
             s.touchBegin(2, {450, 150});
         },
         {"a look:pressed", "a pressed", "a canceled", "a look:released", "a destroyed", "b look:pressed",
          "b pressed", "b destroyed"}},
        {"locked while held", Closer::Canceled, false,
         [](kittest::KitStage& s, LogButton* button) {
             s.touchBegin(1, {150, 150});
             // The button dies during this call, so the pointer must not be used afterwards.
             button->lockButton();
         },
         {"a look:pressed", "a pressed", "a canceled", "a look:locked", "a destroyed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemButton::_lastSelected = nullptr;
        brisk::Node* popUp = brisk::Node::create();
        stage.scene()->addChild(popUp);
        // The fixture's own buttons stand at the same places, but these are added later and get
        // the touches first. They also write here and not to the fixture's log.
        std::vector<std::string> seen;
        LogButton* first = LogButton::create(&seen, "a");
        first->setPosition(100.0f, 100.0f);
        popUp->addChild(first);
        LogButton* second = LogButton::create(&seen, "b");
        second->setPosition(400.0f, 100.0f);
        (c.bothOnThePopUp ? popUp : static_cast<brisk::Node*>(stage.scene()))->addChild(second);
        // Replaces the logging callback set by create, so it writes the entry itself before it
        // removes the pop-up.
        auto close = [popUp, &seen](const char* what) {
            seen.push_back(std::string("a ") + what);
            popUp->removeFromParent();
        };
        if (c.closer == Closer::Pressed) first->setPressedCallback([close] { close("pressed"); });
        if (c.closer == Closer::Released) first->setReleasedCallback([close] { close("released"); });
        if (c.closer == Closer::Canceled) first->setCanceledCallback([close] { close("canceled"); });
        // Lets go of the hold left from creation. Without this frame, removing the pop-up would
        // not destroy the button at once and the expected order would not hold.
        stage.frames(1);  // only the pop-up holds the buttons now
        LogButton::destructionLog = &seen;
        c.act(stage, first);
        // Stops the watch before the clean-up, which may destroy the second button as well.
        LogButton::destructionLog = nullptr;
        EXPECT_EQ(seen, c.expected);
        // Lifts both fingers so that the next case starts with none down. The second button may
        // still write to seen here, so seen must be alive.
        stage.touchEnd(1, {150, 150});
        stage.touchEnd(2, {450, 150});
        // On the shared pop-up the second button is already destroyed, and its pointer must not be
        // touched.
        if (!c.bothOnThePopUp) second->removeFromParent();
    }
}

}  // namespace
