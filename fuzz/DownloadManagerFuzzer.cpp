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

#include "FuzzFolder.h"
#include "LoopbackServer.h"
#include "core/DownloadManager.h"
#include "engine/base/FrameQueue.h"
#include "engine/net/WebClient.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) std::abort();
}

const std::string& writable() {
    static const std::string folder = fuzzSubfolder("writable");
    return folder;
}
const std::string& outside() {
    static const std::string folder = fuzzSubfolder("outside");
    return folder;
}

std::string withFolders(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 2 < text.size() && text[i + 2] == '/' && (text[i + 1] == 'W' || text[i + 1] == 'O')) {
            out += text[i + 1] == 'W' ? writable() : outside();
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

constexpr int kStatuses[] = {200, 200, 201, 204, 206, 304, 404, 500};
constexpr const char* kOlderVersion = "older version";

// The writable folder as each input finds it: the older download and the links out.
void resetWritable() {
    std::error_code ignored;
    fs::remove_all(writable(), ignored);
    fs::create_directories(writable() + "downloads", ignored);
    writeFixture(writable() + "downloads/level.bin", kOlderVersion);
    fs::create_directory_symlink(outside(), writable() + "out", ignored);
    fs::create_symlink(outside() + "kept.txt", writable() + "kept-link", ignored);
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    writeFixture(outside() + "kept.txt", "kept");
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
    if (target == 0) path = writable() + "downloads/level.bin";
    if (target == 1) {
        const std::size_t line = rest.find('\n');
        path = withFolders(rest.substr(0, line));
        rest.erase(0, line == std::string::npos ? rest.size() : line + 1);
    }
    if (target == 2) path = writable() + "kept-link";

    // Built answers: header lines up to an empty line, then the body.
    std::string body = rest;
    if (asGiven) {
        LoopbackServer::shared().setAnswer(rest);
    } else {
        std::string headers;
        const std::size_t blank = rest.find("\n\n");
        if (blank != std::string::npos) {
            for (std::size_t start = 0; start < blank;) {
                const std::size_t end = std::min(rest.find('\n', start), blank);
                headers += rest.substr(start, end - start) + "\r\n";
                start = end + 1;
            }
            body = rest.substr(blank + 2);
        }
        LoopbackServer::shared().setAnswer("HTTP/1.1 " + std::to_string(status) + " Fuzz\r\n" + headers +
                                           "Content-Length: " + std::to_string(body.size() + (cut ? 16 : 0)) +
                                           "\r\nConnection: close\r\n\r\n" + body);
    }
    // Only a plain answer promises its body as it stands: the input's headers may change its coding.
    const bool plainAnswer = !asGiven && !cut && body.size() == rest.size();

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
    check(reports == 1);
    check(DownloadManager::liveTaskCount() == 0);
    check(!succeeded || !cut || asGiven);
    const bool twoHundreds = status >= 200 && status < 300;
    if (!asGiven) check(!succeeded || twoHundreds);

    if (target == 3) {
        if (succeeded && plainAnswer) check(received == std::vector<unsigned char>(body.begin(), body.end()));
    } else if (succeeded) {
        check(brisk::Files::shared().insideWritableRoot(path));
        check(!fs::is_symlink(path));
        if (plainAnswer) check(brisk::Files::shared().readText(path) == body);
    } else if (target == 0) {
        check(brisk::Files::shared().readText(path) == kOlderVersion);
    }

    check(entriesOf(outside()) == std::vector<std::string>{"kept.txt"});
    check(brisk::Files::shared().readText(outside() + "kept.txt") == "kept");
    check(entriesOf(fuzzFolder()) == (std::vector<std::string>{"outside", "package", "writable"}));
    return 0;
}
