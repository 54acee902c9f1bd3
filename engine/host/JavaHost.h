#pragma once

#include <string>
#include <vector>

namespace brisk {

struct JavaHostConfig {
    bool enabled = true;             // false: run without Java (--no-host); every Java lookup then fails
    std::string jarPath;             // host.jar
    std::string gameLibraryPath;     // the game's shared library, loaded by the host with System.load
    std::string dataFolder;          // the host's own files (device code, leaderboard, analytics, call log)
    std::string settingsPath;        // properties file of host settings; "" for none
    std::string callLogPath;         // "" for <dataFolder>/host-calls.jsonl
    std::vector<std::string> settings;  // "key=value", applied over the settings file
    bool checkJni = false;           // -Xcheck:jni
    std::vector<std::string> jvmOptions;
};

// The runner's side of the Java host: starts the JVM with the host jar, hooks the host's GL-thread queue to
// the engine's frame queue and boots the stand-in host activity (which loads the game library and starts
// its simulated SDKs). Java work posted for the GL thread then runs inside FrameQueue::runPending.
class JavaHost {
public:
    // True when the JVM runs and the host booted. When the JVM cannot start (disabled, no jar, no JVM), the
    // game runs without Java and false is returned with a log line; when only the boot fails (a library or
    // settings file that cannot be read), the JVM keeps running and false is returned.
    static bool start(const JavaHostConfig& config);
    // Stops the host's threads, closes its logs and destroys the JVM (it cannot be started again).
    static void stop();
    static bool isRunning();

    // Takes one runner flag into the config; false when the flag is not a host flag.
    //   --no-host                 run without Java
    //   --host-jar=PATH           the host jar
    //   --host-settings=FILE      the settings file
    //   --host-data=DIR           the host's data folder
    //   --host-call-log=FILE      the call log
    //   --host-check-jni          -Xcheck:jni
    //   --host-set=KEY=VALUE      one host setting (e.g. --host-set=language=fra, --host-set=video.reward=false)
    static bool takeRunnerFlag(const std::string& flag, JavaHostConfig& config);
};

}  // namespace brisk
