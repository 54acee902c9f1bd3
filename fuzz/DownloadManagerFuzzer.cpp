// Feeds arbitrary answers to the downloads through a real loopback server, and arbitrary file names to
// keep them in. The first byte picks where the download goes (a file of the writable folder that holds
// an older version, a file named by the input's first line, a link in the writable folder that leads
// out of it, or memory) and how the answer is made: sent as the input gives it (status line, headers
// and body), or built from a status, the input's header lines and its body, optionally cut off before
// the body it announced.
//
// Every download reports exactly once and lets its task go; a success writes exactly the answer's body
// into the file, inside the writable folder; a failure leaves the older file whole; nothing is ever
// written outside the writable folder (beside it lies a folder that links inside it lead to).
// "$W/" and "$O/" in a file name stand for the writable folder and that outside folder.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "FuzzOutsideFolder.h"
#include "LoopbackServer.h"
#include "core/DownloadManager.h"
#include "engine/base/FrameQueue.h"
#include "engine/net/WebClient.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStatuses[] = {200, 200, 201, 204, 206, 304, 404, 500};
constexpr const char* kOlderVersion = "older version";

// The writable folder as each input finds it: the older download and the links out.
void resetWritable() {
    std::error_code ignored;
    fs::remove_all(fuzzWritableFolder(), ignored);
    fs::create_directories(fuzzWritableFolder() + "downloads", ignored);
    writeFixture(fuzzWritableFolder() + "downloads/level.bin", kOlderVersion);
    fs::create_directory_symlink(fuzzOutsideFolder(), fuzzWritableFolder() + "out", ignored);
    fs::create_symlink(fuzzOutsideFolder() + "kept.txt", fuzzWritableFolder() + "kept-link", ignored);
}

// Runs frames until the download has reported; one that never does is a finding (a hang).
void runFramesUntilReported(const int& reports) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reports == 0) {
        if (std::chrono::steady_clock::now() > end) std::abort();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        brisk::FrameQueue::shared().runPending();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    writeFixture(fuzzOutsideFolder() + "kept.txt", "kept");
    LoopbackServer::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    resetWritable();
    const int target = data[0] & 3;
    const bool asGiven = (data[0] & 4) != 0;
    const int status = kStatuses[(data[0] >> 3) & 7];
    const bool cut = (data[0] & 0x40) != 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string path;
    if (target == 0) path = fuzzWritableFolder() + "downloads/level.bin";
    if (target == 1) {
        const std::size_t line = rest.find('\n');
        path = withFuzzFolders(rest.substr(0, line));
        rest.erase(0, line == std::string::npos ? rest.size() : line + 1);
    }
    if (target == 2) path = fuzzWritableFolder() + "kept-link";

    // Built answers: header lines up to an empty line, then the body.
    std::string body = rest;
    if (asGiven) {
        LoopbackServer::shared().setAnswer(rest);
    } else {
        std::string headers;
        const std::size_t blank = rest.find("\n\n");
        if (blank != std::string::npos) {
            // A line that is empty or starts with a carriage return would close the headers where it
            // stands, putting the built Content-Length in the body; such lines are left out.
            for (std::size_t start = 0; start < blank;) {
                const std::size_t end = std::min(rest.find('\n', start), blank);
                if (end > start && rest[start] != '\r') headers += rest.substr(start, end - start) + "\r\n";
                start = end + 1;
            }
            body = rest.substr(blank + 2);
        }
        LoopbackServer::shared().setAnswer("HTTP/1.1 " + std::to_string(status) + " Fuzz\r\n" + headers +
                                           "Content-Length: " + std::to_string(body.size() + (cut ? 16 : 0)) +
                                           "\r\nConnection: close\r\n\r\n" + body);
    }
    // Only a plain answer promises its body as it stands: the input's headers may change its coding.
    // A 204 or 304 answer has no body whatever it announces, so it cannot be cut off either.
    const bool bodyless = status == 204 || status == 304;
    if (bodyless) body.clear();
    const bool cutOff = cut && !bodyless;
    const bool plainAnswer = !asGiven && !cut && rest.find("\n\n") == std::string::npos;

    int reports = 0;
    bool succeeded = false;
    std::vector<unsigned char> received;
    DownloadManager* downloads = DownloadManager::getInstance();
    const std::string url = LoopbackServer::shared().url("/download");
    if (target == 3) {
        downloads->downloadBuffer(
            url,
            [&](std::vector<unsigned char>& bytes) {
                ++reports;
                succeeded = true;
                received = bytes;
            },
            [&] { ++reports; });
    } else {
        downloads->downloadFile(
            url, path,
            [&] {
                ++reports;
                succeeded = true;
            },
            [&] { ++reports; });
    }
    runFramesUntilReported(reports);
    brisk::FrameQueue::shared().runPending();
    FUZZ_CHECK(reports == 1);
    FUZZ_CHECK(DownloadManager::liveTaskCount() == 0);
    FUZZ_CHECK(!succeeded || !cutOff || asGiven);
    const bool twoHundreds = status >= 200 && status < 300;
    if (!asGiven) FUZZ_CHECK(!succeeded || twoHundreds);

    if (target == 3) {
        if (succeeded && plainAnswer) FUZZ_CHECK(received == std::vector<unsigned char>(body.begin(), body.end()));
    } else if (succeeded) {
        FUZZ_CHECK(brisk::Files::shared().insideWritableRoot(path));
        FUZZ_CHECK(!fs::is_symlink(path));
        if (plainAnswer) FUZZ_CHECK(brisk::Files::shared().readText(path) == body);
    } else if (target == 0) {
        FUZZ_CHECK(brisk::Files::shared().readText(path) == kOlderVersion);
    }

    FUZZ_CHECK(fuzzFolderEntries(fuzzOutsideFolder()) == std::vector<std::string>{"kept.txt"});
    FUZZ_CHECK(brisk::Files::shared().readText(fuzzOutsideFolder() + "kept.txt") == "kept");
    FUZZ_CHECK(fuzzFolderEntries(fuzzFolder()) == (std::vector<std::string>{"outside", "package", "writable"}));
    return 0;
}
