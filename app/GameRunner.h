#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "app/FrameTimes.h"
#include "app/InputScript.h"
#include "app/RunnerOptions.h"

namespace brisk {
class Application;
}  // namespace brisk

// Stands in for the phone's host activity: sets up the file roots, starts the Java host, creates the
// game's application through the library's entry, opens the GL view (a window, or an offscreen surface
// for headless runs) between the application's context-attribute and launch callbacks, and draws frames
// through the library (real time in a window, fixed steps headless). It feeds the stage touches, keys
// and tilts from the view or from a script, turns the window being hidden and shown into the
// application's background and foreground callbacks, and writes screenshots at the asked frames.
class GameRunner {
public:
    // Makes the application; the default is the game library's entry. It lives until `finish`.
    using ApplicationFactory = std::function<brisk::Application*()>;

    explicit GameRunner(ApplicationFactory makeApplication = nullptr);
    ~GameRunner();

    // The whole run (start, loop, finish); the process exit code.
    int run(const RunnerOptions& options);

    // The steps of `run`, apart for tests. `start` ends with the application launched on its view.
    bool start(const RunnerOptions& options);
    // Runs the asked frame count (or until the window closes); loop passes, also those in the background.
    long loop();
    void finish();

    // What a hidden or shown window does; repeated calls in the same state are ignored.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return inBackground_; }
    // The loop passes of the last `loop`, sleeps between window frames left out.
    const FrameTimes& frameTimes() const { return frameTimes_; }

private:
    void applyScript(long frame);
    void requestScreenshot(long frame);
    [[nodiscard]] bool openLog(const std::string& path);

    ApplicationFactory makeApplication_;
    RunnerOptions options_;
    InputScript script_;
    FrameTimes frameTimes_;
    brisk::Application* application_ = nullptr;
    std::FILE* logFile_ = nullptr;
    bool hostStarted_ = false;
    bool inBackground_ = false;
};
