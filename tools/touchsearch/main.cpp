// touchsearch: writes the touch script that wins a level, for the replay tests and the golden run.
//
//   touchsearch LEVEL.json...
//
// Plays each level (its JSON source, put into a fresh data root in front of the generated package) on
// the gameplay view alone and searches its touches shot by shot: at each catch it tries touches from
// 10 frames after the catch on, in steps of 4 frames (a bucket that turns while touched gets touches
// held 1 to 240 frames instead), and keeps the first that reaches a bucket further on without a death;
// when no touch gets on from a catch, it goes back and tries the next touch of the catch before (a
// random bucket's shot depends on everything before it). A won level's script goes beside its source
// (LEVEL.touch); a level that cannot be won within the trial budget loses its script. Exits 1 when a
// level was not won.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/support/GamePlayPlayer.h"
#include "world/BucketViewRotate.h"

namespace {

namespace fs = std::filesystem;

const brisk::Vec2 kTouchPoint{360.0f, 640.0f};

// One touch of a script: down at a frame, up `hold` frames later (1 for a tap).
struct Touch {
    long down = 0;
    long hold = 1;
};

std::string scriptText(const std::vector<Touch>& touches) {
    std::ostringstream text;
    text << "# One touch per shot (held while a turning bucket turns); frames at 60 per second from the level's start.\n";
    for (const Touch& touch : touches) {
        text << touch.down << " down 0 " << kTouchPoint.x << " " << kTouchPoint.y << "\n";
        text << touch.down + touch.hold << " up 0 " << kTouchPoint.x << " " << kTouchPoint.y << "\n";
    }
    return text.str();
}

class ScriptSearch {
public:
    ScriptSearch(std::string name, std::string json) : name_(std::move(name)), json_(std::move(json)) {}

    // Extends `touches` (which bring the ball to `progress`) up to the goal; false when no script was found
    // within the trial budget.
    bool extend(std::vector<Touch>& touches, int progress) {
        long heldSince = 0;
        bool turning = false;
        {
            testsupport::GamePlayPlayer player;
            if (!open(player, touches)) return false;
            const long from = touches.empty() ? 0 : touches.back().down + touches.back().hold + 1;
            player.run(from);
            while (player.frame() < from + 600 && !(player.ball() && player.ball()->isHeld() && player.ball()->getMouseJoint())) {
                player.run(1);
            }
            heldSince = player.frame();
            turning = player.ball() && dynamic_cast<BucketViewRotate*>(player.ball()->getCurrentBucket()) != nullptr;
        }
        std::vector<Touch> candidates;
        if (turning) {
            for (long hold = 1; hold <= 240; hold += 1) candidates.push_back({heldSince + 10, hold});
        } else {
            for (long wait = 10; wait <= 400; wait += 4) candidates.push_back({heldSince + wait, 1});
        }
        for (const Touch& candidate : candidates) {
            if (trials_ >= kTrialBudget) return false;
            ++trials_;
            std::vector<Touch> trial = touches;
            trial.push_back(candidate);
            testsupport::GamePlayPlayer player;
            if (!open(player, trial)) return false;
            const long last = candidate.down + candidate.hold;
            const long limit = last + 400;
            int best = progress;
            while (player.frame() < limit && player.deaths == 0 && !player.goalReached()) {
                player.run(1);
                for (int p : player.progress) best = std::max(best, p);
                if (player.frame() > last && best > progress && player.ball() && player.ball()->isHeld()) break;
            }
            if (player.deaths != 0 || best <= progress) continue;
            if (player.goalReached()) {
                touches = trial;
                return true;
            }
            if (extend(trial, best)) {
                touches = trial;
                return true;
            }
        }
        return false;
    }
    long trials() const { return trials_; }

private:
    static constexpr long kTrialBudget = 4000;

    bool open(testsupport::GamePlayPlayer& player, const std::vector<Touch>& touches) const {
        std::string error;
        return player.writeLevel(name_, json_) && player.open(name_) && player.setScript(scriptText(touches), error);
    }

    std::string name_;
    std::string json_;
    long trials_ = 0;
};

bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LEVEL.json...\n", argv[0]);
        return 2;
    }
    bool allWon = true;
    for (int i = 1; i < argc; ++i) {
        const fs::path source = argv[i];
        std::string json;
        if (!readFile(source, json)) {
            std::fprintf(stderr, "%s: cannot read\n", source.c_str());
            allWon = false;
            continue;
        }
        std::vector<Touch> touches;
        ScriptSearch search(source.stem().string(), json);
        const bool won = search.extend(touches, 0);
        std::printf("%s: %s after %zu touches (%ld trials)\n", source.stem().c_str(), won ? "won" : "NOT WON", touches.size(),
                    search.trials());
        fs::path script = source;
        script.replace_extension(".touch");
        if (won) {
            std::ofstream out(script);
            out << scriptText(touches);
        } else {
            std::error_code ignored;
            fs::remove(script, ignored);
            allWon = false;
        }
    }
    return allWon ? 0 : 1;
}
