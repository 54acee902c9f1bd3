#include "app/GameRunner.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/host/JavaHost.h"
#include "engine/input/Acceleration.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/RenderView.h"
#include "engine/render/StageRenderer.h"
#include "engine/scene/Stage.h"
#include "platform/ApplicationEntries.h"

#ifndef RUNNER_DEFAULT_HOST_JAR
#define RUNNER_DEFAULT_HOST_JAR ""
#endif
#ifndef RUNNER_GAME_LIBRARY
#define RUNNER_GAME_LIBRARY ""
#endif

using namespace brisk;

namespace {

constexpr int kWindowWidth = 405;   // a 9:16 window that fits an ordinary desktop screen
constexpr int kWindowHeight = 720;
constexpr int kHeadlessWidth = 720;
constexpr int kHeadlessHeight = 1280;
constexpr const char* kStatsFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

KeyCode keyCodeFor(const ViewKeyEvent& event) {
    switch (event.key) {
        case ViewKey::Back: return KeyCode::Back;
        case ViewKey::Menu: return KeyCode::Menu;
        case ViewKey::Left: return KeyCode::Left;
        case ViewKey::Right: return KeyCode::Right;
        case ViewKey::Up: return KeyCode::Up;
        case ViewKey::Down: return KeyCode::Down;
        case ViewKey::Other: break;
    }
    return KeyCode::Unknown;
}

KeyCode keyCodeForName(const std::string& name) {
    if (name == "back") return KeyCode::Back;
    if (name == "menu") return KeyCode::Menu;
    if (name == "enter") return KeyCode::Enter;
    if (name == "space") return KeyCode::Space;
    if (name == "left") return KeyCode::Left;
    if (name == "right") return KeyCode::Right;
    if (name == "up") return KeyCode::Up;
    if (name == "down") return KeyCode::Down;
    return KeyCode::Unknown;
}

double secondsSinceStart() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

GameRunner::GameRunner(ApplicationFactory makeApplication) : makeApplication_(std::move(makeApplication)) {
    if (!makeApplication_) makeApplication_ = [] { return ApplicationEntries::createApplication(); };
}

GameRunner::~GameRunner() { finish(); }

bool GameRunner::openLog(const std::string& path) {
    logFile_ = std::fopen(path.c_str(), "w");
    if (!logFile_) return false;
    std::FILE* file = logFile_;
    setLogSink([file](LogLevel level, const std::string& line) {
        static const char* names[] = {"D", "I", "W", "E"};
        std::fprintf(file, "[%s] %s\n", names[static_cast<int>(level)], line.c_str());
        std::fflush(file);
    });
    return true;
}

bool GameRunner::start(const RunnerOptions& options) {
    options_ = options;
    options_.settleHeadless(RenderView::hasDisplay());
    if (!options_.logPath.empty() && !openLog(options_.logPath)) {
        BRISK_LOG_ERROR("game: cannot write the log %s", options_.logPath.c_str());
        return false;
    }
    Random::seed(options_.seed);

    Files& files = Files::shared();
    std::string dataDir = options_.dataDir;
    if (dataDir.empty()) {
        const char* home = std::getenv("HOME");
        dataDir = std::string(home ? home : "/tmp") + "/.local/share/bucketball";
    }
    if (!files.createDirectory(dataDir)) {
        BRISK_LOG_ERROR("game: cannot create the data folder %s", dataDir.c_str());
        return false;
    }
    // The file layer anchors a relative folder at the working folder (search paths too).
    files.setWritablePath(dataDir);
    std::vector<std::string> search;
    for (const std::string& dir : options_.assetDirs) {
        if (files.directoryExists(dir))
            search.push_back(dir);
        else
            BRISK_LOG_WARN("game: asset folder %s does not exist; skipped", dir.c_str());
    }
    files.setSearchPaths(search);

    if (!options_.scriptPath.empty()) {
        std::string error;
        if (!script_.load(options_.scriptPath, error)) {
            BRISK_LOG_ERROR("game: script %s: %s", options_.scriptPath.c_str(), error.c_str());
            return false;
        }
    }
    if (!options_.screenshotFrames.empty() && options_.screenshotDir.empty()) {
        BRISK_LOG_ERROR("game: --screenshot-at needs --screenshot-dir");
        return false;
    }
    if (!options_.screenshotDir.empty()) {
        if (!files.createDirectory(options_.screenshotDir)) {
            BRISK_LOG_ERROR("game: cannot create %s", options_.screenshotDir.c_str());
            return false;
        }
        // Absolute, as the screenshot paths built from it are checked against the output folders.
        options_.screenshotDir = brisk::Files::anchored(options_.screenshotDir);
        files.addOutputRoot(options_.screenshotDir);
    }

    JavaHostConfig host;
    host.jarPath = RUNNER_DEFAULT_HOST_JAR;
    host.gameLibraryPath = RUNNER_GAME_LIBRARY;
    host.dataFolder = files.writablePath() + "host";
    for (const std::string& flag : options_.hostFlags) {
        if (!JavaHost::takeRunnerFlag(flag, host)) {
            BRISK_LOG_ERROR("game: unknown host option %s", flag.c_str());
            return false;
        }
    }
    hostStarted_ = JavaHost::start(host);
    if (!hostStarted_ && host.enabled) BRISK_LOG_WARN("game: running without the Java host");

    application_ = makeApplication_();
    if (application_ == nullptr) {
        BRISK_LOG_ERROR("game: the application could not be created");
        return false;
    }
    // The application says what the view's context must offer before the view exists.
    application_->initContextAttributes();
    RenderViewOptions viewOptions;
    viewOptions.headless = options_.headless;
    viewOptions.width = options_.headless ? kHeadlessWidth : kWindowWidth;
    viewOptions.height = options_.headless ? kHeadlessHeight : kWindowHeight;
    viewOptions.title = "WexlowEditer";
    std::unique_ptr<RenderView> view = createRenderView(viewOptions);
    if (!view) {
        BRISK_LOG_ERROR("game: no GL view could be made");
        return false;
    }
    RenderView* viewInUse = view.get();
    Stage& stage = Stage::shared();
    stage.setRenderView(std::move(view));
    stage.setFixedStep(options_.fixedDelta);

    RenderViewCallbacks callbacks;
    callbacks.touch = [](const ViewTouch& touch) {
        InputRouter& router = Stage::shared().inputRouter();
        std::vector<int> ids{touch.id};
        std::vector<Vec2> points{Vec2{touch.x, touch.y}};
        switch (touch.phase) {
            case TouchPhase::Began: router.handleTouchesBegin(ids, points); break;
            case TouchPhase::Moved: router.handleTouchesMove(ids, points); break;
            case TouchPhase::Ended: router.handleTouchesEnd(ids, points); break;
            case TouchPhase::Cancelled: router.handleTouchesCancel(ids, points); break;
        }
    };
    callbacks.key = [](const ViewKeyEvent& event) {
        Stage::shared().inputRouter().handleKey(keyCodeFor(event), event.pressed);
    };
    callbacks.acceleration = [](const ViewAcceleration& a) {
        Acceleration sample;
        sample.x = a.x;
        sample.y = a.y;
        sample.z = a.z;
        sample.timestamp = secondsSinceStart();
        Stage::shared().inputRouter().handleAcceleration(sample);
    };
    callbacks.visibilityChanged = [this](bool visible) {
        if (visible)
            enterForeground();
        else
            enterBackground();
    };
    viewInUse->setCallbacks(std::move(callbacks));

    if (!application_->onLaunched()) {
        BRISK_LOG_ERROR("game: the application did not launch");
        return false;
    }
    StageRenderer* frames = ApplicationEntries::stageRenderer();
    if (frames == nullptr) {
        BRISK_LOG_ERROR("game: the renderer could not start");
        return false;
    }
    if (options_.showStats && !frames->showStatsOverlay(kStatsFont))
        BRISK_LOG_WARN("game: no font for the statistics overlay (%s)", kStatsFont);
    return true;
}

void GameRunner::enterBackground() {
    if (inBackground_ || application_ == nullptr) return;
    inBackground_ = true;
    BRISK_LOG_INFO("game: the window is hidden; the application goes to the background");
    application_->onEnterBackground();
}

void GameRunner::enterForeground() {
    if (!inBackground_ || application_ == nullptr) return;
    inBackground_ = false;
    BRISK_LOG_INFO("game: the window is shown; the application returns to the foreground");
    application_->onEnterForeground();
}

void GameRunner::applyScript(long frame) {
    InputRouter& router = Stage::shared().inputRouter();
    Stage& stage = Stage::shared();
    for (const ScriptEvent& event : script_.eventsAt(frame)) {
        // Scripts speak design points; the router takes view pixels as a real touch would give.
        Vec2 view = stage.sceneToView(Vec2{event.x, event.y});
        std::vector<int> ids{event.finger};
        std::vector<Vec2> points{view};
        switch (event.kind) {
            case ScriptEvent::Kind::TouchDown: router.handleTouchesBegin(ids, points); break;
            case ScriptEvent::Kind::TouchMove: router.handleTouchesMove(ids, points); break;
            case ScriptEvent::Kind::TouchUp: router.handleTouchesEnd(ids, points); break;
            case ScriptEvent::Kind::TouchCancel: router.handleTouchesCancel(ids, points); break;
            case ScriptEvent::Kind::Key:
                router.handleKey(keyCodeForName(event.key), true);
                router.handleKey(keyCodeForName(event.key), false);
                break;
            case ScriptEvent::Kind::Tilt: {
                Acceleration sample;
                sample.x = event.x;
                sample.y = event.y;
                sample.z = event.z;
                sample.timestamp = frame * static_cast<double>(options_.fixedDelta);
                router.handleAcceleration(sample);
                break;
            }
            case ScriptEvent::Kind::Background: enterBackground(); break;
            case ScriptEvent::Kind::Foreground: enterForeground(); break;
        }
    }
}

void GameRunner::requestScreenshot(long frame) {
    char name[64];
    std::snprintf(name, sizeof(name), "frame-%05ld.png", frame);
    StageRenderer* frames = ApplicationEntries::stageRenderer();
    if (frames == nullptr) return;
    frames->requestScreenshot(options_.screenshotDir + "/" + name, false, [frame](bool saved, const std::string& path) {
        if (saved)
            BRISK_LOG_INFO("game: screenshot %s", path.c_str());
        else
            BRISK_LOG_WARN("game: screenshot of frame %ld could not be written", frame);
    });
}

int GameRunner::run(const RunnerOptions& options) {
    bool started = start(options);
    if (started) loop();
    finish();
    return started ? 0 : 1;
}

long GameRunner::loop() {
    Stage& stage = Stage::shared();
    RenderView* view = stage.renderView();
    if (view == nullptr) return 0;
    bool headless = view->isHeadless();
    long frames = options_.frames;
    long frame = 0;
    auto lastFrame = std::chrono::steady_clock::now();
    frameTimes_.clear();
    for (; frames < 0 || frame < frames; ++frame) {
        const auto passBegin = std::chrono::steady_clock::now();
        if (!view->pollEvents()) break;
        applyScript(frame);
        float dt = options_.fixedDelta;
        if (!headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - lastFrame).count();
            lastFrame = now;
        }
        for (long at : options_.screenshotFrames) {
            if (at != frame) continue;
            // A stopped stage draws nothing, so the shot would show a later frame under this one's name.
            if (stage.isAnimating())
                requestScreenshot(frame);
            else
                BRISK_LOG_WARN("game: no screenshot of frame %ld: nothing is drawn in the background", frame);
        }
        // The stage renderer presents the frame (and takes the screenshots) at the end of the frame; in
        // the background nothing is drawn.
        ApplicationEntries::drawFrame(dt);
        frameTimes_.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passBegin).count());
        if (!headless) {
            auto next = lastFrame + std::chrono::duration<double>(stage.animationInterval());
            std::this_thread::sleep_until(next);
        }
    }
    BRISK_LOG_INFO("game: ran %llu frames", static_cast<unsigned long long>(stage.frameCount()));
    if (options_.showStats) {
        const std::string summary = frameTimes_.summary();
        std::printf("game: %s\n", summary.c_str());
        std::fflush(stdout);
        BRISK_LOG_INFO("game: %s", summary.c_str());
    }
    return frame;
}

void GameRunner::finish() {
    if (application_ != nullptr) {
        ApplicationEntries::endApplication();
        application_ = nullptr;
        inBackground_ = false;
    }
    if (hostStarted_) {
        JavaHost::stop();
        hostStarted_ = false;
    }
    if (logFile_) {
        setLogSink(nullptr);
        std::fclose(logFile_);
        logFile_ = nullptr;
    }
}
