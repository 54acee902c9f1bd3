// Feeds arbitrary Java strings through the bridge, in the real JVM with the stand-in host. The JVM is
// started once, in LLVMFuzzerInitialize; the ad mediation runs on a small package configuration, with
// its calls into the Java ad controller answered here (so no host thread reports on its own).
//
// The input is UTF-16 code units as they stand (unpaired surrogates included), split by the unit 0xFFFF
// into a name, a detail and a host answer; its first unit also gives the int argument. Each input:
// - calls the four named entries of "com/nimbelutils/lib/PlatformBridge" from Java, under the name of
//   every callback the ad mediation registers and under the input's own name, so the ad callbacks get
//   the input as their placement, key or scene; then runs frames so their work runs on the GL thread;
// - makes the host answer the input as the device code (and as the language tag when the host takes it),
//   which must come back as a usable code and tag;
// - reads the Java strings back (JavaString::read), which must give valid UTF-8 that converts back to
//   the same units, an unpaired surrogate becoming U+FFFD.
//
// The JVM needs its own signal handlers (SIGSEGV among others) and keeps memory the leak check cannot
// follow, so this harness turns off libFuzzer's handlers of those signals and its per-input leak check.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "ads/AdsGroupController.h"
#include "ads/AdsGroupPlatformTool.h"
#include "core/GameUtils.h"
#include "engine/base/FrameQueue.h"
#include "engine/host/JavaHost.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "engine/host/JavaVm.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "platform/NativeEntryHooks.h"
#include "platform/SystemManager.h"

extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }

namespace {

using brisk::JavaMethod;
using brisk::JavaString;

// The ad mediation's package configuration: two units and their scenes.
void writeAdsPackage(const std::string& package) {
    writeFixture(package + AdsGroupController::kSettingFile, R"({"s":{"extraArgs":"level:extra-for-level"}})");
    writeFixture(package + AdsGroupController::kSceneFile,
                 R"({"main":{"id":"main","queueID":1},"idle":{"id":"idle","queueID":2}})");
    writeFixture(package + AdsGroupController::kGroupFile,
                 R"({"g1":{"id":1,"type":1,"order":"1","initLoad":1},"g2":{"id":2,"type":1,"order":"2"}})");
    writeFixture(package + AdsGroupController::kUnitsFile,
                 R"({"u1":{"id":1,"name":"unit1","platform":1,"type":1,"placementID":"video"},)"
                 R"("u2":{"id":2,"name":"unit2","platform":1,"type":2,"placementID":"page"}})");
}

bool javaSaysReady = false;

void runFrames(int frames) {
    for (int i = 0; i < frames; ++i) brisk::Stage::shared().runFrame(1.0f / 60.0f);
}

std::u16string unitsOf(const std::uint8_t* data, std::size_t size) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return units;
}

// What a Java string of these units must read as: unpaired surrogates as U+FFFD, the rest as it is.
std::u16string withLoneSurrogatesReplaced(const std::u16string& units) {
    std::u16string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out += unit;
            out += units[++i];
        } else {
            out += unit >= 0xD800 && unit <= 0xDFFF ? u'\xFFFD' : unit;
        }
    }
    return out;
}

// Every byte that is not part of a valid sequence turns into U+FFFD, whose own bytes differ from it.
bool isValidUtf8(const std::string& text) { return JavaString::utf16ToUtf8(JavaString::utf8ToUtf16(text)) == text; }

jstring javaString(JNIEnv* env, const std::u16string& units) {
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    FUZZ_CHECK(made != nullptr && !env->ExceptionCheck());
    return made;
}

void hostSet(JNIEnv* env, const char* key, jstring value) {
    const JavaMethod set =
        JavaMethod::findStatic("brisk/host/HostSettings", "set", "(Ljava/lang/String;Ljava/lang/String;)V");
    FUZZ_CHECK(set.found());
    set.callVoid(JavaString(env, key), static_cast<jobject>(value));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    for (const char* flag : {"-handle_segv=0", "-handle_bus=0", "-handle_ill=0", "-handle_fpe=0", "-handle_usr1=0",
                             "-handle_usr2=0", "-detect_leaks=0"})
        arguments.push_back(const_cast<char*>(flag));
    *argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    *argv = arguments.data();

    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    writeAdsPackage(fuzzSubfolder("package"));
    std::error_code ignored;
    std::filesystem::create_directories(fuzzSubfolder("writable") + "userdata", ignored);
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    brisk::Stage::shared().runScene(brisk::Scene::create());
    brisk::Stage::shared().runFrame(0.0f);
    GameUtils::getInstance()->startMainThreadCheck();

    const std::string host = fuzzSubfolder("host");
    writeFixture(host + "host.properties", "network=true\naudio=off\nads.autostart=false\n");
    brisk::JavaHostConfig config;
    config.jarPath = HOST_JAR_PATH;
    config.gameLibraryPath = GAME_LIBRARY_PATH;
    config.dataFolder = host;
    config.settingsPath = host + "host.properties";
    config.callLogPath = "/dev/null";
    config.checkJni = true;
    // A small heap keeps the process well under libFuzzer's memory limit.
    config.jvmOptions = {"-Xmx128m"};
    if (!brisk::JavaHost::start(config)) std::abort();

    AdsGroupPlatformTool::setJavaCallsForTesting(
        [](const std::string& method, const AdsUnit&) { return method == "isAdsReady" && javaSaysReady; });
    // Java starts the mediation through initNative, which registers the ad callbacks with the bridge.
    gamecore::NativeEntryHooks::initNative();
    runFrames(2);
    return 0;
}

