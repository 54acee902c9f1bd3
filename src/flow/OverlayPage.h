#pragma once

#include <functional>
#include <string>

#include "engine/math/Vec2.h"

class ShiningObject;
class ItemButtonLightScale;

namespace brisk {
class Node;
class TouchListener;
}  // namespace brisk

// What every page of the gameplay scene's page layer shares: the touch blocker that claims every touch
// while enabled, the board that swings in from the left and out to the right, the reward icon that
// wobbles and flies off the top, and the rewarded-video offer polled once a frame.
class OverlayPage {
public:
    static constexpr float kSwingSeconds = 0.4f;
    static constexpr float kSwingDegrees = 60.0f;

    // A one-by-one listener on `page` (scene-graph priority) that claims and swallows every touch.
    static brisk::TouchListener* addTouchBlocker(brisk::Node* page);
    // Takes the blocker out of the input router and forgets it; nothing when it is null.
    static void removeTouchBlocker(brisk::TouchListener*& blocker);

    // Turned -60 degrees about the vertical axis, the board moves to `to` and turns flat (0.4 s, sine-out),
    // then `then` runs.
    static void swingIn(brisk::Node* board, const brisk::Vec2& to, const std::function<void()>& then);
    // The board moves to `to` turning +60 degrees (0.4 s, sine-in), hides, waits a frame (1/60 s), then
    // `then` runs.
    static void swingOut(brisk::Node* board, const brisk::Vec2& to, const std::function<void()>& then);

    // A shining sprite of `picture` at `from` on `page` (z 5) wobbles, flies up by the visible height
    // less 200 points, runs `then` and removes itself.
    static void flyIcon(brisk::Node* page, const std::string& picture, const brisk::Vec2& from, float scale,
                        const std::function<void()>& then);

    // Adds a shining sprite of `frame` at `position` to `button` that shines along with it.
    static void addShiningIcon(brisk::Node* button, ShiningObject* leader, const std::string& frame,
                               const brisk::Vec2& position, int z = 0);
    // The "+N" mark of offer buttons: style "ui_btn_item_num_1", middle-left at (84, 46), z 1.
    static void addCountMark(brisk::Node* button, const std::string& text);

    // One rewarded-video offer. `press` logs "ads_video_press" with the button value.
    struct VideoOffer {
        std::string button;
        std::string video;
        std::function<void()> beforeReadyTest;  // runs whatever the ready test answers
        std::function<void()> whenNotReady;     // runs before the network notice
        std::function<void()> atEnd;            // every end of a video, awarded or not
        std::function<void()> onAward;          // the grant (and its save)
    };
    // Logs the press; when a video is ready asks for it, enables `blocker` and polls every frame on
    // `page` under `stepKey` until the video stops, then disables the blocker and grants on an award.
    // Without a ready video shows the network notice.
    static void startVideoOffer(brisk::Node* page, brisk::TouchListener* blocker, const std::string& stepKey,
                                const VideoOffer& offer);
};
