#pragma once

#include <string>
#include <vector>

// Timed input for headless and scripted runs. One event per line, by frame number, coordinates in
// design points (origin lower-left, as the game sees them):
//   <frame> down <finger> <x> <y>      a finger touches
//   <frame> move <finger> <x> <y>
//   <frame> up <finger> <x> <y>
//   <frame> cancel <finger> <x> <y>
//   <frame> key <name>                 press and release: back, or a key name
//   <frame> tilt <x> <y> <z>           accelerometer, in g
//   <frame> background                 the window is hidden (the application goes to the background)
//   <frame> foreground                 the window is shown again
// Blank lines and lines starting with '#' are ignored.
struct ScriptEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, Key, Tilt, Background, Foreground };
    long frame = 0;
    Kind kind = Kind::TouchDown;
    int finger = 0;
    float x = 0, y = 0, z = 0;
    std::string key;
};

class InputScript {
public:
    // False with "line N: reason" in `error` on the first bad line; nothing is kept then.
    [[nodiscard]] bool parse(const std::string& text, std::string& error);
    [[nodiscard]] bool load(const std::string& path, std::string& error);
    // One event as a line of the format (no line end); numbers are written so they read back to the
    // same bits.
    static std::string format(const ScriptEvent& event);

    // Events of one frame, in file order (events are kept sorted by frame, stable).
    std::vector<ScriptEvent> eventsAt(long frame) const;
    const std::vector<ScriptEvent>& events() const { return events_; }
    long lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

private:
    std::vector<ScriptEvent> events_;
};
