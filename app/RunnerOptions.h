#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the `game` executable was asked to do, from its command line.
struct RunnerOptions {
    bool headless = false;
    bool forceWindow = false;
    long frames = -1;            // -1: until the window closes (headless: a default count)
    float fixedDelta = 1.0f / 60.0f;
    std::string dataDir;         // the writable path
    std::vector<std::string> assetDirs;  // package search paths, in order
    std::string scriptPath;
    std::string screenshotDir;
    std::vector<long> screenshotFrames;
    std::uint32_t seed = 5489u;
    bool noHost = false;
    // Flags for the Java host, passed on as given: --no-host, --host-jar=PATH, --host-settings=FILE,
    // --host-data=DIR, --host-call-log=FILE, --host-check-jni, --host-set=KEY=VALUE.
    std::vector<std::string> hostFlags;
    std::string logPath;
    bool showStats = false;      // draw calls and vertices over the frame; frame times at the end
    bool helpAsked = false;      // --help: print the usage and exit

    static constexpr long kDefaultHeadlessFrames = 600;

    // Parses argv; false with a reason in `error` on an unknown flag or a bad value.
    [[nodiscard]] bool parse(int argc, const char* const* argv, std::string& error);
    // Decides the kind of view once the environment is known: without a display and without --window the
    // run is headless. A headless run without --frames stops after the default count.
    void settleHeadless(bool displayAvailable);
    static std::string usage();
};
