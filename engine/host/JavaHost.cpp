/*
 * Turns runner flags into a config, and the config into a running JVM with a booted host. start()
 * creates the JVM, registers the native callback, then passes the config to the host's boot method
 * as command-line style strings. The callback moves Java work onto the frame queue. g_booted is
 * shared by start(), stop() and isRunning(), and decides whether shutdown has to be called before
 * the JVM is destroyed.
 */
#include "engine/host/JavaHost.h"

#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"
#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"

#include <atomic>

namespace brisk {
namespace {

constexpr const char* kHostClass = "brisk/host/Host";
constexpr const char* kGlThreadClass = "brisk/host/GlThread";

std::atomic<bool> g_booted{false};

// GlThread.requestFrameRun: the host has Java work for the GL thread; run it at the next frame.
void JNICALL requestFrameRun(JNIEnv*, jclass) {
    // The lookup happens inside the job because a JavaMethod holds the env of the thread that
    // found it; one found on the calling thread could not be used on the thread that runs the
    // frame queue.
    FrameQueue::shared().post([] {
        JavaMethod run = JavaMethod::findStatic(kGlThreadClass, "runQueued", "()V");
        run.callVoid();
    });
}

bool registerNatives(JNIEnv* env) {
    JavaLocalRef<jclass> glThread(env, JavaVm::findClass(env, kGlThreadClass));
    if (!glThread) {
        BRISK_LOG_ERROR("JavaHost: %s is missing from the host jar", kGlThreadClass);
        return false;
    }
    JNINativeMethod methods[] = {
        {const_cast<char*>("requestFrameRun"), const_cast<char*>("()V"), reinterpret_cast<void*>(&requestFrameRun)},
    };
    const jint result = env->RegisterNatives(glThread.get(), methods, 1);
    // RegisterNatives can leave a Java exception pending as well as return an error, for example
    // when the class declares no such native method. The exception is cleared first, so it is gone
    // on both outcomes.
    if (JavaVm::clearException(env, "RegisterNatives") || result != JNI_OK) return false;
    return true;
}

// On a match, rest receives what follows the prefix, which may be empty; otherwise it is left as
// it was. A text shorter than the prefix does not match.
bool startsWith(const std::string& text, const char* prefix, std::string* rest) {
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) != 0) return false;
    if (rest != nullptr) *rest = text.substr(p.size());
    return true;
}

}  // namespace

bool JavaHost::start(const JavaHostConfig& config) {
    if (!config.enabled) {
        BRISK_LOG_INFO("JavaHost: running without Java");
        return false;
    }
    if (config.jarPath.empty()) {
        BRISK_LOG_WARN("JavaHost: no host jar given; running without Java");
        return false;
    }
    JavaVmOptions options;
    options.classPath = {config.jarPath};
    options.checkJni = config.checkJni;
    options.extraOptions = config.jvmOptions;
    if (!JavaVm::create(options)) return false;
    // A host that has already been booted is neither registered nor booted a second time.
    if (g_booted.load()) return true;

    JNIEnv* env = JavaVm::env();
    if (env == nullptr || !registerNatives(env)) return false;

    // Empty fields are left out, so the host sees only what was given. The runner flag
    // "--host-set=language=fra" is stored as "language=fra" and goes out here as
    // "--set=language=fra".
    std::vector<std::string> args;
    if (!config.dataFolder.empty()) args.push_back("--data=" + config.dataFolder);
    if (!config.settingsPath.empty()) args.push_back("--settings=" + config.settingsPath);
    if (!config.callLogPath.empty()) args.push_back("--call-log=" + config.callLogPath);
    for (const std::string& setting : config.settings) args.push_back("--set=" + setting);
    if (!config.gameLibraryPath.empty()) args.push_back("--library=" + config.gameLibraryPath);

    JavaLocalRef<jclass> stringClass(env, JavaVm::findClass(env, "java/lang/String"));
    if (!stringClass) return false;
    JavaLocalRef<jobjectArray> array(env, env->NewObjectArray(static_cast<jsize>(args.size()), stringClass.get(), nullptr));
    if (JavaVm::clearException(env, "NewObjectArray") || !array) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Scoped to one pass of the loop, so each string's local reference is deleted once the
        // array holds it.
        JavaString arg(env, args[i]);
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), arg.get());
        if (JavaVm::clearException(env, "SetObjectArrayElement")) return false;
    }
    JavaMethod boot = JavaMethod::findStatic(kHostClass, "boot", "([Ljava/lang/String;)Z");
    if (!boot) {
        BRISK_LOG_ERROR("JavaHost: %s.boot is missing from the host jar", kHostClass);
        return false;
    }
    const bool booted = boot.callBool(false, static_cast<jobject>(array.get()));
    // Set even when boot returned false: the JVM stays up in that case, and stop() must still call
    // the host's shutdown.
    g_booted.store(true);
    if (!booted) BRISK_LOG_WARN("JavaHost: the host started with errors (see its output above)");
    return booted;
}

void JavaHost::stop() {
    if (!JavaVm::isRunning()) return;
    // The exchange clears the flag as it reads it, so shutdown runs once per boot. It has to come
    // before destroy(), as it is itself a Java call.
    if (g_booted.exchange(false)) {
        JavaMethod shutdown = JavaMethod::findStatic(kHostClass, "shutdown", "()V");
        shutdown.callVoid();
    }
    JavaVm::destroy();
}

bool JavaHost::isRunning() { return JavaVm::isRunning() && g_booted.load(); }

bool JavaHost::takeRunnerFlag(const std::string& flag, JavaHostConfig& config) {
    std::string value;
    if (flag == "--no-host") {
        config.enabled = false;
    } else if (flag == "--host-check-jni") {
        config.checkJni = true;
    } else if (startsWith(flag, "--host-jar=", &value)) {
        config.jarPath = value;
    } else if (startsWith(flag, "--host-settings=", &value)) {
        config.settingsPath = value;
    } else if (startsWith(flag, "--host-data=", &value)) {
        config.dataFolder = value;
    } else if (startsWith(flag, "--host-call-log=", &value)) {
        config.callLogPath = value;
    } else if (startsWith(flag, "--host-set=", &value)) {
        // An empty value has no '=' and fails the first test, so front() is never called on an
        // empty string. "language=" passes with an empty value, while "=fra" is refused for its
        // missing key.
        if (value.find('=') == std::string::npos || value.front() == '=') {
            BRISK_LOG_WARN("JavaHost: '%s' needs KEY=VALUE", flag.c_str());
            // Still true: the flag belongs to the host even though its setting is dropped.
            return true;
        }
        config.settings.push_back(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace brisk
