/*
 * Exercises a text field made of a button that shows the text, a hint label and a hidden edit box
 * that takes the keys. Text reaches the field through setString, through number input or as typed
 * keys, and the tests follow it from there to the shown caption and to the change and completion
 * callbacks. Keys go through the stage's shared router and reach the field while its edit box is
 * open.
 */
#include "ui/ItemInputGird.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputRouter.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/SmartLabel.h"
#include "tests/src/support/DestructionProbe.h"
#include "tests/src/support/KitWorld.h"

namespace {

class ItemInputGirdTest : public kittest::KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        addAtlas("field", 40, 40, {0xff808080u, 0xffc0c0c0u});
        field = ItemInputGird::create({300, 80}, "field_0.png", "field_1.png", "caption", "plain", "play", 10);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use field
        // without checking it.
        ASSERT_NE(field, nullptr);
        field->setPosition(360, 640);
        scene()->addChild(field);
        field->setOnInputChanged([this](const std::string& t) { changes.push_back(t); });
        field->setOnInputComplete([this](const std::string& t) { completes.push_back(t); });
    }
    // Reads what the user sees, which can differ from getText: a password shows dashes.
    std::string shown() const { return field->getDisplayButton()->getLabel()->string(); }
    // Goes to the router and not to the field, so it also tells whether the edit box is listening.
    void key(brisk::KeyCode code) { kittest::KitStage::router().handleKey(code, true); }

    // Held by the scene; this plain pointer is good while the field stays there.
    ItemInputGird* field = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> completes;
};

TEST_F(ItemInputGirdTest, HintUntilTextThenTheText) {
    EXPECT_TRUE(field->getHintLabel()->isVisible());
    EXPECT_EQ(field->getHintLabel()->string(), "Play");
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(field->getEditBox()->isVisible());
    // Text set from code counts as a change too, so the callback fires as it does for typing.
    field->setString("abc");
    EXPECT_EQ(shown(), "abc");
    EXPECT_FALSE(field->getHintLabel()->isVisible());
    EXPECT_EQ(changes, std::vector<std::string>{"abc"});
    field->setString("");
    EXPECT_TRUE(field->getHintLabel()->isVisible());
}

TEST_F(ItemInputGirdTest, PasswordsShowOneDashPerByte) {
    field->setTypePassword();
    field->setString("abc");
    EXPECT_EQ(shown(), "---");
    EXPECT_EQ(field->getText(), "abc");
    field->setString("\xc3\xa9");  // one character of two bytes
    EXPECT_EQ(shown(), "--");
    // The text is set again after the switch, so the test does not rely on the switch redrawing
    // the old text.
    field->setTypeNoamal();
    field->setString("abc");
    EXPECT_EQ(shown(), "abc");
}

TEST_F(ItemInputGirdTest, Numbers) {
    // The format keeps six significant digits and turns to exponents for large and small values,
    // so 1234567 loses its last digit and becomes 1.23457e+06.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.5f, "0.5"}, {1234567.0f, "1.23457e+06"}, {0.00001f, "1e-05"}, {123.25f, "123.25"}};
    field->inputNumber(-12);
    EXPECT_EQ(shown(), "-12");
    for (const auto& c : cases) {
        field->inputNumberF(c.value);
        EXPECT_EQ(shown(), c.text);
    }
}

TEST_F(ItemInputGirdTest, ReleasingTheDisplayOpensTheInputAndTypedKeysReachIt) {
    const brisk::Vec2 centre(360, 640);
    stage().touchBegin(1, centre);
    stage().touchEnd(1, centre);
    ASSERT_TRUE(field->getEditBox()->isOpen());
    key(brisk::KeyCode::H);
    key(brisk::KeyCode::I);
    key(brisk::KeyCode::Digit2);
    EXPECT_EQ(shown(), "hi2");
    key(brisk::KeyCode::Backspace);
    EXPECT_EQ(field->getText(), "hi");
    // A change report carries the whole text, not the single key, and Backspace reports as well:
    // four keys, four entries.
    EXPECT_EQ(changes, (std::vector<std::string>{"h", "hi", "hi2", "hi"}));
    // Enter reports completion and closes the edit box; completeInput further down reports once
    // more although the box is closed.
    key(brisk::KeyCode::Enter);
    EXPECT_EQ(completes, std::vector<std::string>{"hi"});
    EXPECT_FALSE(field->getEditBox()->isOpen());
    key(brisk::KeyCode::A);  // closed: keys go elsewhere
    EXPECT_EQ(field->getText(), "hi");
    field->completeInput();
    EXPECT_EQ(completes.size(), 2u);
}

TEST_F(ItemInputGirdTest, NumericInputTakesOnlyNumbers) {
    field->setTypeInt();
    field->getEditBox()->open();
    // The filter looks at single characters, not at the shape of the number: the letter and the
    // point are dropped, and the minus stays even behind a digit.
    field->getEditBox()->insertText("a1-2.5");
    EXPECT_EQ(field->getText(), "1-25");
    // Inserted text is added to what is there, so the field is emptied before the next type is
    // tried. The float type then keeps the point and drops x and e.
    field->setString("");
    field->setTypeFloat();
    field->getEditBox()->insertText("x-2.5e");
    EXPECT_EQ(field->getText(), "-2.5");
}

TEST_F(ItemInputGirdTest, EmptyCallbacksAreSkippedAndABrokenStyleFails) {
    field->setOnInputChanged({});
    field->setOnInputComplete({});
    field->setString("quiet");
    field->completeInput();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ItemInputGird::create({300, 80}, "field_0.png", "field_1.png", "caption", "broken", "play", 10), nullptr);
}

// The page may close as soon as the field reports: a change while typing, or the completion on
// return (after which the text entry still ends its input).
TEST_F(ItemInputGirdTest, TheChangeAndCompletionCallbacksMayRemoveTheField) {
    for (const bool onCompletion : {false, true}) {
        SCOPED_TRACE(onCompletion ? "completion" : "change");
        ItemInputGird* box = ItemInputGird::create({300, 80}, "field_0.png", "field_1.png", "caption", "plain", "play", 10);
        ASSERT_NE(box, nullptr);
        box->setPosition(360, 200);
        scene()->addChild(box);
        const auto gone = kittest::DestructionProbe::attachTo(box);
        // After this frame the scene is the field's last holder, so removal inside the callback
        // really destroys it.
        stage().frames(1);
        int removals = 0;
        auto remove = [box, &removals](const std::string&) {
            ++removals;
            box->removeFromParent();
        };
        if (onCompletion) {
            box->setOnInputComplete(remove);
        } else {
            box->setOnInputChanged(remove);
        }
        box->getEditBox()->open();
        // The key has to match the callback set above: Enter leads to completion, A to a change.
        key(onCompletion ? brisk::KeyCode::Enter : brisk::KeyCode::A);
        EXPECT_EQ(removals, 1);
        EXPECT_TRUE(*gone);
        key(brisk::KeyCode::B);  // the closed input takes no more keys
    }
    // The fixture's own field is still in the scene; an empty list shows that none of these keys
    // went to it.
    EXPECT_TRUE(changes.empty());
}

}  // namespace
