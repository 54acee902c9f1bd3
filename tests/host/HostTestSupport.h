#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brisk::hosttest {

struct TestHost {
    std::string dataFolder;
    std::string callLogPath;
};

// Starts the JVM (with -Xcheck:jni) and the stand-in host once per process, with the test settings:
// a settings file (language=deu, network=true, audio off, short ad timings) and the flag network=false on
// top of it. The calling thread becomes the frame (GL) thread.
const TestHost& startTestHost();

struct LoggedCall {
    std::string className;
    std::string method;
    std::string args;    // compact JSON array
    std::string result;  // compact JSON, "" when the call answers nothing
    std::string thread;
};

// The host's call log so far, or only the calls of one class and method.
std::vector<LoggedCall> readCallLog();
std::vector<LoggedCall> callsOf(const std::string& className, const std::string& method);

// Sets one of the running host's settings, as a line of its settings file would.
void hostSet(const std::string& key, const std::string& value);

// Runs frames (FrameQueue::runPending) until `done` holds or the limit passes; returns `done()`.
bool runFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

std::string readFile(const std::string& path);

}  // namespace brisk::hosttest
