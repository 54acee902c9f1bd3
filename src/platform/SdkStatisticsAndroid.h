#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/ServiceInstance.h"
#include "platform/SdkStatistics.h"

// Analytics through the host's StatisticsManager. Each report copies its arguments into a new detached
// thread and returns at once; the threads take one shared lock (a try-lock with a 10 ms sleep between
// attempts), so their calls reach Java one at a time, in whichever order they win the lock. A report
// thread attaches to the JVM for its call and detaches when it ends. A missing Java class or method drops
// the report silently. jumpToPrivacy calls Java on the calling thread.
class SdkStatisticsAndroid final : public SdkStatistics {
public:
    static constexpr const char* kJavaClass = "sdk/group/statistics/StatisticsManager";
    static constexpr long kLockRetryNanoseconds = 10000000;

    static SdkStatisticsAndroid* getInstanceAndroid();

    void logEvent(const std::string& name, const Params& params, std::int64_t value) override;
    void levelStart(const std::string& level) override;
    void levelFinish(const std::string& level) override;
    void levelFail(const std::string& level) override;
    void jumpToPrivacy() override;

    // Report threads started and not yet ended (tests wait for 0).
    static int reportsInFlight();

private:
    SdkStatisticsAndroid() = default;
    friend class SdkStatistics;
    static ServiceInstance<SdkStatisticsAndroid, AtExit::Destroy> _instance;

    // Starts the detached thread that runs `report` under the analytics lock.
    static void startReport(std::function<void()> report);
    static void sendLevel(const char* method, const std::string& level);

    static std::mutex s_reportLock;
    static std::atomic<int> s_inFlight;
};