namespace {

// One input, inside a local frame of its own: every local reference made here (the Java strings, the
// classes the method lookups hold) must be gone before the frame is popped.
void feed(JNIEnv* env, const std::uint8_t* data, std::size_t size) {
    const std::u16string units = unitsOf(data, size);
    std::u16string parts[3];
    for (std::size_t i = 0, part = 0; i < units.size(); ++i) {
        if (units[i] == u'\xFFFF' && part < 2) {
            ++part;
        } else {
            parts[part] += units[i];
        }
    }
    const jint value = units.empty() ? 0 : static_cast<jint>(static_cast<std::int16_t>(units[0]));
    javaSaysReady = (value & 1) != 0;
    const jstring name = javaString(env, parts[0]);
    const jstring detail = javaString(env, parts[1]);
    const jstring answer = javaString(env, parts[2]);

    // The strings as the native side reads them.
    for (const std::u16string& part : parts) {
        const std::string read = JavaString::read(env, javaString(env, part));
        FUZZ_CHECK(isValidUtf8(read));
        FUZZ_CHECK(JavaString::utf8ToUtf16(read) == withLoneSurrogatesReplaced(part));
        const jstring back = JavaString::make(env, read);
        FUZZ_CHECK(back != nullptr && JavaString::read(env, back) == read);
    }

    // The bridge's four entries, from Java.
    const char* kClass = "com/nimbelutils/lib/PlatformBridge";
    const JavaMethod getInt = JavaMethod::findStatic(kClass, "getNativeInt", "(Ljava/lang/String;ILjava/lang/String;)I");
    const JavaMethod getBool = JavaMethod::findStatic(kClass, "getNativeBool", "(Ljava/lang/String;ILjava/lang/String;)Z");
    const JavaMethod getString = JavaMethod::findStatic(
        kClass, "getNativeString", "(Ljava/lang/String;ILjava/lang/String;)Ljava/lang/String;");
    const JavaMethod callVoid = JavaMethod::findStatic(kClass, "callNativeVoid", "(Ljava/lang/String;ILjava/lang/String;)V");
    FUZZ_CHECK(getInt.found() && getBool.found() && getString.found() && callVoid.found());
    for (const char* registered : {"getAdsSettingExtraArgs", "onAdsReady", "onAdsLoadError", "onAdsClosed", "showAdsScene"}) {
        const JavaString callback(env, registered);
        const std::string text = getString.callString("<none>", callback, value, static_cast<jobject>(detail));
        FUZZ_CHECK(text != "<none>" && isValidUtf8(text));
        callVoid.callVoid(callback, value, static_cast<jobject>(detail));
    }
    getInt.callInt(0, static_cast<jobject>(name), value, static_cast<jobject>(detail));
    getBool.callBool(false, static_cast<jobject>(name), value, static_cast<jobject>(detail));
    FUZZ_CHECK(getString.callString("<none>", static_cast<jobject>(name), value, static_cast<jobject>(detail)) != "<none>");
    callVoid.callVoid(static_cast<jobject>(name), value, static_cast<jobject>(detail));
    runFrames(2);

    // The host's answers about the device.
    hostSet(env, "device.code", answer);
    // The stand-in host checks a language setting itself (and says so on stderr for every other one).
    const bool plainTag = !parts[2].empty() && parts[2].size() <= SystemManager::kMaxLanguageTagLength && std::all_of(parts[2].begin(), parts[2].end(), [](char16_t unit) {
        return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
               unit == u'-' || unit == u'_';
    });
    if (plainTag) hostSet(env, "language", answer);
    SystemManager* system = SystemManager::getInstance();
    const std::string code = system->getDeviceCode();
    FUZZ_CHECK(code == SystemManager::kFallbackDeviceCode || SystemManager::isPlainName(code, SystemManager::kMaxDeviceCodeLength));
    const std::string language = system->getLanguage();
    FUZZ_CHECK(language == SystemManager::kDefaultLanguage ||
          SystemManager::isPlainName(language, SystemManager::kMaxLanguageTagLength));

    FUZZ_CHECK(!env->ExceptionCheck());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JNIEnv* env = brisk::JavaVm::env();
    FUZZ_CHECK(env != nullptr && env->PushLocalFrame(256) == 0);
    feed(env, data, size);
    env->PopLocalFrame(nullptr);
    return 0;
}
