// The save documents' file road: first launch, saves refused on load, and a save read back by a new
// process.
#include "data/SavingData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/SaveFileFormat.h"
#include "core/SecretCodec.h"
#include "engine/base/Log.h"
#include "engine/host/JavaVm.h"
#include "engine/platform/FileCommit.h"
#include "engine/platform/Files.h"
#include "tests/src/support/SaveDocumentsRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFolderVariable = "BUCKETBALL_SAVE_CHILD_FOLDER";

class SavingDataTest : public testsupport::SaveDocumentsRoot {
protected:
    std::string savePath(const std::string& name) { return io().savePath(name); }
    // Stores a save made on another device (or any bytes) in the place of the document's file.
    void writeForeignSave(const std::string& name, const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(SaveFileFormat::encode(document, "another-device", bytes));
        writeBytes(savePath(name), std::string(bytes.begin(), bytes.end()));
    }
    static void writeBytes(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(brisk::Files::shared().writeBytes(path, bytes.data(), bytes.size()));
    }
    static std::string readBytes(const std::string& path) { return testsupport::TempFolder::read(path); }
};

TEST_F(SavingDataTest, FirstLaunchStartsAsNewPlayerAndWritesNothingUntilSaved) {
    EXPECT_EQ(player().ball.getValue(), 10);
    EXPECT_EQ(levels().dataVersion, 1);
    EXPECT_FALSE(fs::exists(savePath("Property")));
    EXPECT_FALSE(fs::exists(savePath("Level")));
    player().saveData();
    EXPECT_TRUE(fs::exists(savePath("Property")));
    EXPECT_FALSE(fs::exists(savePath("Level")));
}

// A save of another device is not the player's to throw away: it is moved aside, never overwritten,
// and the move is logged.
TEST_F(SavingDataTest, RefusedSavesAreKeptAsideBeforeTheNewPlayerIsWritten) {
    writeForeignSave("Property", R"({"ball":77})");
    const std::string foreign = readBytes(savePath("Property"));
    brisk::LogCapture log;
    EXPECT_EQ(player().ball.getValue(), 10) << "another device's save is not taken";
    EXPECT_TRUE(log.contains("kept as"));
    const std::string aside = savePath("Property") + ".refused-1";
    EXPECT_EQ(readBytes(aside), foreign);
    player().saveData();
    EXPECT_EQ(readBytes(aside), foreign);
    EXPECT_EQ(testsupport::parseJson(readSave("Property"))["ball"].GetInt(), 10);

    // A damaged file goes aside too, under the next free name.
    reloadDocuments();
    writeBytes(savePath("Property"), "not a save at all");
    EXPECT_EQ(player().ball.getValue(), 10);
    EXPECT_EQ(readBytes(savePath("Property") + ".refused-2"), "not a save at all");
    EXPECT_EQ(readBytes(aside), foreign);
}

// A save that nests 150,000 arrays in a few hundred compressed bytes is refused like any damaged
// file, so the game still starts and the file is kept aside.
TEST_F(SavingDataTest, ADeeplyNestedSaveIsRefusedAndKeptAside) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(SecretCodec::compress("{\"ball\":" + std::string(150000, '['), bytes));
    ASSERT_LT(bytes.size(), 1000u);
    const std::string deep(bytes.begin(), bytes.end());
    writeBytes(savePath("Property"), deep);
    EXPECT_EQ(player().ball.getValue(), 10);
    EXPECT_EQ(readBytes(savePath("Property") + ".refused-1"), deep);
}

TEST_F(SavingDataTest, ARefusedSaveThatCannotBeMovedIsNotOverwritten) {
    for (int n = 1; n <= SavingData::kMaxRefusedKept; ++n)
        writeBytes(savePath("Level") + ".refused-" + std::to_string(n), "kept " + std::to_string(n));
    writeForeignSave("Level", R"({"lastPlay":4})");
    const std::string foreign = readBytes(savePath("Level"));
    brisk::LogCapture log;
    levels().lastPlay = 9;
    levels().saveData();
    EXPECT_EQ(readBytes(savePath("Level")), foreign);
    EXPECT_EQ(readBytes(savePath("Level") + ".refused-100"), "kept 100");
    EXPECT_TRUE(log.contains("not written"));
    // Once there is room again, the next save moves it aside and writes.
    fs::remove(savePath("Level") + ".refused-7");
    levels().saveData();
    EXPECT_EQ(readBytes(savePath("Level") + ".refused-7"), foreign);
    EXPECT_EQ(testsupport::parseJson(readSave("Level"))["lastPlay"].GetInt(), 9);
}

