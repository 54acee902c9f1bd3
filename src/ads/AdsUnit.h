#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The kind of ad a unit serves. Other values are carried but count as none of these.
enum AdsType : std::int8_t {
    ADS_TYPE_NONE = 0,
    ADS_TYPE_VIDEO = 1,
    ADS_TYPE_PAGE = 2,
    ADS_TYPE_NATIVE = 3,
    ADS_TYPE_OTHER = 4,
};

// One ad unit instance: a configured unit as it serves one queue, with its load state. Every state
// change coming from the ad network applies to all units of the same placement at once (through the
// controller's placement index).
//
// Threads: the state is written on the GL thread only (the Java reports are moved there); the queues'
// loading threads read `loading`, `ready`, `shown`, `destroyed` and `readyMinute` while it changes, so
// those are atomics. The configuration fields are written before any loading thread starts.
class AdsUnit {
public:
    AdsUnit() = default;
    AdsUnit(const AdsUnit&) = delete;
    AdsUnit& operator=(const AdsUnit&) = delete;

    // Copies the configuration (not the state) of a unit record.
    void copyConfigurationFrom(const AdsUnit& record);

    bool isTimeout() const;
    bool isReady() const;
    // Asks Java whether the placement is ready (always when forced, else only for units that are not
    // auto-load) and answers isReady.
    bool refreshReadyState(bool force);
    void load();
    bool isInNoFillWithRefreshNoFillState();
    bool show();
    void destroy();

    int instanceID = 0;
    std::string name;
    std::string appID;
    std::string placementID;
    int limitMinutes = 0;
    AdsType type = ADS_TYPE_NONE;
    std::int8_t platform = 0;
    bool destroyOnClose = false;
    bool prior = false;
    bool isAutoLoad = false;
    int noFillWait = 0;
    bool invisibleMode = false;

    std::atomic<bool> destroyed{false};
    int queueID = 0;
    std::atomic<int> readyMinute{0};
    std::atomic<bool> ready{false};
    std::atomic<bool> loading{false};
    std::atomic<bool> shown{false};
    bool inNoFill = false;
    int noFillStartSecond = 0;
};
