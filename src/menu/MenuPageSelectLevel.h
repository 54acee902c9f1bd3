#pragma once

#include <cstdint>
#include <vector>

#include "core/LiveInstance.h"
#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "engine/math/Vec2.h"
#include "menu/MenuPage.h"
#include "menu/ScreenCanvas.h"

namespace brisk {
class Event;
class RenderCanvas;
class Sprite;
class Touch;
}  // namespace brisk
class AudioEffect;
class GLProgramStateFree;
class ShiningS9Sprite;
class ShiningSprite;
class SmartLabel;

// The level tab: a vertical carousel of level cards, one per entry of the menu level list, of which only
// five card nodes exist. The centred card is the selection; tapping it opens the level's detail page. The
// page is drawn into a render canvas shown through a band program that fades the cards out towards the
// top and bottom.
class MenuPageSelectLevel : public MenuPage {
public:
    static constexpr int kCardCount = 5;
    static constexpr float kSpacing = 456.0f;
    static constexpr float kSwitchOffset = 228.0f;
    static constexpr float kDragFactor = 1.2f;
    static constexpr float kTapTolerance = 32.0f;
    static constexpr float kTapZone = 96.0f;
    static constexpr float kDecay = 3.333333f;
    static constexpr float kInertiaEndSquared = 36864.0f;  // 192 points per second
    static constexpr float kSnapEndSquared = 4.0f;          // 2 points
    static constexpr float kSnapRest = 0.5f;
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr float kTouchPulse = 2333.3f;
    static constexpr float kLeavePulse = 999.99f;

    static MenuPageSelectLevel* instance;
    static std::int32_t _selected_count;
    // The selection is kept for the whole run, and the first carousel of a run restores the last played
    // entry. This forgets both, as a new run starts.
    static void forgetSelection();

    // One level card.
    class SelecterUnit : public brisk::Node {
    public:
        static std::vector<int> infoIdsList;

        static SelecterUnit* create();
        bool init() override;

        // Shows the list entry at `index`; an index outside the list hides the card.
        void setIndex(int index);
        void comingSoon();
        bool onTouchConfirmed(brisk::Touch* touch);
        void onTouchCanceled();
        void onTouchAccessed();

        int index() const { return _index; }
        ShiningS9Sprite* board() const { return _board; }
        ShiningS9Sprite* pictureFrame() const { return _frame; }
        ShiningSprite* cover() const { return _cover; }
        ShiningSprite* lock() const { return _lock; }
        brisk::Node* skinNode() const { return _skinNode; }
        SmartLabel* timeLabel() const { return _timeLabel; }
        SmartLabel* numberLabel() const { return _numberLabel; }
        SmartLabel* titleLabel() const { return _titleLabel; }
        SmartLabel* progressLabel() const { return _progressLabel; }
        SmartLabel* collectionLabel() const { return _collectionLabel; }
        ShiningSprite* collectionIcon() const { return _collectionIcon; }

    private:
        int _index = -1;
        ShiningS9Sprite* _board = nullptr;
        ShiningS9Sprite* _frame = nullptr;
        ShiningSprite* _cover = nullptr;
        ShiningSprite* _coverTop = nullptr;
        SmartLabel* _timeLabel = nullptr;
        brisk::Node* _skinNode = nullptr;
        ShiningSprite* _lock = nullptr;
        ShiningSprite* _badge = nullptr;
        SmartLabel* _numberLabel = nullptr;
        ShiningSprite* _titleBox = nullptr;
        SmartLabel* _titleLabel = nullptr;
        SmartLabel* _progressLabel = nullptr;
        ShiningSprite* _collectionIcon = nullptr;
        SmartLabel* _collectionLabel = nullptr;
    };

    // The band programs: a refraction variant kept current each frame and the plain one the page is
    // shown through.
    class EffectWave {
    public:
        static const char* const _shader_buffer;
        static const char* const _shader_buffer_low;

        EffectWave();
        ~EffectWave();
        EffectWave(const EffectWave&) = delete;
        EffectWave& operator=(const EffectWave&) = delete;

        void waveStep(float dt);
        GLProgramStateFree* refractionState() const { return _states[0]; }
        GLProgramStateFree* plainState() const { return _states[1]; }

    private:
        GLProgramStateFree* _states[2] = {nullptr, nullptr};  // one reference each
    };

    // Best time in centiseconds as the cards show it: "-- -- --" when negative, else mm:ss.cc.
    static std::string formatTime(int centiseconds);

    static MenuPageSelectLevel* create();
    MenuPageSelectLevel();
    ~MenuPageSelectLevel() override;
    bool init() override;
    void exitPage() override;

    void effectFadeIn();
    void effectFadeOut();
    void manageUnitsPos(float offset);
    void moveUnitsY(float dy);

    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchMoved(brisk::Touch* touch, brisk::Event* event);
    virtual void onTouchEnded(brisk::Touch* touch, brisk::Event* event);
    void touchSpeedListenStep(float dt);
    void afterTouchStep(float dt);
    void rollConfirmStep(float dt);

    void setOpacity(std::uint8_t opacity) override;
    void update(float dt) override;
    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void onExit() override;

    float offset() const { return _offset; }
    float speed() const { return _speed; }
    int selectedSlot() const { return _selectedSlot; }
    int lastIndex() const { return _lastIndex; }
    SelecterUnit* card(int slot) const { return _cards[slot]; }
    SelecterUnit* selectedCard() const { return _cards[_selectedSlot]; }
    brisk::TouchListener* listener() const { return _listener.get(); }
    const EffectWave& wave() const { return _wave; }
    brisk::RenderCanvas* canvas() const { return _screen.canvas(); }

private:
    LiveInstance<MenuPageSelectLevel> live_{instance, this};
    void endTrackedTouch(bool stopClock);
    void cancelPressedCard();
    void openSelectedCard();

    float _offset = 0.0f;
    int _selectedSlot = 0;
    int _lastIndex = -1;
    SelecterUnit* _cards[kCardCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    SelecterUnit* _pressedCard = nullptr;
    brisk::Retained<brisk::TouchListener> _listener;
    brisk::Touch* _touch = nullptr;  // compared by identity only
    float _touchClock = 0.0f;
    float _lastMoveClock = 0.0f;
    float _speed = 0.0f;
    float _lastTouchY = 0.0f;
    EffectWave _wave;
    ScreenCanvas _screen;  // after the band effect, whose plain program its sprite takes
    brisk::Node* _container = nullptr;
    AudioEffect* _pressSound = nullptr;  // kept by the effect cache
};
