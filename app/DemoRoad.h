#pragma once

#include <string>
#include <vector>

#include "app/InputScript.h"

// The road a headless run without a script plays, as a new player would: the title touched, the first
// level won with its own winning touches (the touch script beside its source), the result page's
// continue, and the next level's page closed on the home scene; a screenshot of each step.
//
// The steps are timed by frame number at 60 frames per second from the launch, as the game moves at
// fixed steps headless: the level's touches start where the level is ready for its first shot, and each
// later step waits for the animations of the one before.
class DemoRoad {
public:
    struct Shot {
        long frame = 0;
        std::string name;  // the screenshot's file name
    };

    // The first level's touch script, as found in the source assets.
    static constexpr const char* kLevelScript = "src/levels/level_01.touch";

    // Builds the road around the level's touches (the text of its touch script); false with the reason
    // in `error` when the text is no script or has no touch.
    [[nodiscard]] bool build(const std::string& levelTouches, std::string& error);

    const InputScript& script() const { return script_; }
    const std::vector<Shot>& shots() const { return shots_; }
    // The road's length: it ends with its last screenshot.
    long frames() const { return shots_.empty() ? 0 : shots_.back().frame + 1; }

private:
    InputScript script_;
    std::vector<Shot> shots_;
};