// Run by SaveThenReloadInANewProcessGivesTheSameState in a process of its own: loads both documents from
// the folder it is given and writes their state next to them.
TEST_F(SavingDataTest, DISABLED_ChildProcessLoadsTheDocuments) {
    const char* folder = std::getenv(kChildFolderVariable);
    ASSERT_NE(folder, nullptr);
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool"});
    brisk::Files::shared().setWritablePath(folder);
    reloadDocuments();
    writePool("InfoBallSkin", R"({"InfoBallSkin":[{"id":5000,"tag":"base"},{"id":5001,"ads_collection":3}]})");
    const std::string state = written(player()) + "\n" + written(levels());
    ASSERT_TRUE(brisk::Files::shared().writeText(std::string(folder) + "state.txt", state));
}

TEST_F(SavingDataTest, SaveThenReloadInANewProcessGivesTheSameState) {
    // Both processes stand for the same device: the fallback code, whether or not a JVM runs here.
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/system/SystemTool"});
    reloadDocuments();
    writeSkins(R"({"id":5000,"tag":"base"},{"id":5001,"ads_collection":3})");
    player().free_reward_day = kDay;  // refilled today, so the reload changes nothing
    player().ball.setValue(3);
    player().addItem(2, -1);
    player().watchSkinVideo(5001);
    player().watchSkinVideo(5001);
    player().watchSkinVideo(5001);
    player().openChest(7);
    player().unlockSkin(5002);
    player().firstPlay = false;
    player().saveData();
    levels().getLevelData(1003)->progress = 57;
    levels().getLevelDataSkin(2001)->fastTime.setValue(1234);
    // Records made during play meet their daily video check at the next start; these had it today.
    levels().getLevelData(1003)->lookAdsDay = kDay;
    levels().getLevelDataSkin(2001)->lookAdsDay = kDay;
    levels().manageEnteredLevel(1003);
    levels().lastPlay = 3;
    levels().saveData();
    const std::string expected = written(player()) + "\n" + written(levels());
    brisk::JavaVm::setHiddenForTesting({});

    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=SavingDataTest.DISABLED_ChildProcessLoadsTheDocuments >/dev/null 2>&1";
    const std::string environment = std::string(kChildFolderVariable) + "=" + writable_.path();
    ASSERT_EQ(std::system((environment + " " + command).c_str()), 0);
    EXPECT_EQ(readBytes(writable_.path() + "state.txt"), expected);
}

}  // namespace

// The goal's save: a commit of both documents cut off after each of its steps (as a kill there leaves
// the folder). The next start reads both documents as the goal saved them or both as before it, never
// the rewards without the cleared level.
TEST_F(SavingDataTest, DocumentsSavedTogetherLoadAllNewOrAllOldAfterACutOff) {
    const int steps = brisk::FileCommit::stepCount(2);
    for (int cut = 0; cut <= steps; ++cut) {
        SCOPED_TRACE("cut after step " + std::to_string(cut));
        player().firstPlay = true;
        player().key.setValue(0);
        levels().getLevelData(1001)->progress = 0;
        SavingData::saveTogether({&player(), &levels()});

        player().firstPlay = false;
        player().key.setValue(2);
        levels().getLevelData(1001)->progress = 100;
        brisk::FileCommit::stopNextCommitAfterSteps(cut);
        SavingData::saveTogether({&player(), &levels()});

        reloadDocuments();
        const bool cleared = levels().getLevelData(1001)->progress == 100;
        EXPECT_EQ(cleared, cut > 2) << "decided by the commit record, the third step";
        EXPECT_EQ(player().firstPlay, !cleared);
        EXPECT_EQ(player().key.getValue(), cleared ? 2 : 0);
        std::vector<std::string> names;
        ASSERT_TRUE(brisk::Files::shared().listFolder(dataRoot() + "UserData", names));
        EXPECT_EQ(names, (std::vector<std::string>{"Level.sav", "Property.sav"}));
    }
}
