/*
 * Carries one run of the game from its options to an exit code. `start` readies the log, folders,
 * script, screenshots, recorder, Java host, application and view, in that order, as later steps
 * lean on earlier ones. `loop` then repeats `runFrame`, where `frame_` is the common clock that
 * script events, screenshots and the recording are matched against. View callbacks and script
 * lines meet in `deliver`, which stamps, records and dispatches them. `finish` takes down whatever
 * was set up, so it also serves a `start` that stopped halfway.
 */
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
#include "ApplicationEntries.h"

#ifndef RUNNER_DEFAULT_HOST_JAR
#define RUNNER_DEFAULT_HOST_JAR ""
#endif
#ifndef RUNNER_GAME_LIBRARY
#define RUNNER_GAME_LIBRARY ""
#endif
#ifndef RUNNER_SOURCE_ASSETS
#define RUNNER_SOURCE_ASSETS ""
#endif

using namespace brisk;

namespace {

constexpr int kWindowWidth = 405;   // a 9:16 window that fits an ordinary desktop screen
constexpr int kWindowHeight = 720;
// Equal to the canvas on which DemoRoad gives its touch points.
constexpr int kHeadlessWidth = 720;
constexpr int kHeadlessHeight = 1280;
constexpr const char* kStatsFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A folder holds a package when it has the static pools every launch reads.
constexpr const char* kPackageMark = "Data/Static/Pool";
constexpr const char* kDemoScreenshotDir = "screenshots";

// The folder of the running executable ("." when the system does not say).
std::string executableFolder() {
    char path[4096];
    // readlink writes no terminator and cuts a longer path without an error, so one byte is held
    // back and the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return ".";
    const std::string self(path, static_cast<std::size_t>(length));
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

// The script's name of a key of the view; null for keys the game does not answer.
const char* keyNameFor(ViewKey key) {
    switch (key) {
        case ViewKey::Back: return "back";
        case ViewKey::Menu: return "menu";
        case ViewKey::Left: return "left";
        case ViewKey::Right: return "right";
        case ViewKey::Up: return "up";
        case ViewKey::Down: return "down";
        case ViewKey::Other: break;
    }
    return nullptr;
}

// The inverse side of `keyNameFor`, with "enter" and "space" added for scripts. An unlisted name
// is no error: it becomes Unknown, which `deliver` still passes to the router.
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

// Counts from the first call, not from the launch: the static start is set before the second clock
// reading, so the first result is close to zero and later ones never go backwards.
double secondsSinceStart() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// An empty factory, the default argument included, is replaced here, so `start` can call
// `makeApplication_` without testing it.
GameRunner::GameRunner(ApplicationFactory makeApplication) : makeApplication_(std::move(makeApplication)) {
    if (!makeApplication_) makeApplication_ = [] { return ApplicationEntries::createApplication(); };
}

// Covers callers that use `start` and `loop` on their own. After `run` the application, host and
// log parts of `finish` find nothing left to do.
GameRunner::~GameRunner() { finish(); }

// The sink holds its own copy of the file pointer, so `finish` must take the sink away before it
// closes the file, or a later log line would write to a closed file. Each line is flushed so that
// the log is complete up to a crash.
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

// The result is always false, so a step can log its reason and give up in one `return fail(...)`.
bool GameRunner::fail(const std::string& reason) {
    BRISK_LOG_ERROR("game: %s", reason.c_str());
    return false;
}

// Folders given in the options replace the built-in candidates altogether; they are not added to
// them. Candidate order becomes search order.
bool GameRunner::findAssets() {
    Files& files = Files::shared();
    std::vector<std::string> candidates = options_.assetDirs;
    if (candidates.empty()) {
        // The build tree puts the game at <build>/app/game and the package at <build>/package; a
        // package copied next to the game is found too. The source assets hold the levels' touch scripts.
        const std::string home = executableFolder();
        candidates = {home + "/package", Files::normalize(home + "/../package")};
        if (std::string(RUNNER_SOURCE_ASSETS).size() > 0) candidates.push_back(RUNNER_SOURCE_ASSETS);
    }
    std::vector<std::string> search;
    bool package = false;
    for (const std::string& dir : candidates) {
        if (!files.directoryExists(dir)) {
            if (!options_.assetDirs.empty()) BRISK_LOG_WARN("game: asset folder %s does not exist; skipped", dir.c_str());
            continue;
        }
        // An existing folder joins the search even without the package mark, as a folder of touch
        // scripts has none; it is enough that one of them holds the package.
        search.push_back(dir);
        package = package || files.directoryExists(dir + "/" + kPackageMark);
    }
    if (!package) return fail("no package found: pass --assets DIR");
    // The file layer anchors a relative folder at the working folder.
    files.setSearchPaths(search);
    for (const std::string& dir : files.searchPaths()) BRISK_LOG_INFO("game: assets from %s", dir.c_str());
    return true;
}

// Must run after `findAssets`, since the level's touches are read through the search paths, and
// before `start` creates the data folder and makes it writable, since it moves `dataDir`. A
// missing or unusable touch script is only a warning and the run goes on; a data folder that
// cannot be emptied stops it.
bool GameRunner::setUpDemonstration() {
    Files& files = Files::shared();
    DemoRoad road;
    std::string error;
    const std::string touches = files.readText(DemoRoad::kLevelScript);
    if (touches.empty() || !road.build(touches, error)) {
        BRISK_LOG_WARN("game: no demonstration road (%s is %s); the title alone is shown", DemoRoad::kLevelScript,
                       touches.empty() ? "not in the asset folders" : error.c_str());
        // A negative count means that none was asked for; a count that was given is kept, here and
        // for the road below.
        options_.frames = options_.frames < 0 ? RunnerOptions::kDefaultHeadlessFrames : options_.frames;
        return true;
    }
    script_ = road.script();
    // With a smaller count of the caller's, the loop ends early and the road's later screenshots
    // are not reached.
    if (options_.frames < 0) options_.frames = road.frames();
    // The road is a new player's: it plays on a data folder of its own, emptied first, so every run
    // walks the same road whoever played in the data folder before.
    options_.dataDir += "/demo";
    // Only the "demo" subfolder is removed, so a player's own progress in the parent stays.
    // `start` creates the emptied folder anew.
    if (files.directoryExists(options_.dataDir) && !files.removeDirectory(options_.dataDir))
        return fail("cannot empty the demonstration's data folder " + options_.dataDir);
    if (options_.screenshotDir.empty()) options_.screenshotDir = kDemoScreenshotDir;
    // The shot paths are anchored here already, in the same way as `start` later anchors the
    // folder it registers as an output root, so that the paths lie inside that root.
    const std::string shotDir = Files::anchored(options_.screenshotDir);
    for (const DemoRoad::Shot& shot : road.shots()) shots_.push_back({shot.frame, shotDir + "/" + shot.name});
    std::printf("game: a demonstration road of %ld frames as a new player; its screenshots go to %s\n", options_.frames,
                shotDir.c_str());
    std::fflush(stdout);
    return true;
}

// A false result may leave the log open, the host running or the application created. `finish`
// releases these; `run` calls it in either case.
bool GameRunner::start(const RunnerOptions& options) {
    options_ = options;
    options_.settleHeadless(RenderView::hasDisplay());
    shots_.clear();
    frame_ = 0;
    // The log comes first so that failures of the later steps are written to it.
    if (!options_.logPath.empty() && !openLog(options_.logPath))
        return fail("cannot write the log " + options_.logPath);
    // Seeded before the application exists, so that its first draws already follow the seed; the
    // recorder is given the same seed.
    Random::seed(options_.seed);

    Files& files = Files::shared();
    if (!findAssets()) return false;
    // The default has to be filled in before the demonstration appends "/demo", or an unset folder
    // would turn into "/demo" at the file system's root.
    if (options_.dataDir.empty()) {
        const char* home = std::getenv("HOME");
        options_.dataDir = std::string(home ? home : "/tmp") + "/.local/share/bucketball";
    }
    if (options_.playsDemonstration() && !setUpDemonstration()) return false;
    if (!files.createDirectory(options_.dataDir)) return fail("cannot create the data folder " + options_.dataDir);
    // The file layer anchors a relative folder at the working folder.
    files.setWritablePath(options_.dataDir);

    if (!options_.scriptPath.empty()) {
        std::string error;
        if (!script_.load(options_.scriptPath, error)) return fail("script " + options_.scriptPath + ": " + error);
    }
    if (!options_.screenshotFrames.empty() && options_.screenshotDir.empty())
        return fail("--screenshot-at needs --screenshot-dir");
    // This comes after the demonstration's set-up, which may have filled in the folder, and before
    // the frame screenshots below, whose paths need its absolute form.
    if (!options_.screenshotDir.empty()) {
        if (!files.createDirectory(options_.screenshotDir)) return fail("cannot create " + options_.screenshotDir);
        // Absolute, as the screenshot paths built from it are checked against the output folders.
        options_.screenshotDir = brisk::Files::anchored(options_.screenshotDir);
        files.addOutputRoot(options_.screenshotDir);
    }
    for (long at : options_.screenshotFrames) {
        char name[64];
        // Frame 120 gives "/frame-00120.png"; the zero padding keeps the files in frame order when
        // sorted by name, up to frame 99999.
        std::snprintf(name, sizeof(name), "/frame-%05ld.png", at);
        shots_.push_back({at, options_.screenshotDir + name});
    }
    // Opened before the view's callbacks are set, so the first event delivered is already
    // recorded.
    if (!options_.recordPath.empty() && !recorder_.open(options_.recordPath, options_.seed, options_.fixedDelta))
        return fail("cannot write the recording " + options_.recordPath);

    // The built-in paths are set first, so that the host flags are applied on top of them. An
    // unknown flag ends the start, while a host that does not come up only costs a warning, and
    // none when it was disabled.
    JavaHostConfig host;
    host.jarPath = RUNNER_DEFAULT_HOST_JAR;
    host.gameLibraryPath = RUNNER_GAME_LIBRARY;
    host.dataFolder = files.writablePath() + "host";
    for (const std::string& flag : options_.hostFlags)
        if (!JavaHost::takeRunnerFlag(flag, host)) return fail("unknown host option " + flag);
    hostStarted_ = JavaHost::start(host);
    if (!hostStarted_ && host.enabled) BRISK_LOG_WARN("game: running without the Java host");

    // The runner keeps a plain pointer and does not delete it; `finish` ends the application
    // through the library and then clears the pointer, which is also its sign that one exists.
    application_ = makeApplication_();
    if (application_ == nullptr) return fail("the application could not be created");
    // The application says what the view's context must offer before the view exists.
    application_->initContextAttributes();
    RenderViewOptions viewOptions;
    viewOptions.headless = options_.headless;
    viewOptions.width = options_.headless ? kHeadlessWidth : kWindowWidth;
    viewOptions.height = options_.headless ? kHeadlessHeight : kWindowHeight;
    viewOptions.title = "WexlowEditer";
    std::unique_ptr<RenderView> view = createRenderView(viewOptions);
    if (!view) return fail("no GL view could be made");
    // The stage takes over the view in the move below, leaving `view` null; this pointer is kept
    // to set the callbacks afterwards.
    RenderView* viewInUse = view.get();
    Stage& stage = Stage::shared();
    stage.setRenderView(std::move(view));
    stage.setFixedStep(options_.fixedDelta);

    // What the view reports becomes the script's events: one way into the game, and the recording's.
    RenderViewCallbacks callbacks;
    // The phase is turned into an event kind and the point into design points, the unit of the
    // scripts, so a recorded touch can be replayed in a view of another size. `deliver` converts
    // it back to view pixels and fills in the frame.
    callbacks.touch = [this](const ViewTouch& touch) {
        ScriptEvent event;
        switch (touch.phase) {
            case TouchPhase::Began: event.kind = ScriptEvent::Kind::TouchDown; break;
            case TouchPhase::Moved: event.kind = ScriptEvent::Kind::TouchMove; break;
            case TouchPhase::Ended: event.kind = ScriptEvent::Kind::TouchUp; break;
            case TouchPhase::Cancelled: event.kind = ScriptEvent::Kind::TouchCancel; break;
        }
        event.finger = touch.id;
        const Vec2 point = Stage::shared().viewToScene(Vec2{touch.x, touch.y});
        event.x = point.x;
        event.y = point.y;
        deliver(event);
    };
    callbacks.key = [this](const ViewKeyEvent& key) {
        // A key reaches the game as a script's key does, pressed and released as it goes down; the
        // game answers presses of the named keys only.
        const char* name = keyNameFor(key.key);
        if (!key.pressed || name == nullptr) return;
        ScriptEvent event;
        event.kind = ScriptEvent::Kind::Key;
        event.key = name;
        deliver(event);
    };
    callbacks.acceleration = [this](const ViewAcceleration& a) {
        ScriptEvent event;
        event.kind = ScriptEvent::Kind::Tilt;
        event.x = a.x;
        event.y = a.y;
        event.z = a.z;
        deliver(event);
    };
    // The application is not told directly: the change passes through `deliver` so that it is
    // recorded like any other input.
    callbacks.visibilityChanged = [this](bool visible) {
        ScriptEvent event;
        event.kind = visible ? ScriptEvent::Kind::Foreground : ScriptEvent::Kind::Background;
        deliver(event);
    };
    viewInUse->setCallbacks(std::move(callbacks));

    // The stage already has its view and the callbacks are in place at this point. The renderer is
    // asked for only after the launch, and a null one counts as a failed start.
    if (!application_->onLaunched()) return fail("the application did not launch");
    StageRenderer* frames = ApplicationEntries::stageRenderer();
    if (frames == nullptr) return fail("the renderer could not start");
    if (options_.showStats && !frames->showStatsOverlay(kStatsFont))
        BRISK_LOG_WARN("game: no font for the statistics overlay (%s)", kStatsFont);
    return true;
}

// The flag is set before the application is called, so a repeated report, or one arriving during
// the callback, does not send it to the background twice.
void GameRunner::enterBackground() {
    if (inBackground_ || application_ == nullptr) return;
    inBackground_ = true;
    BRISK_LOG_INFO("game: the window is hidden; the application goes to the background");
    application_->onEnterBackground();
}

// Does nothing unless `enterBackground` came first, so the application sees the two calls strictly
// in turn.
void GameRunner::enterForeground() {
    if (!inBackground_ || application_ == nullptr) return;
    inBackground_ = false;
    BRISK_LOG_INFO("game: the window is shown; the application returns to the foreground");
    application_->onEnterForeground();
}

// The event's own frame is overwritten by the current one. For a script event the two are equal,
// as `runFrame` picks events by `frame_`; an event from the view gets its frame only here. It is
// recorded before the game is called, so the recording holds an event even if handling it goes
// wrong.
void GameRunner::deliver(ScriptEvent event) {
    event.frame = frame_;
    recorder_.add(event);
    InputRouter& router = Stage::shared().inputRouter();
    // Scripts speak design points; the router takes view pixels as a real touch would give.
    const std::vector<int> ids{event.finger};
    const std::vector<Vec2> points{Stage::shared().sceneToView(Vec2{event.x, event.y})};
    switch (event.kind) {
        case ScriptEvent::Kind::TouchDown: router.handleTouchesBegin(ids, points); break;
        case ScriptEvent::Kind::TouchMove: router.handleTouchesMove(ids, points); break;
        case ScriptEvent::Kind::TouchUp: router.handleTouchesEnd(ids, points); break;
        case ScriptEvent::Kind::TouchCancel: router.handleTouchesCancel(ids, points); break;
        case ScriptEvent::Kind::Key:
            // Press and release reach the router within the same frame, so a script cannot hold a
            // key down.
            router.handleKey(keyCodeForName(event.key), true);
            router.handleKey(keyCodeForName(event.key), false);
            break;
        case ScriptEvent::Kind::Tilt: {
            // With stepped frames the stamp follows from the frame number: at a step of 1/60 s,
            // frame 120 is stamped about 2 s, however fast the run really goes.
            Acceleration sample;
            sample.x = event.x;
            sample.y = event.y;
            sample.z = event.z;
            // Frame time when frames are stepped, so a replay stamps its tilts as its session did.
            sample.timestamp = options_.fixedSteps() ? frame_ * static_cast<double>(options_.fixedDelta) : secondsSinceStart();
            router.handleAcceleration(sample);
            break;
        }
        case ScriptEvent::Kind::Background: enterBackground(); break;
        case ScriptEvent::Kind::Foreground: enterForeground(); break;
    }
}

// Only places the request; the picture is taken when the frame is drawn, so it has to come before
// that frame's `drawFrame`. The callback captures the frame number by value and so does not depend
// on `shot` still existing.
void GameRunner::requestScreenshot(const Shot& shot) {
    StageRenderer* frames = ApplicationEntries::stageRenderer();
    if (frames == nullptr) return;
    const long frame = shot.frame;
    frames->requestScreenshot(shot.path, false, [frame](bool saved, const std::string& path) {
        if (saved)
            BRISK_LOG_INFO("game: screenshot %s", path.c_str());
        else
            BRISK_LOG_WARN("game: screenshot of frame %ld could not be written", frame);
    });
}

// The exit code tells only whether the start succeeded. A window closed by the user or frame times
// that could not be written still give 0.
int GameRunner::run(const RunnerOptions& options) {
    bool started = start(options);
    if (started) loop();
    finish();
    return started ? 0 : 1;
}

// The order matters: view input, then script events, then screenshot requests, then the drawing,
// so that a frame's picture shows the effect of that frame's input. When it returns false nothing
// was drawn and `frame_` has not moved.
bool GameRunner::runFrame(float dt) {
    Stage& stage = Stage::shared();
    RenderView* view = stage.renderView();
    if (view == nullptr || !view->pollEvents()) return false;
    for (const ScriptEvent& event : script_.eventsAt(frame_)) deliver(event);
    // The whole list is searched on each pass, so it needs no order: the demonstration's shots and
    // the asked frames may be mixed, and two shots may share a frame.
    for (const Shot& shot : shots_) {
        if (shot.frame != frame_) continue;
        // A stopped stage draws nothing, so the shot would show a later frame under this one's name.
        if (stage.isAnimating())
            requestScreenshot(shot);
        else
            BRISK_LOG_WARN("game: no screenshot of frame %ld: nothing is drawn in the background", frame_);
    }
    // The stage renderer presents the frame (and takes the screenshots) at the end of the frame; in
    // the background nothing is drawn.
    ApplicationEntries::drawFrame(dt);
    // Counts in the background too, though nothing is drawn there; otherwise a script could never
    // reach its own foreground line.
    ++frame_;
    return true;
}

// `options_.frames` is a limit on the frame number, not a count of passes: with a limit of 600 and
// 100 frames already run through `runFrame`, the loop makes 500 passes and returns 500.
long GameRunner::loop() {
    Stage& stage = Stage::shared();
    if (stage.renderView() == nullptr) return 0;
    const bool clockSteps = !options_.fixedSteps();
    const long first = frame_;
    // Taken just before the loop, so the first clock step is nearly zero and the time spent in
    // `start` does not reach the game as one huge step.
    auto lastFrame = std::chrono::steady_clock::now();
    frameTimes_.clear();
    while (options_.frames < 0 || frame_ < options_.frames) {
        const auto passBegin = std::chrono::steady_clock::now();
        float dt = options_.fixedDelta;
        if (clockSteps) {
            // Measured from the beginning of one pass to the beginning of the next, so the sleep
            // is part of the step and game time keeps up with real time.
            dt = std::chrono::duration<float>(passBegin - lastFrame).count();
            lastFrame = passBegin;
        }
        if (!runFrame(dt)) break;
        // Taken before the sleep, so the figures show the work of a pass and not the wait. The
        // pass that ends the loop by closing the view is left out.
        frameTimes_.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passBegin).count());
        if (!stage.renderView()->isHeadless()) {
            // A window keeps the frame interval, stepped or not.
            auto next = passBegin + std::chrono::duration<double>(stage.animationInterval());
            // The target counts from the beginning of the pass: with an interval of 16.7 ms and 10
            // ms of work it sleeps about 6.7 ms. After an overrun the target has passed and it
            // returns at once.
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
    if (!options_.frameTimesPath.empty() && !frameTimes_.writeTo(options_.frameTimesPath)) {
        BRISK_LOG_WARN("game: the frame times could not be written to %s", options_.frameTimesPath.c_str());
    }
    return frame_ - first;
}

// The recording is closed first, with the final frame number. The application ends before the Java
// host stops, so the host is there during its shutdown, and the log goes last, so messages from
// both still reach the file. Each guard is reset once its part is done, which lets the destructor
// call this again after `run`.
void GameRunner::finish() {
    recorder_.close(frame_);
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
        // Before the close, as the sink writes through the same file pointer.
        setLogSink(nullptr);
        std::fclose(logFile_);
        logFile_ = nullptr;
    }
}
