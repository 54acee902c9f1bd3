#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "tests/support/TempFolder.h"

namespace brisk {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Files::shared().searchPaths();
        savedWritable_ = Files::shared().writablePath();
        Files::shared().setSearchPaths({first_.path(), second_.path()});
        Files::shared().setWritablePath(writable_.path());
    }
    void TearDown() override {
        Files::shared().setSearchPaths(saved_);
        Files::shared().setWritablePath(savedWritable_);
    }
    Files& files() { return Files::shared(); }

    testsupport::TempFolder first_, second_, writable_, outside_;
    std::vector<std::string> saved_;
    std::string savedWritable_;
};

TEST_F(FilesTest, RelativeNamesResolveThroughSearchPathsInOrder) {
    second_.write("a/only-second.txt", "2");
    first_.write("a/both.txt", "1");
    second_.write("a/both.txt", "2");
    EXPECT_EQ(files().fullPathFor("a/both.txt"), first_.file("a/both.txt"));
    EXPECT_EQ(files().readText("a/only-second.txt"), "2");
    EXPECT_EQ(files().fullPathFor("a/missing.txt"), "");
    EXPECT_EQ(files().readText("a/missing.txt"), "");
    files().addSearchPath(second_.path(), /*front=*/true);  // already present: order unchanged
    EXPECT_EQ(files().readText("a/both.txt"), "1");
}

