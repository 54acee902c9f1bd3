/*
 * Runs the Java host for the tests and gives them ways to observe it. The first call of
 * startTestHost creates a data folder, writes the settings and starts the JVM; later calls hand
 * out the same record. The host appends its calls to a log file, which readCallLog parses afresh
 * on each request and callsOf narrows down. Since the host works on several threads and queues
 * work for the frame thread, tests wait with runFramesUntil, which keeps running that queue.
 */
#include "HostTestSupport.h"

#include "engine/base/FrameQueue.h"
#include "engine/host/JavaHost.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace brisk::hosttest {
namespace {

// Writes without any whitespace, so tests can compare arguments with plain text such as [1,2].
std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

TestHost makeHost() {
    namespace fs = std::filesystem;
    TestHost host;
    // The process id keeps test processes that run side by side apart. Ids are reused, so a folder
    // left by an earlier process is emptied first.
    const fs::path folder = fs::temp_directory_path() / ("host_tests_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    host.dataFolder = folder.string();
    host.callLogPath = (folder / "calls.jsonl").string();
    const std::string settings = (folder / "host.properties").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the host starts.
    std::ofstream(settings) << "language=deu\n"
                               "network=true\n"
                               "audio=off\n"
                               "video.loadMs=50\n"
                               "video.durationMs=100\n"
                               "ads.networks=0,1\n"
                               "ads.latencyMs=20\n"
                               "ads.showMs=50\n"
                               "ads.autostart=false\n";
    JavaHostConfig config;
    config.jarPath = HOST_JAR_PATH;
    config.gameLibraryPath = GAME_LIBRARY_PATH;
    config.dataFolder = host.dataFolder;
    config.settingsPath = settings;
    config.callLogPath = host.callLogPath;
    config.settings = {"network=false"};
    config.checkJni = true;
    FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    // A failed start is recorded as a test failure but does not stop here, so callers that depend
    // on the JVM check for it themselves.
    EXPECT_TRUE(JavaHost::start(config));
    return host;
}

}  // namespace

const TestHost& startTestHost() {
    // The static is initialised once, by the first caller, and that caller's thread stays the
    // frame thread. A later call from another thread changes nothing.
    static const TestHost host = makeHost();
    return host;
}

// A file that cannot be opened reads as empty text, so a log not yet written gives an empty list
// of calls.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<LoggedCall> readCallLog() {
    std::vector<LoggedCall> calls;
    std::istringstream lines(readFile(startTestHost().callLogPath));
    std::string line;
    while (std::getline(lines, line)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        // A malformed line fails the running test but is skipped, so the rest of the log is still
        // returned.
        if (doc.HasParseError() || !doc.IsObject()) {
            ADD_FAILURE() << "call log line is not a JSON object: " << line;
            continue;
        }
        LoggedCall call;
        call.className = doc["class"].GetString();
        call.method = doc["method"].GetString();
        call.args = compact(doc["args"]);
        // Only the result may be absent. The other four keys are read without a check and must be
        // in every line.
        if (doc.HasMember("result")) call.result = compact(doc["result"]);
        call.thread = doc["thread"].GetString();
        calls.push_back(call);
    }
    return calls;
}

std::vector<LoggedCall> callsOf(const std::string& className, const std::string& method) {
    std::vector<LoggedCall> found;
    for (const LoggedCall& call : readCallLog()) {
        if (call.className == className && call.method == method) found.push_back(call);
    }
    return found;
}

// The condition is tested before the first frame, so one that already holds runs no frame at all.
// It is tested once more after the last pause, before the limit is looked at.
bool runFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        FrameQueue::shared().runPending();
        // The pause gives the host's own threads time to produce work for the next frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void hostSet(const std::string& key, const std::string& value) {
    const JavaMethod set = JavaMethod::findStatic("brisk/host/HostSettings", "set", "(Ljava/lang/String;Ljava/lang/String;)V");
    ASSERT_TRUE(set) << "the host's settings cannot be set: is the host running?";
    set.callVoid(JavaString(set.env(), key), JavaString(set.env(), value));
}

}  // namespace brisk::hosttest
