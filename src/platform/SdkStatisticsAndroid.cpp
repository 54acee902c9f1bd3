/*
 * Delivers analytics to Java from background threads and keeps count of the reports still pending.
 * logEvent and sendLevel pack a report into a closure, and startReport counts it, runs it under
 * the lock and uncounts it. The lock and the counter are static and the closures hold no pointer
 * to the instance, so a report already started carries on after destroyInstance.
 */
#include "platform/SdkStatisticsAndroid.h"

#include <time.h>

#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "platform/PlatformToolsAndroid.h"

using brisk::JavaLocalRef;
using brisk::JavaMethod;
using brisk::JavaString;

std::mutex SdkStatisticsAndroid::s_reportLock;
std::atomic<int> SdkStatisticsAndroid::s_inFlight{0};

ServiceInstance<SdkStatisticsAndroid, AtExit::Destroy> SdkStatisticsAndroid::_instance;

SdkStatistics* SdkStatistics::getInstance() { return SdkStatisticsAndroid::getInstanceAndroid(); }
void SdkStatistics::destroyInstance() { SdkStatisticsAndroid::_instance.destroy(); }

SdkStatisticsAndroid* SdkStatisticsAndroid::getInstanceAndroid() {
    return _instance.get([] { return new SdkStatisticsAndroid(); });
}

int SdkStatisticsAndroid::reportsInFlight() { return s_inFlight.load(); }

void SdkStatisticsAndroid::startReport(std::function<void()> report) {
    // Counted before the thread exists, so reportsInFlight cannot read 0 while a report just
    // requested has yet to start.
    ++s_inFlight;
    auto run = [job = std::move(report)] {
        while (!s_reportLock.try_lock()) {
            const timespec pause{0, kLockRetryNanoseconds};
            nanosleep(&pause, nullptr);
        }
        // The job must not throw: an exception would skip the unlock and the decrement, and
        // leaving the thread function it would end the process.
        job();
        s_reportLock.unlock();
        // The thread's JNI attachment ends with the thread (JavaVm detaches it at thread exit).
        --s_inFlight;
    };
    try {
        std::thread(std::move(run)).detach();
    } catch (const std::system_error& error) {  // no thread to be had: the report is dropped
        // The closure that would have lowered the count never runs, so it is undone here.
        --s_inFlight;
        BRISK_LOG_WARN("SdkStatistics: report dropped, no thread: %s", error.what());
    }
}

// For example, 4294967301 (2^32 + 5) reaches Java as 5, while -1 stays -1.
void SdkStatisticsAndroid::logEvent(const std::string& name, const Params& params, std::int64_t value) {
    // Java takes an int: the low 32 bits.
    const auto low = static_cast<jint>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xffffffffu));
    startReport([name, params, low] {
        // Looked up inside the job because a JNI environment belongs to one thread, and this one
        // must be the report thread's.
        const JavaMethod method =
            JavaMethod::findStatic(kJavaClass, "logEvent", "(Ljava/lang/String;Ljava/util/HashMap;I)V");
        if (!method) return;
        const JavaString javaName(method.env(), name);
        JavaLocalRef<jobject> map(method.env(), PlatformToolsAndroid::getEventMap(method.env(), params));
        method.callVoid(javaName, map.get(), low);
    });
}

// methodName is captured as a bare pointer and read later on the report thread, so it must outlive
// the call; the callers here pass string literals. The level is copied.
void SdkStatisticsAndroid::sendLevel(const char* methodName, const std::string& level) {
    startReport([methodName, level] {
        const JavaMethod method = JavaMethod::findStatic(kJavaClass, methodName, "(Ljava/lang/String;)V");
        if (method) method.callVoid(JavaString(method.env(), level));
    });
}

void SdkStatisticsAndroid::levelStart(const std::string& level) { sendLevel("levelStart", level); }
void SdkStatisticsAndroid::levelFinish(const std::string& level) { sendLevel("levelFinish", level); }
void SdkStatisticsAndroid::levelFail(const std::string& level) { sendLevel("levelFail", level); }

void SdkStatisticsAndroid::jumpToPrivacy() {
    const JavaMethod method = JavaMethod::findStatic(kJavaClass, "jumpToPrivacy", "()V");
    method.callVoid();
}
