// A save that is cut off by the process being killed leaves either the old or the new save on disk,
// never a damaged one: a helper process saves again and again and is killed with SIGKILL at random
// points, a few hundred times.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/GameIOTools.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

constexpr int kKills = 300;
// Kills land anywhere within this many save cycles after the helper starts.
constexpr double kKillWindowInCycles = 2.5;
constexpr int kPaddingNumbers = 6000;  // makes one save a few tens of KiB

using SaveCrashTest = testsupport::GameDataRoot;

// The document of save number `sequence`; its padding depends on the number, so a save mixed from two
// writes would not check out.
rapidjson::Document saveNumber(int sequence) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& a = doc.GetAllocator();
    doc.AddMember("sequence", sequence, a);
    rapidjson::Value padding(rapidjson::kArrayType);
    for (int i = 0; i < kPaddingNumbers; ++i) padding.PushBack((sequence * 7919 + i * 104729) % 1000003, a);
    doc.AddMember("padding", padding, a);
    return doc;
}

bool checksOut(const rapidjson::Document& doc, int sequence) {
    if (!doc["padding"].IsArray() || doc["padding"].Size() != kPaddingNumbers) return false;
    for (int i = 0; i < kPaddingNumbers; ++i)
        if (doc["padding"][i].GetInt() != (sequence * 7919 + i * 104729) % 1000003) return false;
    return true;
}

// The helper: saves numbers from `first` on, reporting each completed save through the pipe.
[[noreturn]] void saveForever(int first, int reportFd) {
    for (int sequence = first;; ++sequence) {
        auto doc = saveNumber(sequence);
        if (!GameIOTools::getInstance()->writeSavingData("Level", doc)) _exit(3);
        if (::write(reportFd, &sequence, sizeof sequence) != sizeof sequence) _exit(4);
    }
}

TEST_F(SaveCrashTest, KilledSavesLeaveTheOldOrTheNewSave) {
    // One save cycle, timed here, sets the window of the kills (sanitizer builds are much slower).
    const auto started = std::chrono::steady_clock::now();
    auto initial = saveNumber(0);
    ASSERT_TRUE(io().writeSavingData("Level", initial));
    const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    int lastCompleted = 0;
    std::mt19937 random(20261226u);
    std::uniform_int_distribution<long> delay(0, static_cast<long>(cycle.count() * kKillWindowInCycles));
    int sawOld = 0;
    int sawNew = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t helper = ::fork();
        ASSERT_GE(helper, 0);
        if (helper == 0) {
            ::close(fds[0]);
            saveForever(lastCompleted + 1, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(helper, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(helper, &status, 0), helper);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper stopped by itself, status " << status;

        int reported = 0;
        while (::read(fds[0], &reported, sizeof reported) == sizeof reported) lastCompleted = reported;
        ::close(fds[0]);

        rapidjson::Document back;
        ASSERT_TRUE(io().readSavingData("Level", back)) << "kill " << kill << ": the save does not read back";
        const int found = back["sequence"].GetInt();
        // The last save reported complete, or the one after it, whose rename came just before the kill.
        ASSERT_TRUE(found == lastCompleted || found == lastCompleted + 1)
            << "kill " << kill << ": found save " << found << ", last completed " << lastCompleted;
        ASSERT_TRUE(checksOut(back, found)) << "kill " << kill;
        (found == lastCompleted ? sawOld : sawNew) += 1;
        lastCompleted = found;
    }
    // The kills must have landed both between and inside saves for the test to mean something: a kill
    // inside a write leaves that write's temporary file behind.
    EXPECT_GT(lastCompleted, kKills / 10);
    std::vector<std::string> names;
    ASSERT_TRUE(brisk::Files::shared().listFolder(dataRoot() + "UserData", names));
    EXPECT_GT(names.size(), 1u + kKills / 20) << "too few kills landed inside a write";
    RecordProperty("inside", static_cast<int>(names.size() - 1));

    // The next start clears what the cut-off saves left and still reads the last save.
    remakeFileLayer();
    ASSERT_TRUE(brisk::Files::shared().listFolder(dataRoot() + "UserData", names));
    EXPECT_EQ(names, std::vector<std::string>{"Level.sav"});
    rapidjson::Document back;
    ASSERT_TRUE(io().readSavingData("Level", back));
    EXPECT_EQ(back["sequence"].GetInt(), lastCompleted);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
}

}  // namespace
