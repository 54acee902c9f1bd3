#pragma once

#include "engine/platform/Application.h"

// The game's application object (created by `ApplicationEntries::createApplication`): asks for an
// RGBA 8-8-8-8 context with 24-bit depth and 8-bit stencil, and at launch sets the frame interval and
// the design resolution (720 by 1280 points, fitted to the screen's shape) and runs the first scene.
// Going to the background stops the stage's animation; returning starts it again.
class GameApplication : public brisk::Application {
public:
    GameApplication() = default;
    ~GameApplication() override = default;

    void initContextAttributes() override;
    bool onLaunched() override;
    void onEnterBackground() override;
    void onEnterForeground() override;

    // The title of the view created at launch when the host made none.
    static constexpr const char* kViewName = "WexlowEditer";
};
