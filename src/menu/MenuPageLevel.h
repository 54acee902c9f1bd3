#pragma once

#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "engine/math/Vec2.h"
#include "menu/MenuPage.h"

namespace brisk {
class Event;
class Touch;
}  // namespace brisk
class InfoLevel;
class ItemButtonLight;
class ShiningS9Sprite;
class ShiningSprite;
class SmartLabel;

// The level detail page that grows out of the tapped carousel card: the level's cover, title, best time,
// leaderboard button, place in the list with arrows that step through it, and a bottom bar that starts
// the level, says it is locked, or opens a skin level for one play for a rewarded video. While a page
// exists, interstitials are held back by screen lock 2.
class MenuPageLevel : public MenuPage {
public:
    static constexpr unsigned kScreenLock = 2;
    static constexpr float kSeconds = 0.4f;
    static constexpr float kClosedScale = 0.46f;

    static MenuPageLevel* create(int position, const brisk::Vec2& cardPosition);
    MenuPageLevel();
    ~MenuPageLevel() override;

    void exitPage() override;
    virtual bool init(int position, const brisk::Vec2& cardPosition);
    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchMoved(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchEnded(brisk::Touch* touch, brisk::Event* event);
    void onExit() override;

    void showUp();
    void refreashView(InfoLevel* level);
    void setBottomLock();
    void setBottomPlay();
    void switchNewLevel(int delta);
    void tryUnlockAd();
    void unlockStepAd(float dt);
    void enterGame();
    void enterGameFinal();
    void doExit();
    void finalExit();
    void removeDelay(float dt);
    void touchSpeedListenStep(float dt);
    void ballNodeScaleStep(float dt);
    void viewUnlocked();

    // Best time as this page shows it: "-- -- --" for 0 or less, else m:ss.cc with uncapped minutes.
    static std::string formatTime(int centiseconds);

    InfoLevel* currentLevel() const { return _currentLevel; }
    const std::vector<int>& levelIds() const { return _levelIds; }
    brisk::TouchListener* touchBlocker() const { return _touchBlocker.get(); }
    brisk::Node* contentNode() const { return _contentNode; }
    brisk::Node* bottomNode() const { return _bottomNode; }
    brisk::Node* noteNode() const { return _noteNode; }
    brisk::Node* ballNode() const { return _ballNode; }
    SmartLabel* titleLabel() const { return _titleLabel; }
    SmartLabel* indexLabel() const { return _indexLabel; }
    SmartLabel* timeLabel() const { return _timeLabel; }
    ShiningSprite* coverSprite() const { return _coverSprite; }
    ShiningSprite* lockIcon() const { return _lockIcon; }
    ItemButtonLight* nextButton() const { return _nextButton; }
    ItemButtonLight* prevButton() const { return _prevButton; }
    ItemButtonLight* backButton() const { return _backButton; }

private:
    void setBlocking(bool block);
    void addStatsRow();

    std::vector<int> _levelIds;
    brisk::Retained<brisk::TouchListener> _touchBlocker;
    brisk::Retained<brisk::TouchListener> _touchListener;
    brisk::Vec2 _touchPoint;
    float _touchTime = 0.0f;
    float _lastMoveTime = 0.0f;
    brisk::Node* _contentNode = nullptr;
    brisk::Node* _ballNode = nullptr;
    brisk::Node* _noteNode = nullptr;
    brisk::Node* _bottomNode = nullptr;
    brisk::Vec2 _bottomRest;
    SmartLabel* _titleLabel = nullptr;
    ShiningSprite* _indexPlate = nullptr;
    SmartLabel* _indexLabel = nullptr;
    ShiningSprite* _coverSprite = nullptr;
    SmartLabel* _timeLabel = nullptr;
    ItemButtonLight* _backButton = nullptr;
    ShiningS9Sprite* _titlePlate = nullptr;
    ShiningS9Sprite* _panel = nullptr;
    ShiningSprite* _shadow = nullptr;
    ShiningSprite* _lockIcon = nullptr;
    InfoLevel* _currentLevel = nullptr;  // retained
    ItemButtonLight* _nextButton = nullptr;
    ItemButtonLight* _prevButton = nullptr;
};
