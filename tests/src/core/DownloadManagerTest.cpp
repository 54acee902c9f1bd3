/*
 * Runs real downloads against an HTTP server on the loopback address and checks the callbacks, the
 * bytes delivered and the number of live tasks. The server answers on its own thread, while the
 * test thread plays the frame thread: results arrive as work in the shared frame queue, so a test
 * must keep running frames until its callback has fired. The client and the queue are shared by
 * the whole process, which is why the fixture drains them after each test.
 */
#include "core/DownloadManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FrameQueue.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Files.h"
#include "tests/support/TempFolder.h"

namespace {

using brisk::FrameQueue;

// A loopback server for one test.
class DownloadServer {
public:
    DownloadServer() {
        // The length is given explicitly because the content has a zero byte in it: 3 binary bytes
        // and 10 letters make 13. Without it the string would stop after the first byte.
        server_.Get("/level.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\x01\x00\x02level data", 13), "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Closes each connection after one request, so no idle connection is left open when the
        // server is stopped.
        server_.set_keep_alive_max_count(1);
        // Binding happens here and not on the thread, so the port is known before url() can be
        // called. The constructor then waits until the server is running, so the first request
        // cannot come too early.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DownloadServer() {
        // The thread sits in listen_after_bind until the server is stopped, so joining first would
        // block forever.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class DownloadManagerTest : public ::testing::Test {
protected:
    // Makes the test's own thread the frame thread, since it is the one that calls runPending.
    void SetUp() override { FrameQueue::shared().setFrameThread(std::this_thread::get_id()); }
    void TearDown() override {
        // The client is shut down first and the queue run afterwards, so work queued up to that
        // point is finished here while the server and the folder still exist.
        brisk::WebClient::shared().shutdown();
        FrameQueue::shared().runPending();
    }

    // Runs frames until `done` holds (or 20 s pass).
    static void runFramesUntil(const std::function<bool()>& done) {
        // The limit keeps a callback that never comes from hanging the run; the test then fails on
        // its own expectations.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            FrameQueue::shared().runPending();
        }
    }

    DownloadManager& manager() { return *DownloadManager::getInstance(); }

    DownloadServer server_;
    testsupport::TempFolder folder_;
};

TEST_F(DownloadManagerTest, FileDownloadWritesTheFileReportsSuccessAndReleasesItsTask) {
    int successes = 0;
    int errors = 0;
    const std::string path = folder_.file("level.bin");
    manager().downloadFile(server_.url("/level.bin"), path, [&] { ++successes; }, [&] { ++errors; });
    // No frame has run since the call, so the task is still counted.
    EXPECT_EQ(DownloadManager::liveTaskCount(), 1u);
    runFramesUntil([&] { return successes + errors > 0; });
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(testsupport::TempFolder::read(path), std::string("\x01\x00\x02level data", 13));
    EXPECT_EQ(DownloadManager::liveTaskCount(), 0u);
}

TEST_F(DownloadManagerTest, FailedFileDownloadsReportErrorsAndKeepThePreviousFile) {
    const std::string kept = folder_.write("kept.bin", "old contents");
    const struct {
        const char* label;
        std::string url;
        std::string path;
    } cases[] = {
        {"not found", server_.url("/missing"), kept},
        {"refused", "http://127.0.0.1:1/level.bin", kept},
        {"folder missing", server_.url("/level.bin"), folder_.file("no/such/folder/level.bin")},
        {"bad scheme", "ftp://127.0.0.1/level.bin", kept},
    };
    // Each failure must give exactly one error and no success. Three of the cases aim at the
    // existing file, so its old contents also show that a failed download does not empty or
    // replace its target.
    for (const auto& c : cases) {
        int successes = 0;
        int errors = 0;
        manager().downloadFile(c.url, c.path, [&] { ++successes; }, [&] { ++errors; });
        runFramesUntil([&] { return successes + errors > 0; });
        EXPECT_EQ(errors, 1) << c.label;
        EXPECT_EQ(successes, 0) << c.label;
        EXPECT_EQ(testsupport::TempFolder::read(kept), "old contents") << c.label;
        EXPECT_EQ(DownloadManager::liveTaskCount(), 0u) << c.label;
    }
}

// A full path outside the folders the game writes into is refused before anything is fetched.
TEST_F(DownloadManagerTest, ADownloadOutsideTheWritableFolderIsRefused) {
    testsupport::TempFolder outside;
    // Takes the second folder out of the places that may be written to; only the fixture's own
    // folder is meant to remain.
    brisk::Files::shared().removeOutputRoot(outside.path());
    // The second path begins inside the writable folder and climbs out through "../", so comparing
    // only the beginning of the path would let it pass.
    for (const std::string& path : {outside.file("level.bin"), folder_.file("../") + outside.path().substr(5) + "level.bin"}) {
        int successes = 0;
        int errors = 0;
        manager().downloadFile(server_.url("/level.bin"), path, [&] { ++successes; }, [&] { ++errors; });
        // Checked without running a frame: the refusal calls the error callback before
        // downloadFile returns.
        EXPECT_EQ(errors, 1) << path;
        EXPECT_EQ(successes, 0) << path;
        EXPECT_EQ(DownloadManager::liveTaskCount(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(outside.file("level.bin")));
}

TEST_F(DownloadManagerTest, BufferDownloadHandsOverTheBytes) {
    std::vector<unsigned char> received;
    bool called = false;
    int errors = 0;
    manager().downloadBuffer(server_.url("/level.bin"), [&](std::vector<unsigned char>& bytes) {
        // Copies the bytes, because the test looks at them after the callback has ended.
        received = bytes;
        called = true;
    }, [&] { ++errors; });
    runFramesUntil([&] { return called || errors > 0; });
    ASSERT_TRUE(called);
    EXPECT_EQ(std::string(received.begin(), received.end()), std::string("\x01\x00\x02level data", 13));

    bool failed = false;
    // The data callback would set the flag back to false, so the flag still being true below
    // proves that it did not run.
    manager().downloadBuffer(server_.url("/missing"), [&](std::vector<unsigned char>&) { called = false; },
                             [&] { failed = true; });
    runFramesUntil([&] { return failed; });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(called);  // the data callback did not run for the 404
    EXPECT_EQ(DownloadManager::liveTaskCount(), 0u);
}

TEST_F(DownloadManagerTest, EmptyCallbacksAreSkipped) {
    const std::string path = folder_.file("quiet.bin");
    manager().downloadFile(server_.url("/level.bin"), path, {}, {});
    manager().downloadFile(server_.url("/missing"), folder_.file("never.bin"), {}, {});
    manager().downloadBuffer(server_.url("/level.bin"), {}, {});
    manager().downloadBuffer(server_.url("/missing"), {}, {});
    // With no callbacks to wait for, the task count is the only sign that all four downloads have
    // ended.
    runFramesUntil([] { return DownloadManager::liveTaskCount() == 0; });
    EXPECT_EQ(DownloadManager::liveTaskCount(), 0u);
    // A missing success callback does not stop the file from being written.
    EXPECT_EQ(testsupport::TempFolder::read(path).size(), 13u);
}

}  // namespace
