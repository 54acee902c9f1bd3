// The goal's save is all or nothing: the `game` executable plays a new player's first level to its goal
// and is killed (SIGKILL) at varied delays after the goal's save began; a restart of the game on the same
// data folder then reads the save documents, and each time both hold the goal (the level cleared, the
// first-play flag gone) or neither does. The level is a short one (one shot from the start bucket into
// the goal), put in the data root in front of the package's first level.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::TempFolder;

constexpr int kKills = 40;
constexpr int kWorkers = 4;
constexpr const char* kDeviceCode = "VBK0NOHOSTCODE";  // the game's code without a host
// Kills land from the start of the goal's save to this many times its length (measured once) after it.
constexpr double kKillWindowInSaves = 1.5;
// Generous: sanitizer builds on a loaded machine.
constexpr auto kPhaseTimeout = std::chrono::seconds(180);

constexpr const char* kLevel =
    R"({"name":"level_01","scene":0,"windSkin":0,"starting":{"x":360.0,"y":200.0},)"
    R"("finishing":{"x":360.0,"y":620.0},"borderL":-240,"borderR":960,"borderB":-400,"borderT":1800,)"
    R"("sceneAncher":{"x":360.0,"y":-3600.0},"sceneMoved":{"x":0.0,"y":0.0},"sceneColor":{"r":255,"g":255,"b":255},)"
    R"("cloud":2,"cloudSpeed":{"x":-32.0,"y":0.0},"cloudColor":{"r":255,"g":255,"b":255},"buckets":[)"
    R"({"name":"start","bucketType":0,"position":{"x":360.0,"y":200.0},"progress":0,"camera":{"x":0.0,"y":200.0}},)"
    R"({"name":"goal","bucketType":0,"position":{"x":360.0,"y":620.0},"progress":100,"camera":{"x":0.0,"y":200.0}}]})";
