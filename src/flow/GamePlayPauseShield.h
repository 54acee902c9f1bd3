#pragma once

#include "flow/GamePlayPause.h"

// The shield offer made at some starts of a level played before and never cleared: a small shield
// demonstration and a rewarded video that starts the level with the ball shielded.
class GamePlayPauseShield : public GamePlayPause {
public:
    static GamePlayPauseShield* create();
    void showPause() override;

    void tryShield();
    void tryShieldStep(float dt);

    // Whether a touch at `scenePoint` falls inside the panel's inner area (the part that does not close).
    bool isInsidePanel(const brisk::Vec2& scenePoint) const;
};
