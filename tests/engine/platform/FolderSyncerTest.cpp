// The folder syncs that writes leave to the background: what waits, what a flush does, and a forked
// child, which has none of its parent's threads.
#include "engine/platform/FolderSyncer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Files.h"
#include "tests/support/TempFolder.h"

namespace brisk {
namespace {

class FolderSyncerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Files::shared().createDirectory(folder_.file("one")));
        ASSERT_TRUE(Files::shared().createDirectory(folder_.file("two")));
    }
    void TearDown() override {
        syncer().holdForTests(false);
        syncer().flush();
    }
    static FolderSyncer& syncer() { return FolderSyncer::shared(); }
    void write(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(Files::shared().writeText(folder_.file(name), text));
    }

    testsupport::TempFolder folder_;
};

TEST_F(FolderSyncerTest, AWriteLeavesOneSyncOfItsFolderThatAFlushMakes) {
    syncer().holdForTests(true);
    write("one/a", "1");
    EXPECT_EQ(syncer().waiting(), 1u);
    write("one/b", "1");
    write("one/a", "2");
    EXPECT_EQ(syncer().waiting(), 1u) << "a folder waits once for all its renames";
    write("two/a", "1");
    EXPECT_EQ(syncer().waiting(), 2u);
    write("two/a", "1");
    EXPECT_EQ(syncer().waiting(), 2u) << "a write of the same bytes leaves nothing to sync";
    syncer().flush();
    EXPECT_EQ(syncer().waiting(), 0u);
    EXPECT_EQ(Files::shared().readText(folder_.file("one/a")), "2");
}

TEST_F(FolderSyncerTest, AFlushWaitsForTheSyncsOfWritesOnOtherThreads) {
    std::vector<std::thread> writers;
    for (const char* name : {"one/", "two/"}) {
        writers.emplace_back([this, name] {
            for (int i = 0; i < 50; ++i) write(name + std::to_string(i % 5), std::to_string(i));
        });
    }
    for (int i = 0; i < 20; ++i) syncer().flush();
    for (std::thread& writer : writers) writer.join();
    syncer().flush();
    EXPECT_EQ(syncer().waiting(), 0u);
}

// The child's syncs run on a thread of its own, while the parent's wait stays the parent's. A suite of
// its own: the thread sanitizer's runs leave it out, as it stops a child of a process with threads that
// starts a thread.
using FolderSyncerForkTest = FolderSyncerTest;

TEST_F(FolderSyncerForkTest, AForkedChildSyncsInTheBackgroundAndLeavesTheParentsSyncs) {
    write("two/started", "1");  // the parent's thread runs
    syncer().flush();
    syncer().holdForTests(true);
    write("one/a", "parent");
    ASSERT_EQ(syncer().waiting(), 1u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);  // a child that waits forever fails instead of stopping the suite
        if (syncer().waiting() != 0) ::_exit(2);
        if (!Files::shared().writeText(folder_.file("two/b"), "child")) ::_exit(3);
        while (syncer().waiting() != 0) std::this_thread::yield();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(syncer().waiting(), 1u);
    syncer().flush();
    EXPECT_EQ(syncer().waiting(), 0u);
}

}  // namespace
}  // namespace brisk