TEST_F(FilesTest, AbsolutePathsGoToTheFileSystem) {
    std::string path = outside_.write("x.bin", std::string("\0\1\2", 3));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(files().readBytes(path, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_TRUE(files().exists(path));
    EXPECT_FALSE(files().exists(outside_.path()));  // a folder is not a file
    EXPECT_TRUE(files().directoryExists(outside_.path()));
}

// Roots given relative to the working folder (a runner started with "--assets build/package") are
// anchored when set: the full paths made from them read, instead of being looked up as names again.
TEST_F(FilesTest, RelativeRootsAreTakenFromTheWorkingFolder) {
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(outside_.path());
    first_.write("pic.txt", "p");
    writable_.write("save.txt", "old");
    const auto relativeTo = [](const testsupport::TempFolder& folder) {
        return "../" + std::filesystem::path(folder.path()).parent_path().filename().string();
    };
    files().setSearchPaths({relativeTo(first_)});
    files().setWritablePath(relativeTo(writable_));
    const std::string full = files().fullPathFor("pic.txt");
    EXPECT_EQ(full, first_.file("pic.txt"));
    EXPECT_EQ(files().readText(full), "p");
    EXPECT_EQ(files().writablePath(), writable_.path());
    EXPECT_TRUE(files().insideWritableRoot(files().writablePath() + "save.txt"));
    EXPECT_EQ(Files::anchored(""), "");
    EXPECT_EQ(Files::anchored("/abs/x"), "/abs/x");
    std::filesystem::current_path(before);
}

TEST_F(FilesTest, NamesThatClimbOutOfTheirRootAreRefused) {
    outside_.write("secret.txt", "no");
    struct Case { const char* name; bool inside; } cases[] = {
        {"a/b/../c.txt", true}, {"./a.txt", true}, {"../secret.txt", false},
        {"a/../../secret.txt", false}, {"a/./../..", false}, {"..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Files::staysInsideRoot(c.name), c.inside) << c.name;
    // From the first search path, the outside folder is a sibling: reachable only by climbing out.
    std::string sneaky = "../" + outside_.path().substr(outside_.path().rfind('/', outside_.path().size() - 2) + 1) + "secret.txt";
    LogCapture log;
    EXPECT_EQ(files().fullPathFor(sneaky), "");
    EXPECT_TRUE(log.contains("refused"));
}

// Writes go only inside the writable folder (and the output folders code adds): an absolute path
// that climbs out, a sibling folder or a relative name is refused and nothing is written.
TEST_F(FilesTest, WritesOutsideTheWritableFolderAreRefused) {
    const std::string sibling = writable_.path() + "../" + std::string("bucketball-not-mine.txt");
    files().removeOutputRoot(outside_.path());  // a folder the process does not write into
    ASSERT_TRUE(files().createDirectory(writable_.file("a")));
    struct Case {
        std::string path;
        bool written;
    } cases[] = {
        {writable_.file("kept.txt"), true},
        {writable_.file("a/../kept2.txt"), true},
        {writable_.file("../") + outside_.path().substr(5) + "x.txt", false},  // climbs to the outside folder
        {sibling, false},
        {outside_.file("x.txt"), false},
        {writable_.path(), false},  // the folder itself is no file
        // Folded, the name lies in the writable folder; the system stops reading it at the zero byte.
        {outside_.file("cut") + std::string(1, '\0') + "/../../" + std::filesystem::path(writable_.file("z")).parent_path().filename().string() + "/z", false},
        {"relative.txt", false},
        {"", false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(files().writeText(c.path, "data"), c.written) << c.path;
        if (!c.written) {
            EXPECT_TRUE(log.contains("refused")) << c.path;
        }
    }
    EXPECT_FALSE(files().exists(outside_.file("x.txt")));
    EXPECT_FALSE(files().exists(outside_.file("cut")));
    EXPECT_FALSE(files().exists(sibling));
    files().addOutputRoot(outside_.path());
    EXPECT_TRUE(files().writeText(outside_.file("x.txt"), "data")) << "an output folder takes writes";
}

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaries) {
    std::string path = writable_.file("save.dat");
    ASSERT_TRUE(files().writeText(path, "old"));
    ASSERT_TRUE(files().writeText(path, "new"));
    EXPECT_EQ(testsupport::TempFolder::read(path), "new");
    std::vector<std::string> names;
    ASSERT_TRUE(files().listFolder(writable_.path(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"save.dat"}));
}

// A write of the bytes the file holds leaves the file itself in place (no new file renamed over it, so
// the same inode and modification time); a link in the file's place is never taken for the file.
TEST_F(FilesTest, AWriteOfTheBytesTheFileHoldsLeavesTheFileAsItIs) {
    const std::string path = writable_.file("settings.plist");
    ASSERT_TRUE(files().writeText(path, "same"));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(files().writeText(path, "same"));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // The next different write lands, as do bytes that only begin like the file's.
    for (const std::string text : {"sam", "same!", "diff"}) {
        ASSERT_TRUE(files().writeText(path, text));
        EXPECT_EQ(testsupport::TempFolder::read(path), text);
    }

    // A link to a file holding the same bytes is replaced by a file of its own.
    const std::string target = writable_.file("target");
    ASSERT_TRUE(files().writeText(target, "linked"));
    const std::string link = writable_.file("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(files().writeText(link, "linked"));
    struct stat linkInfo {};
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISREG(linkInfo.st_mode));
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFile) {
    std::string path = writable_.file("save.dat");
    ASSERT_TRUE(files().writeText(path, "old"));
    EXPECT_FALSE(files().writeText(writable_.file("no/such/folder/x"), "y"));
    EXPECT_EQ(files().readText(path), "old");
}

TEST_F(FilesTest, DirectoriesAreMadeListedAndRemoved) {
    std::string deep = writable_.file("a/b/c");
    ASSERT_TRUE(files().createDirectory(deep));
    EXPECT_TRUE(files().directoryExists(deep));
    ASSERT_TRUE(files().writeText(deep + "/f.txt", "x"));
    std::vector<std::string> names;
    ASSERT_TRUE(files().listFolder(writable_.file("a/b"), names));
    EXPECT_EQ(names, (std::vector<std::string>{"c"}));
    EXPECT_TRUE(files().removeDirectory(writable_.file("a")));
    EXPECT_FALSE(files().directoryExists(writable_.file("a")));
    EXPECT_FALSE(files().listFolder(writable_.file("a"), names));
}

}  // namespace
}  // namespace brisk
