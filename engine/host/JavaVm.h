#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace brisk {

struct JavaVmOptions {
    // Jars and folders for -Djava.class.path, joined with ':'.
    std::vector<std::string> classPath;
    // -Xcheck:jni: the JVM checks every JNI call (tests turn it on).
    bool checkJni = false;
    // Further JVM options as they would be written on a java command line ("-Xmx64m", "-Dkey=value").
    std::vector<std::string> extraOptions;
    // libjvm.so to load; "" tries $JAVA_HOME/lib/server/libjvm.so, then the JDK found at build time, then
    // the system's library path. The JVM library is loaded only when a JVM is created, so a machine without
    // one runs the game without Java.
    std::string jvmLibraryPath;
};

// The process's one Java VM and each thread's way into it.
//
// A process can hold only one JVM, and once destroyed it cannot be made again, so `create` is called once
// by the runner (or once per test process) and `destroy` at the very end. Until a JVM runs, or after it is
// destroyed, `env()` answers null and every class lookup fails without a log line, so callers fall back
// to their defaults.
//
// Threads: a native thread is attached (as a daemon, so it never holds the VM's shutdown) the first time
// it asks for its env, and detached automatically when it ends. Java threads that call into native code
// already have an env. Class lookup goes through the application class loader kept at creation, so it
// finds the host's classes from any thread, including threads the JVM has never seen.
class JavaVm {
public:
    // Starts the JVM, or adopts one that already runs in this process. True when a JVM runs afterwards.
    // Fails with a log line when no JVM library is found, a class-path entry is missing, the JVM refuses
    // the options, or a JVM was already destroyed in this process.
    static bool create(const JavaVmOptions& options);
    // Takes over a JVM made by someone else (the library loaded into a Java process: JNI_OnLoad).
    static void adopt(JavaVM* vm);
    // Releases every global reference and, when this process made the JVM, destroys it. Call it only when
    // no other thread uses Java any more.
    static void destroy();

    static bool isRunning();
    static JavaVM* vm();

    // The calling thread's env, attaching the thread on first use; null without a JVM.
    static JNIEnv* env();
    // Whether the calling thread was attached by `env()` (and will be detached when it ends).
    static bool attachedByUs();

    // A class by its JNI name ("tool/velbrook/system/SystemTool") as a new local reference that the caller
    // deletes, or null (no pending exception is left) when it does not exist or is hidden.
    static jclass findClass(JNIEnv* env, const char* name);

    // Logs and clears a pending Java exception; `context` names the call in the log line. Returns whether
    // one was pending.
    static bool clearException(JNIEnv* env, const char* context);
    // Clears a pending exception without logging (an expected miss such as a lookup of an absent method).
    static bool dropException(JNIEnv* env);

    // Tests make classes or methods look absent: entries are "a/b/Class" or "a/b/Class.method".
    static void setHiddenForTesting(std::vector<std::string> names);
    static bool isHidden(const char* className, const char* methodName);
};

}  // namespace brisk
