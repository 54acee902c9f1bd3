#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "flow/GamePlayScene.h"

class ShiningSprite;

// A HUD button that uses one item: a light button over the back picture, the item's icon and its count,
// all centred on the node, the icon and the count brightening with the button. The owner assigns the
// three functions right after creation.
class GamePlayScene::ItemUseButton : public brisk::Node {
public:
    static ItemUseButton* create(const std::string& back, const std::string& icon, const std::string& countStyle);
    bool init(const std::string& back, const std::string& iconFrame, const std::string& countStyle);

    // Shows the count ("#" for an unlimited, negative count) and locks the button when it cannot be used
    // or the count is 0.
    void checkButtonStatus();
    void tryToUseItem();
    void resetIcon(const std::string& picture);

    ItemButtonLight* getButton() const { return button; }
    ShiningSprite* getIcon() const { return icon; }
    SmartLabel* getCountLabel() const { return countLabel; }

    std::function<void()> onUse = [] {};
    std::function<bool()> canUse = [] { return true; };
    std::function<int()> getCount = [] { return -1; };

private:
    using brisk::Node::init;

    ItemButtonLight* button = nullptr;
    ShiningSprite* icon = nullptr;
    SmartLabel* countLabel = nullptr;
};
