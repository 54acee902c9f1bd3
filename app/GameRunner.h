#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/InputScript.h"
#include "app/RunnerOptions.h"

namespace brisk {
class RenderView;
class Scene;
class StageRenderer;
}  // namespace brisk

// Stands in for the phone's host activity: sets up the file roots, starts the Java host, opens the
// GL view (a window, or an offscreen surface for headless runs), hands the stage its first scene and
// drives frames (real time in a window, fixed steps headless), feeding it touches, keys and tilts from
// the view or from a script, and writing screenshots at the asked frames.
class GameRunner {
public:
    GameRunner();
    ~GameRunner();

    // The whole run; the process exit code.
    int run(const RunnerOptions& options);

private:
    bool setUp();
    void tearDown();
    void applyScript(long frame);
    void requestScreenshot(long frame);
    bool openLog(const std::string& path);

    RunnerOptions options_;
    InputScript script_;
    std::unique_ptr<brisk::RenderView> view_;
    std::unique_ptr<brisk::StageRenderer> frameRenderer_;
    std::FILE* logFile_ = nullptr;
    bool hostStarted_ = false;
};
