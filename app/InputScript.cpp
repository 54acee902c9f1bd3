/*
 * Turns touch script text into events sorted by frame and single events back into text. `load`
 * only reads the file and leaves the work to `parse`, which builds its list aside and sets
 * `events_` when every line is good. `eventsAt` relies on the order `parse` leaves behind, and
 * `format` writes lines that `parse` accepts.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

// On failure the events of an earlier successful parse stay in place, as `events_` is assigned
// only at the end. Text without events succeeds with an empty list.
bool InputScript::parse(const std::string& text, std::string& error) {
    std::vector<ScriptEvent> parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // '\r' counts as blank, so empty lines of a file with Windows line ends are skipped rather
        // than refused.
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line);
        ScriptEvent event;
        std::string kind;
        // Always returns false, so each check can set the error and leave in one statement. The
        // number counts skipped lines too and matches the line in an editor.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!(words >> event.frame) || event.frame < 0) return fail("expected a frame number");
        if (!(words >> kind)) return fail("expected an event kind");
        if (kind == "down" || kind == "move" || kind == "up" || kind == "cancel") {
            event.kind = kind == "down"   ? ScriptEvent::Kind::TouchDown
                         : kind == "move" ? ScriptEvent::Kind::TouchMove
                         : kind == "up"   ? ScriptEvent::Kind::TouchUp
                                          : ScriptEvent::Kind::TouchCancel;
            if (!(words >> event.finger >> event.x >> event.y) || event.finger < 0)
                return fail("touch events take <finger> <x> <y>");
        } else if (kind == "key") {
            event.kind = ScriptEvent::Kind::Key;
            if (!(words >> event.key)) return fail("key events take a key name");
        } else if (kind == "tilt") {
            event.kind = ScriptEvent::Kind::Tilt;
            if (!(words >> event.x >> event.y >> event.z)) return fail("tilt events take <x> <y> <z>");
        } else if (kind == "background" || kind == "foreground") {
            event.kind = kind == "background" ? ScriptEvent::Kind::Background : ScriptEvent::Kind::Foreground;
        } else {
            return fail("unknown event kind '" + kind + "'");
        }
        // The line must end here: "30 down 0 360 900 5" is refused for its "5", and so is a '#'
        // remark after an event.
        std::string extra;
        if (words >> extra) return fail("unexpected '" + extra + "'");
        parsed.push_back(event);
    }
    // Lines may stand in any order of frames. Stability matters within a frame: a down and an up
    // both at frame 30 must stay in that order.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    events_ = std::move(parsed);
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The extra parentheses around the first argument keep the line from being read as the
    // declaration of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(text, error);
}

std::vector<ScriptEvent> InputScript::eventsAt(long frame) const {
    ScriptEvent probe;
    probe.frame = frame;
    // A binary search, valid only because `parse` sorted by the same comparison. With events at
    // frames 10, 30, 30 and 31, frame 30 yields the two in the middle and frame 20 an empty range.
    auto range = std::equal_range(events_.begin(), events_.end(), probe,
                                  [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return std::vector<ScriptEvent>(range.first, range.second);
}

std::string InputScript::format(const ScriptEvent& event) {
    // Nine significant digits carry every float exactly through the text and back.
    auto number = [](float value) {
        // The longest finite result, such as "-3.40282347e+38", has 15 characters, so the buffer
        // is ample.
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return std::string(text);
    };
    const std::string frame = std::to_string(event.frame) + " ";
    // Finger 0 touching at 360, 900 in frame 30 becomes "30 down 0 360 900".
    auto touch = [&](const char* kind) {
        return frame + kind + " " + std::to_string(event.finger) + " " + number(event.x) + " " + number(event.y);
    };
    switch (event.kind) {
        case ScriptEvent::Kind::TouchDown: return touch("down");
        case ScriptEvent::Kind::TouchMove: return touch("move");
        case ScriptEvent::Kind::TouchUp: return touch("up");
        case ScriptEvent::Kind::TouchCancel: return touch("cancel");
        case ScriptEvent::Kind::Key: return frame + "key " + event.key;
        case ScriptEvent::Kind::Tilt: return frame + "tilt " + number(event.x) + " " + number(event.y) + " " + number(event.z);
        case ScriptEvent::Kind::Background: return frame + "background";
        case ScriptEvent::Kind::Foreground: return frame + "foreground";
    }
    // Reached only with a value outside the enumeration, as each named kind returns above.
    return frame;
}
