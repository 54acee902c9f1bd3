#include "app/RunnerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

bool parseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

}  // namespace

bool RunnerOptions::parse(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto next = [&](std::string& value) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        std::string value;
        if (flag == "--help" || flag == "-h") {
            helpAsked = true;
        } else if (flag == "--headless") {
            headless = true;
        } else if (flag == "--stats") {
            showStats = true;
        } else if (flag == "--window") {
            forceWindow = true;
        } else if (flag == "--no-host") {
            noHost = true;
            hostFlags.push_back(flag);
        } else if (flag.rfind("--host-", 0) == 0) {
            hostFlags.push_back(flag);
        } else if (flag == "--frames") {
            if (!next(value)) return false;
            if (!parseLong(value, frames) || frames < 0) return error = "--frames takes a count of frames", false;
        } else if (flag == "--dt") {
            if (!next(value)) return false;
            if (!parseFloat(value, fixedDelta) || !(fixedDelta > 0.0f) || fixedDelta > 1.0f)
                return error = "--dt takes seconds in (0, 1]", false;
        } else if (flag == "--data-dir") {
            if (!next(dataDir)) return false;
        } else if (flag == "--assets") {
            if (!next(value)) return false;
            assetDirs.push_back(value);
        } else if (flag == "--script") {
            if (!next(scriptPath)) return false;
        } else if (flag == "--screenshot-dir") {
            if (!next(screenshotDir)) return false;
        } else if (flag == "--screenshot-at") {
            if (!next(value)) return false;
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                long frame = 0;
                if (!parseLong(item, frame) || frame < 0) return error = "--screenshot-at takes frame numbers", false;
                screenshotFrames.push_back(frame);
            }
        } else if (flag == "--seed") {
            if (!next(value)) return false;
            long s = 0;
            if (!parseLong(value, s) || s < 0 || s > 0xffffffffL) return error = "--seed takes an unsigned number", false;
            seed = static_cast<std::uint32_t>(s);
        } else if (flag == "--log") {
            if (!next(logPath)) return false;
        } else {
            error = "unknown option " + flag;
            return false;
        }
    }
    if (headless && frames < 0) frames = kDefaultHeadlessFrames;
    return true;
}

void RunnerOptions::settleHeadless(bool displayAvailable) {
    if (!displayAvailable && !forceWindow) headless = true;
    if (headless && frames < 0) frames = kDefaultHeadlessFrames;
}

std::string RunnerOptions::usage() {
    return "usage: game [--headless|--window] [--frames N] [--dt S] [--data-dir DIR] [--assets DIR]...\n"
           "            [--script FILE] [--screenshot-dir DIR --screenshot-at N,...] [--seed N]\n"
           "            [--no-host] [--host-jar=PATH] [--host-settings=FILE] [--host-data=DIR]\n"
           "            [--host-call-log=FILE] [--host-check-jni] [--host-set=KEY=VALUE]... [--log FILE]\n"
           "            [--stats]\n";
}
