// Several files replaced as one change: a commit cut off after each of its steps (the folder left as a
// kill there leaves it), then the next start's recovery, which must give all new files or all old ones.
#include "engine/platform/FileCommit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "tests/support/TempFolder.h"

namespace brisk {
namespace {

class FileCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedWritable_ = Files::shared().writablePath();
        Files::shared().setWritablePath(writable_.path());
        folder_ = writable_.path() + "saves";
        ASSERT_TRUE(Files::shared().createDirectory(folder_));
    }
    void TearDown() override { Files::shared().setWritablePath(savedWritable_); }

    static std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
    std::string read(const std::string& name) const { return Files::shared().readText(folder_ + "/" + name); }
    void write(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(Files::shared().writeText(folder_ + "/" + name, text));
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        EXPECT_TRUE(Files::shared().listFolder(folder_, names));
        return names;
    }
    // A commit of "A" and "B" (one more file when `third`), cut off after `steps` steps.
    bool commitNew(int steps, bool third = false) {
        FileCommit commit(folder_);
        commit.add("A", bytes("new A"));
        commit.add("B", bytes("new B"));
        if (third) commit.add("C", bytes("new C"));
        FileCommit::stopNextCommitAfterSteps(steps);
        return commit.commit();
    }

    testsupport::TempFolder writable_;
    std::string savedWritable_;
    std::string folder_;
};

TEST_F(FileCommitTest, ACommitCutOffAtAnyStepRecoversToAllOldOrAllNew) {
    for (const bool third : {false, true}) {
        const std::size_t files = third ? 3 : 2;
        const int steps = FileCommit::stepCount(files);
        for (int cut = 0; cut <= steps; ++cut) {
            SCOPED_TRACE("files " + std::to_string(files) + ", cut after step " + std::to_string(cut));
            write("A", "old A");
            write("B", "old B");
            ASSERT_TRUE(Files::shared().removeFile(folder_ + "/C") || !Files::shared().exists(folder_ + "/C"));
            EXPECT_EQ(commitNew(cut, third), cut == steps);

            ASSERT_TRUE(FileCommit::recover(folder_));
            // The change is decided by its record, written after every staged file.
            const bool decided = cut > static_cast<int>(files);
            EXPECT_EQ(read("A"), decided ? "new A" : "old A");
            EXPECT_EQ(read("B"), decided ? "new B" : "old B");
            EXPECT_EQ(read("C"), decided && third ? "new C" : "");
            std::vector<std::string> expected{"A", "B"};
            if (decided && third) expected.push_back("C");
            EXPECT_EQ(entries(), expected) << "no staged file or record is left";
        }
    }
}

// A file that holds its new bytes already is left as it is, and a commit left with one file to change
// is a plain replace of it (one step); with none it writes nothing.
TEST_F(FileCommitTest, AFileThatHoldsItsNewBytesIsLeftOutOfTheCommit) {
    write("A", "new A");
    write("B", "old B");
    struct stat before {};
    ASSERT_EQ(::stat((folder_ + "/A").c_str(), &before), 0);
    ASSERT_TRUE(commitNew(FileCommit::stepCount(1)));
    EXPECT_EQ(read("A"), "new A");
    EXPECT_EQ(read("B"), "new B");
    EXPECT_EQ(entries(), (std::vector<std::string>{"A", "B"}));
    struct stat after {};
    ASSERT_EQ(::stat((folder_ + "/A").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    ASSERT_EQ(::stat((folder_ + "/B").c_str(), &before), 0);
    ASSERT_TRUE(commitNew(0)) << "nothing to change: no step is taken";
    ASSERT_EQ(::stat((folder_ + "/B").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(FileCommitTest, AStagedFileCutOffInItsWriteIsRolledBack) {
    write("A", "old A");
    write("A.next", "new");  // a kill in the middle of staging: no record
    ASSERT_TRUE(FileCommit::recover(folder_));
    EXPECT_EQ(read("A"), "old A");
    EXPECT_EQ(entries(), std::vector<std::string>{"A"});
}

TEST_F(FileCommitTest, ACommitFirstFinishesTheOneLeftUnfinished) {
    write("A", "old A");
    write("B", "old B");
    // Cut off after its record and the first rename.
    EXPECT_FALSE(commitNew(FileCommit::stepCount(2) - 2));
    EXPECT_EQ(read("A"), "new A");
    EXPECT_EQ(read("B"), "old B");

    FileCommit single(folder_);
    single.add("A", bytes("newer A"));
    ASSERT_TRUE(single.commit());
    EXPECT_EQ(read("A"), "newer A") << "the later write wins";
    EXPECT_EQ(read("B"), "new B") << "the unfinished commit was completed first";
    EXPECT_EQ(entries(), (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(FileCommit::recover(folder_));
    EXPECT_EQ(read("A"), "newer A") << "nothing older is put back at the next start";
}

TEST_F(FileCommitTest, ACommitThatCannotStageAFileLeavesTheOldFiles) {
    write("A", "old A");
    write("B", "old B");
    ASSERT_TRUE(Files::shared().createDirectory(folder_ + "/B.next"));  // the second file cannot be staged
    EXPECT_FALSE(commitNew(-1));
    EXPECT_EQ(read("A"), "old A");
    EXPECT_EQ(read("B"), "old B");
    EXPECT_EQ(entries(), (std::vector<std::string>{"A", "B", "B.next"})) << "the staged A is gone, no record";
}

TEST_F(FileCommitTest, ARenameThatFailsLeavesTheDecidedCommitForTheNextStart) {
    write("A", "old A");
    // B is a folder with a file in it: the staged B cannot be renamed over it.
    ASSERT_TRUE(Files::shared().createDirectory(folder_ + "/B"));
    write("B/inside", "x");
    LogCapture log;
    EXPECT_FALSE(commitNew(-1));
    EXPECT_TRUE(log.contains("cannot put " + folder_ + "/B.next in place (Is a directory)"));
    EXPECT_EQ(read("A"), "new A");
    EXPECT_EQ(entries(), (std::vector<std::string>{"A", "B", "B.next", FileCommit::kRecordName}));

    ASSERT_TRUE(Files::shared().removeDirectory(folder_ + "/B"));
    ASSERT_TRUE(FileCommit::recover(folder_));
    EXPECT_EQ(read("A"), "new A");
    EXPECT_EQ(read("B"), "new B");
    EXPECT_EQ(entries(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace brisk
