#include "app/DemoRoad.h"

namespace {

// Frames of the road, at 60 per second from the launch.
constexpr long kTitleShot = 20;       // the title with its consent box ticked
constexpr long kTitleTouch = 30;      // a new player's touch starts the first level
constexpr long kLevelReady = 138;     // frame 0 of the level's touch script: the opening pan is over
constexpr long kInFlight = 15;        // after the level's first touch: the ball between buckets
constexpr long kWon = 22;             // after its last touch: the ball in the goal
constexpr long kResultShown = 460;    // after the win: the result page has swung in and counted up
constexpr long kContinueAfter = 20;   // after the result shot: its continue, into the next level's page
constexpr long kPageClose = 150;      // after the continue: the page's back button, onto the home scene
constexpr long kHomeShown = 100;      // after the close: the carousel has settled

// Places on the 720 x 1280 canvas (origin lower left).
constexpr const char* kTitlePoint = "360 900";
constexpr const char* kContinuePoint = "360 128";
constexpr const char* kPageBackPoint = "48 1232";

std::string tap(long frame, const char* point) {
    return std::to_string(frame) + " down 0 " + point + "\n" + std::to_string(frame + 1) + " up 0 " + point + "\n";
}

}  // namespace

bool DemoRoad::build(const std::string& levelTouches, std::string& error) {
    InputScript level;
    if (!level.parse(levelTouches, error)) return false;
    if (level.events().empty()) {
        error = "the level's script has no touch";
        return false;
    }
    std::string road = tap(kTitleTouch, kTitlePoint);
    for (ScriptEvent event : level.events()) {
        event.frame += kLevelReady;
        road += InputScript::format(event) + "\n";
    }
    const long firstTouch = level.events().front().frame + kLevelReady;
    const long won = level.lastFrame() + kLevelReady + kWon;
    const long result = won + kResultShown;
    const long continued = result + kContinueAfter;
    const long closed = continued + kPageClose;
    road += tap(continued, kContinuePoint) + tap(closed, kPageBackPoint);
    if (!script_.parse(road, error)) return false;
    shots_ = {{kTitleShot, "demo-1-title.png"},
              {firstTouch + kInFlight, "demo-2-level.png"},
              {won, "demo-3-won.png"},
              {result, "demo-4-result.png"},
              {closed + kHomeShown, "demo-5-home.png"}};
    return true;
}
