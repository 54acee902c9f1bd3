#pragma once

#include <cstdint>
#include <map>
#include <string>

// The one door for analytics: named events with text parameters, level start, finish and failure, and
// the privacy page. The base does nothing; the instance is an SdkStatisticsAndroid, which reports to the
// host's "sdk/group/statistics/StatisticsManager" from a thread of its own per report.
class SdkStatistics {
public:
    using Params = std::map<std::string, std::string>;

    // The empty parameters, for events that have none.
    static Params emptyMap;

    // The one SdkStatisticsAndroid (a function-local static, safe against concurrent first calls).
    static SdkStatistics* getInstance();
    // Drops the instance; the next getInstance makes a fresh one (tests; the process exit does it too).
    static void destroyInstance();

    virtual void logEvent(const std::string& name, const Params& params, std::int64_t value);
    virtual void levelStart(const std::string& level);
    virtual void levelFinish(const std::string& level);
    virtual void levelFail(const std::string& level);
    // Reports that go nowhere on this platform.
    virtual void logEventFB(const std::string& name, double value);
    virtual void jumpToPrivacy();
    virtual int getProjectType();

protected:
    SdkStatistics();
    ~SdkStatistics() = default;
};
