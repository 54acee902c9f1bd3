/*
 * Turns the command line into the fields of RunnerOptions. parse builds two tables, one of options
 * without a value and one of options with a value, whose lambdas write straight into this object;
 * a loop over argv then splits each argument into name and value and looks the name up. The first
 * bad argument ends the parse and leaves what was set so far, so the fields count only after a
 * true return. settleHeadless comes after parse, as it fills in what the options left open.
 */
#include "app/RunnerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

// Accepts text only when strtol reads it to its end: "60" gives 60, while "60x" stops at the x and
// fails. On failure out keeps its old value.
bool parseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // An overflow returns LONG_MAX or LONG_MIN, which are also valid numbers, so only errno tells
    // them apart. strtol never resets errno, hence the clearing first.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

// Works as parseLong does, but strtof also reads "nan" and "inf", so the caller has to check the
// range.
bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool RunnerOptions::parse(int argc, const char* const* argv, std::string& error) {
    // Options without a value.
    struct Switch {
        const char* name;
        std::function<void()> set;
    };
    const Switch switches[] = {
        {"--help", [this] { helpAsked = true; }},
        {"--headless", [this] { headless = true; }},
        {"--window", [this] { forceWindow = true; }},
        {"--stats", [this] { showStats = true; }},
        {"--no-host", [this] { noHost = true; hostFlags.push_back("--no-host"); }},
        {"--host-check-jni", [this] { hostFlags.push_back("--host-check-jni"); }},
    };
    // Options with a value: what the value must be, and where it goes (false: the value is bad).
    struct ValueOption {
        const char* name;
        const char* expects;
        std::function<bool(const std::string&)> set;
    };
    // Makes the setter for one string field. The captured reference stays valid because the field
    // belongs to this object and the setters live only during parse. A repeated option replaces
    // the earlier value.
    auto text = [](std::string& field) {
        return [&field](const std::string& value) {
            field = value;
            return !value.empty();
        };
    };
    auto hostFlag = [this](const char* name) {
        return [this, name](const std::string& value) {
            hostFlags.push_back(std::string(name) + "=" + value);
            return !value.empty();
        };
    };
    // A setter may store a value before judging it: "--frames -5" writes -5 and then returns
    // false. The comparisons of --dt also keep out NaN, which fails both, and infinity, which is
    // above 1.
    const ValueOption valueOptions[] = {
        {"--frames", "a count of frames", [this](const std::string& v) { return parseLong(v, frames) && frames >= 0; }},
        {"--dt", "seconds in (0, 1]",
         [this](const std::string& v) { return parseFloat(v, fixedDelta) && fixedDelta > 0.0f && fixedDelta <= 1.0f; }},
        {"--data-dir", "a folder", text(dataDir)},
        {"--assets", "a folder",
         [this](const std::string& v) {
             assetDirs.push_back(v);
             return !v.empty();
         }},
        {"--script", "a file", text(scriptPath)},
        {"--record", "a file", text(recordPath)},
        {"--screenshot-dir", "a folder", text(screenshotDir)},
        {"--screenshot-at", "frame numbers, separated by commas",
         [this](const std::string& v) {
             // "10,20" adds two frames. "10,,20" fails at its empty item, "10," passes because
             // getline gives no item after the last comma, and an empty list leaves any false.
             std::stringstream list(v);
             std::string item;
             bool any = false;
             while (std::getline(list, item, ',')) {
                 long frame = 0;
                 if (!parseLong(item, frame) || frame < 0) return false;
                 screenshotFrames.push_back(frame);
                 any = true;
             }
             return any;
         }},
        {"--seed", "an unsigned 32-bit number",
         [this](const std::string& v) {
             long s = 0;
             // The range is checked while the number is still a long, as the cast would wrap
             // 4294967296 to 0.
             if (!parseLong(v, s) || s < 0 || s > 0xffffffffL) return false;
             seed = static_cast<std::uint32_t>(s);
             return true;
         }},
        {"--log", "a file", text(logPath)},
        {"--host-jar", "a file", hostFlag("--host-jar")},
        {"--host-settings", "a file", hostFlag("--host-settings")},
        {"--host-data", "a folder", hostFlag("--host-data")},
        {"--host-call-log", "a file", hostFlag("--host-call-log")},
        {"--host-set", "KEY=VALUE",
         [this](const std::string& v) {
             hostFlags.push_back("--host-set=" + v);
             // Only the key must not be empty: "KEY=" passes, "=x" does not.
             const std::size_t equals = v.find('=');
             return equals != std::string::npos && equals > 0;
         }},
    };

    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h") {
            helpAsked = true;
            continue;
        }
        // A lone "--" is refused here too, as it has no name to look up.
        if (!startsWith(argument, "--") || argument.size() == 2) {
            error = "unexpected argument '" + argument + "'";
            return false;
        }
        // Splitting at the first '=' lets the value hold more of them: "--host-set=a=b" gives the
        // value "a=b". Without one, substr up to npos takes the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool valueInline = equals != std::string::npos;

        bool matched = false;
        for (const Switch& option : switches) {
            if (name != option.name) continue;
            if (valueInline) {
                error = name + " takes no value";
                return false;
            }
            option.set();
            matched = true;
        }
        if (matched) continue;
        for (const ValueOption& option : valueOptions) {
            if (name != option.name) continue;
            std::string value;
            if (valueInline) {
                value = argument.substr(equals + 1);
            } else {
                // The next argument, unless it is the next option: "--frames --headless" lacks its count.
                if (i + 1 >= argc || startsWith(argv[i + 1], "--")) {
                    error = name + " needs a value (" + option.expects + ")";
                    return false;
                }
                // Advancing i keeps the outer loop from reading the value as an argument of its
                // own. A value that itself begins with "--" can only be given after '='.
                value = argv[++i];
            }
            if (!option.set(value)) {
                error = name + " takes " + option.expects + ", not '" + value + "'";
                return false;
            }
            matched = true;
        }
        if (!matched) {
            error = "unknown option " + name;
            return false;
        }
    }
    return true;
}

void RunnerOptions::settleHeadless(bool displayAvailable) {
    // Has to run before the next line, since playsDemonstration reads headless. --window only
    // prevents this fallback; it does not undo --headless.
    if (!displayAvailable && !forceWindow) headless = true;
    if (headless && frames < 0 && !playsDemonstration()) frames = kDefaultHeadlessFrames;
}

// Written by hand apart from the tables in parse, so a new option has to be added in both places.
std::string RunnerOptions::usage() {
    return "usage: game [--headless|--window] [--frames N] [--dt S] [--data-dir DIR] [--assets DIR]...\n"
           "            [--script FILE] [--record FILE] [--screenshot-dir DIR] [--screenshot-at N,...]\n"
           "            [--seed N] [--log FILE] [--stats]\n"
           "            [--no-host] [--host-jar PATH] [--host-settings FILE] [--host-data DIR]\n"
           "            [--host-call-log FILE] [--host-check-jni] [--host-set KEY=VALUE]...\n"
           "Every value may also follow its option after '=' (--frames=60).\n"
           "Without --assets the game reads the package built beside it and the source assets.\n"
           "Headless without --script it plays a demonstration road: the title, the first level won,\n"
           "the result page and the home scene, with a screenshot of each (--screenshot-dir, else\n"
           "./screenshots). --record writes the session's input as a script that --script replays.\n";
}
