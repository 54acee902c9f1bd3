#pragma once

#include <string>

#include "engine/base/Counted.h"
#include "engine/input/TouchListener.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"

namespace brisk {
class Event;
class Touch;
}  // namespace brisk

// A strip across the screen that slides in and out of view: the home scene's tab bar and the shop's
// top and bottom bars. It stands at the middle of the visible width, over a strip picture stretched
// across the screen, and a swallowing touch listener of its own takes what `onTouchBegan` claims, so
// touches on the bar never reach what lies below.
class SlidingBar : public brisk::Node {
public:
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr float kStripStretch = 100.0f;

    // What the bar does while it is away: go quiet (ignore touches from the start of the slide out and
    // hide on arrival, waking at the start of the slide in) or keep claiming touches and stay drawn.
    enum class Away { kGoesQuiet, kKeepsClaiming };

    void onExit() override;
    // Stop the running slide and move to the shown or the hidden place in 0.4 s, eased sine-out.
    void showUp();
    void hideDown();
    // Whether the bar claims (and swallows) the touch.
    virtual bool onTouchBegan(brisk::Touch* touch, brisk::Event* event) = 0;

    brisk::TouchListener* listener() const { return _listener.get(); }
    float shownY() const { return _shownY; }
    float hiddenY() const { return _hiddenY; }

protected:
    // Starts the bar at its hidden place with the strip `stripFrame` (anchored at `stripAnchor`) at z 0
    // and its listener enabled; false when the node or the listener cannot be made.
    bool initBar(const std::string& stripFrame, const brisk::Vec2& stripAnchor, float shownY, float hiddenY,
                 Away away);

private:
    brisk::Retained<brisk::TouchListener> _listener;  // null after the bar left the scene
    float _shownY = 0.0f;
    float _hiddenY = 0.0f;
    Away _away = Away::kGoesQuiet;
};
