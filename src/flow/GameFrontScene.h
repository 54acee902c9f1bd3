#pragma once

#include <array>

#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"

class InfoLevel;
class SmartLabel;

namespace brisk {
class AccelerationListener;
class Event;
class Touch;
class TouchListener;
class Sprite;
class ImageButton;
struct Acceleration;
}  // namespace brisk

// The title scene: home music, a tilt-parallax picture, a blinking start label, and the privacy consent
// (a privacy-page button and a check box, shown until the consent is stored). A touch while the box is
// ticked stores the consent, fades to black and starts: the first level for a new player, else the
// home scene.
class GameFrontScene : public brisk::Scene {
public:
    static constexpr const char* kConsentKey = "AllowPrivacyPolicy";
    static constexpr int kLayers = 5;
    static constexpr int kTiltSamples = 8;

    static GameFrontScene* create();
    bool init() override;
    void onExit() override;

    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event);
    void didAccelerate(const brisk::Acceleration& acceleration, brisk::Event* event);
    void updatePosition(const brisk::Vec2& tilt);
    void goStart();

    // Toggles the tick as the box's action does.
    void toggleConsent();

    SmartLabel* getStartLabel() const { return startLabel; }
    brisk::Sprite* getTick() const { return tick; }
    brisk::ImageButton* getPrivacyButton() const { return privacyButton; }
    brisk::ImageButton* getCheckBox() const { return checkBox; }
    brisk::Node* getLayer(int index) const { return layers[static_cast<std::size_t>(index)]; }
    brisk::TouchListener* getTouchListener() const { return touchListener; }

private:
    // The level a new player starts with: entry 0 of the level list.
    static InfoLevel* firstLevel();

    brisk::Node* root = nullptr;
    std::array<brisk::Node*, kLayers> layers{};
    SmartLabel* startLabel = nullptr;
    brisk::Sprite* tick = nullptr;
    brisk::ImageButton* privacyButton = nullptr;
    brisk::ImageButton* checkBox = nullptr;
    brisk::AccelerationListener* accelerationListener = nullptr;
    brisk::TouchListener* touchListener = nullptr;
    bool ready = false;
    std::array<brisk::Vec2, kTiltSamples> tiltSamples{};
    std::size_t nextSample = 0;
};
