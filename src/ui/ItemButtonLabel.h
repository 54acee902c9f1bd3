#pragma once

#include <string>

#include "core/LabelConfig.h"
#include "ui/ItemButton.h"
#include "ui/SmartLabel.h"

// A styled, localised text that answers touches and brightens while pressed. The button is the label
// itself: its text changes through the label (`setText`, `setString`).
class ItemButtonLabel : public ItemButton, public SmartLabel {
public:
    static ItemButtonLabel* create(const LabelConfig& style, const std::string& textTag);
    static ItemButtonLabel* create(const std::string& styleName, const std::string& textTag);

    using SmartLabel::setString;
    using SmartLabel::setText;

    bool checkTouchInArea(brisk::Touch* touch) override;
    void effectSelected() override;
    void effecCancelSelected() override;
    void effectLocked() override;
    void effectUnlocked() override;
    void effectReleased() override;
    void effectPressed() override;

    bool init(const LabelConfig& style, const std::string& textTag) override;
    void onExit() override;

    ItemButtonLabel() = default;

private:
    using ItemButton::init;
    using SmartLabel::init;
};
