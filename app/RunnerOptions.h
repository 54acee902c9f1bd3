#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the `game` executable was asked to do, from its command line. Every option that takes a value
// takes it as the next argument ("--frames 60") or after an equals sign ("--frames=60").
struct RunnerOptions {
    bool headless = false;
    bool forceWindow = false;
    long frames = -1;            // -1: until the window closes (headless: the demonstration's or a default count)
    float fixedDelta = 1.0f / 60.0f;
    std::string dataDir;         // the writable path
    std::vector<std::string> assetDirs;  // package search paths, in order; none: the package built beside the game
    std::string scriptPath;
    std::string recordPath;      // where the session's input is written, in the script format
    std::string screenshotDir;
    std::vector<long> screenshotFrames;
    std::uint32_t seed = 5489u;
    bool noHost = false;
    // Flags for the Java host, passed on as "--flag" or "--flag=VALUE" whichever way they were given:
    // --no-host, --host-jar PATH, --host-settings FILE, --host-data DIR, --host-call-log FILE,
    // --host-check-jni, --host-set KEY=VALUE.
    std::vector<std::string> hostFlags;
    std::string logPath;
    bool showStats = false;      // draw calls and vertices over the frame; frame times at the end
    bool helpAsked = false;      // --help: print the usage and exit

    static constexpr long kDefaultHeadlessFrames = 600;

    // Parses argv; false with a reason naming the option in `error` on an unknown option, a missing or
    // bad value, or a value given to an option that takes none.
    [[nodiscard]] bool parse(int argc, const char* const* argv, std::string& error);
    // Decides the kind of view once the environment is known: without a display and without --window the
    // run is headless. A scripted headless run without --frames stops after the default count; one
    // without a script plays the demonstration road, which sets its own length.
    void settleHeadless(bool displayAvailable);
    bool playsDemonstration() const { return headless && scriptPath.empty(); }
    // Frames are stepped by `fixedDelta` rather than by the clock: headless, and whenever input is
    // scripted or recorded by frame number, so a replay sees the same frame times as its session.
    bool fixedSteps() const { return headless || !scriptPath.empty() || !recordPath.empty(); }
    static std::string usage();
};