// The title's tap, then a shot once the ball sits in the start bucket (about frame 30); again every 40
// frames in case the level starts later.
std::string goalScript() {
    std::string script = "2 down 0 360 900\n3 up 0 360 900\n";
    for (int frame = 30; frame < 600; frame += 40)
        script += std::to_string(frame) + " down 0 360 640\n" + std::to_string(frame + 1) + " up 0 360 640\n";
    return script;
}

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The `game` on a data folder, headless and without the Java host, its output in `log`.
pid_t startGame(const std::string& dataDir, const std::string& script, long frames, const std::string& log) {
    std::vector<std::string> args{GAME_EXECUTABLE, "--headless", "--no-host", "--frames", std::to_string(frames),
                                  "--seed", "7", "--assets", PACKAGE_DIR, "--data-dir", dataDir};
    if (!script.empty()) {
        args.push_back("--script");
        args.push_back(script);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Changes in the save folder as the game makes them.
class SaveFolderWatch {
public:
    explicit SaveFolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SaveFolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    // Waits for a file made (`moved` false) or renamed into place (`moved` true) whose name is `name`
    // ("" for any). False when the game ends or the time runs out first.
    bool waitFor(const std::string& name, bool moved, pid_t game) {
        const auto until = Clock::now() + kPhaseTimeout;
        while (Clock::now() < until) {
            for (; next_ < events_.size(); ++next_) {
                const Event& event = events_[next_];
                if (event.moved == moved && (name.empty() || event.name == name)) {
                    at_ = event.at;
                    ++next_;
                    return true;
                }
            }
            int status = 0;
            if (::waitpid(game, &status, WNOHANG) == game) {
                exited_ = true;
                return false;
            }
            pollfd wake{fd_, POLLIN, 0};
            if (::poll(&wake, 1, 100) > 0) read();
        }
        return false;
    }
    // When the event last waited for was seen.
    Clock::time_point at() const { return at_; }
    bool gameExited() const { return exited_; }

private:
    struct Event {
        std::string name;
        bool moved;
        Clock::time_point at;
    };
    void read() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return;
            const auto now = Clock::now();
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                events_.push_back({event->len > 0 ? std::string(event->name) : std::string(),
                                   (event->mask & IN_MOVED_TO) != 0, now});
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
    std::vector<Event> events_;
    std::size_t next_ = 0;
    Clock::time_point at_{};
    bool exited_ = false;
};

struct KillRun {
    bool ran = false;
    std::string failure;
    std::chrono::microseconds saveLength{0};  // the calibration run: start of the goal's save to its end
    bool levelCleared = false;
    bool firstPlayCleared = false;
};

class GoalSaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string plain = folder_.write("level_01.json", kLevel);
        level_ = folder_.file("level_01.res");
        ASSERT_EQ(shell(std::string(RESPACK_PATH) + " compress " + plain + " " + level_ + " > /dev/null 2>&1"), 0);
        script_ = folder_.write("goal.txt", goalScript());
    }

    // A save document of a run's data folder as JSON (not an object when it cannot be read).
    rapidjson::Document save(const std::string& run, const std::string& document) const {
        const std::string out = folder_.file(run + "-" + document + ".json");
        const std::string command = std::string(RESPACK_PATH) + " load " + folder_.file(run + "/Data/UserData/" + document + ".sav") +
                                    " " + out + " --device " + kDeviceCode + " > /dev/null 2>&1";
        rapidjson::Document parsed;
        if (shell(command) == 0) parsed.Parse(TempFolder::read(out).c_str());
        return parsed;
    }

    // One run: a new player's data folder, the game up to its goal's save, a kill `delay` after that save
    // began (or, with a negative delay, once both documents are in place, timing the save), a restart,
    // then the documents as the restart left them.
    KillRun killAtGoal(int index, std::chrono::microseconds delay) const {
        KillRun run;
        const std::string name = "run" + std::to_string(index);
        const std::string data = folder_.file(name);
        const std::string saves = data + "/Data/UserData";
        std::filesystem::create_directories(saves);
        std::filesystem::create_directories(data + "/Data/Data/Res/Level");
        std::filesystem::copy_file(level_, data + "/Data/Data/Res/Level/level_01.res");
        const std::string log = folder_.file(name + ".log");

        SaveFolderWatch watch(saves);
        if (!watch.ok()) return run.failure = "no watch on " + saves, run;
        const pid_t game = startGame(data, script_, 640, log);
        if (game < 0) return run.failure = "the game does not start", run;
        // The level start saves both documents, Level first; Property holds its bytes already (the play
        // day's count saved it just before), so only Level is replaced. Then nothing is saved until the
        // goal.
        bool reached = watch.waitFor("Level.sav", true, game) && watch.waitFor("", false, game);
        const Clock::time_point began = watch.at();
        if (reached && delay.count() < 0) {
            reached = watch.waitFor("Property.sav", true, game) && watch.waitFor("Level.sav", true, game);
            run.saveLength = std::chrono::duration_cast<std::chrono::microseconds>(
                std::max(watch.at(), Clock::now()) - began);
        } else if (reached) {
            std::this_thread::sleep_until(began + delay);
        }
        if (!watch.gameExited()) ::kill(game, SIGKILL);
        int status = 0;
        ::waitpid(game, &status, 0);
        if (!reached) return run.failure = "the goal's save was not seen:\n" + TempFolder::read(log), run;

        // The restart settles what the kill left before it reads the documents.
        const pid_t restart = startGame(data, "", 1, folder_.file(name + "-restart.log"));
        if (restart < 0 || ::waitpid(restart, &status, 0) != restart || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return run.failure = "the restart failed:\n" + TempFolder::read(folder_.file(name + "-restart.log")), run;
        const rapidjson::Document level = save(name, "Level");
        const rapidjson::Document property = save(name, "Property");
        if (!level.IsObject() || !property.IsObject()) return run.failure = "a document does not read back", run;
        if (level.HasMember("levels") && level["levels"].IsArray()) {
            for (const auto& record : level["levels"].GetArray())
                if (record["id"] == 1001 && record["progress"] == 100) run.levelCleared = true;
        }
        run.firstPlayCleared = property.HasMember("firstPlay") && property["firstPlay"] == 0;
        run.ran = true;
        return run;
    }

    TempFolder folder_;
    std::string level_;
    std::string script_;
};

TEST_F(GoalSaveKillTest, EveryRestartSeesBothDocumentsOfTheGoalOrNeither) {
    // One run saves the goal undisturbed: both documents hold it, and the save's length sets the window.
    const KillRun whole = killAtGoal(0, std::chrono::microseconds(-1));
    ASSERT_TRUE(whole.ran) << whole.failure;
    ASSERT_TRUE(whole.levelCleared && whole.firstPlayCleared) << "the goal saved undisturbed";
    const long window = static_cast<long>(static_cast<double>(whole.saveLength.count()) * kKillWindowInSaves);

    std::vector<KillRun> runs(kKills);
    std::atomic<int> next{1};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = next++; i < kKills; i = next++)
                runs[i] = killAtGoal(i, std::chrono::microseconds(window * (i - 1) / (kKills - 2)));
        });
    }
    for (std::thread& worker : workers) worker.join();

    int both = 0;
    int neither = 0;
    for (int i = 1; i < kKills; ++i) {
        ASSERT_TRUE(runs[i].ran) << "run " << i << ": " << runs[i].failure;
        EXPECT_EQ(runs[i].levelCleared, runs[i].firstPlayCleared)
            << "run " << i << " (kill " << window * (i - 1) / (kKills - 2) << " us after the goal's save began): "
            << (runs[i].firstPlayCleared ? "Property holds the goal, Level does not" : "Level holds the goal, Property does not");
        (runs[i].levelCleared ? both : neither) += 1;
    }
    RecordProperty("save_us", static_cast<int>(whole.saveLength.count()));
    RecordProperty("both", both);
    RecordProperty("neither", neither);
}

}  // namespace
