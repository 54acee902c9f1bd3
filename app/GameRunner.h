#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/DemoRoad.h"
#include "app/FrameTimes.h"
#include "app/InputScript.h"
#include "app/RunnerOptions.h"
#include "app/SessionRecorder.h"

namespace brisk {
class Application;
}  // namespace brisk

// Stands in for the phone's host activity: sets up the file roots, starts the Java host, creates the
// game's application through the library's entry, opens the GL view (a window, or an offscreen surface
// for headless runs) between the application's context-attribute and launch callbacks, and draws frames
// through the library (real time in a window, fixed steps headless or with scripted or recorded input).
// Every input, from the view or from a script, reaches the game as a script event by one path, which
// the recorder writes down: touches, keys and tilts for the stage, and the window being hidden and shown
// as the application's background and foreground callbacks. It writes screenshots at the asked frames.
// A headless run without a script plays the demonstration road (DemoRoad).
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
    // One loop pass: the view's input, the script's events of this frame, the screenshots asked for it,
    // the frame drawn. False once the view wants to close. `loop` runs these.
    bool runFrame(float dt);
    void finish();

    // Hands one event to the game at the current frame, as a script line would, and records it.
    void deliver(ScriptEvent event);
    // The frame the next pass runs: the number script events and the recording use.
    long frame() const { return frame_; }

    // What a hidden or shown window does; repeated calls in the same state are ignored.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return inBackground_; }
    // The loop passes of the last `loop`, sleeps between window frames left out.
    const FrameTimes& frameTimes() const { return frameTimes_; }

private:
    struct Shot {
        long frame = 0;
        std::string path;
    };
    [[nodiscard]] bool fail(const std::string& reason);
    [[nodiscard]] bool findAssets();
    [[nodiscard]] bool setUpDemonstration();
    void requestScreenshot(const Shot& shot);
    [[nodiscard]] bool openLog(const std::string& path);

    ApplicationFactory makeApplication_;
    RunnerOptions options_;
    InputScript script_;
    SessionRecorder recorder_;
    std::vector<Shot> shots_;
    FrameTimes frameTimes_;
    long frame_ = 0;
    brisk::Application* application_ = nullptr;
    std::FILE* logFile_ = nullptr;
    bool hostStarted_ = false;
    bool inBackground_ = false;
};
