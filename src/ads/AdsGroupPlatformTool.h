#pragma once

#include <functional>
#include <string>

class AdsUnit;

// The bridge between the ad mediation and the host's Java ad controller
// ("com/nimbelutils/lib/ads/AdsGroupController"). Java starts the mediation through the native entry
// initNative; it then reports ad events and asks for ad scenes through five named callbacks of
// `PlatformBridge`, and the mediation asks Java to initialise networks and to load, check, show, close
// and destroy ads through six static methods.
//
// Threads: Java calls the callbacks on any thread. Every callback that touches the mediation's state
// (ready and load-error reports, closes, scene requests) only queues its work for the GL thread
// (`GameUtils::runOnMainThread`), so units, queues, the key store and the engine are used on the GL
// thread alone; the extra-argument lookup answers on the calling thread from a locked copy.
class AdsGroupPlatformTool {
public:
    static constexpr const char* kJavaClass = "com/nimbelutils/lib/ads/AdsGroupController";

    // Tests stand in for the Java class: the call's method name and unit; the answer is used by
    // "isAdsReady" only. An empty function restores the Java calls. Set it while no ads work runs.
    using JavaCalls = std::function<bool(const std::string& method, const AdsUnit& unit)>;

    static AdsGroupPlatformTool* getInstance();
    // Installs initNative's handler (done when the library loads; tests that cleared the hooks call it).
    static void installNativeEntry();
    static void setJavaCallsForTesting(JavaCalls calls);

    AdsGroupPlatformTool(const AdsGroupPlatformTool&) = delete;
    AdsGroupPlatformTool& operator=(const AdsGroupPlatformTool&) = delete;

    // Registers the five callbacks (replacing earlier ones), then starts the mediation (`_init`).
    void init(void* unused);
    void _init();
    void showAdsScene(const std::string& scene);
    void onAdsReady(const std::string& placement);
    void onAdsLoadError(const std::string& placement, bool noFill);
    void onAdsClosed(int instanceId, bool rewarded);

    bool isAdsReady(AdsUnit* unit);
    void loadAds(AdsUnit* unit);
    void destroyAds(AdsUnit* unit);
    void showAds(AdsUnit* unit);
    void doAdsClose(AdsUnit* unit);
    void _doAdsInit(AdsUnit* unit);

    void doPageMode(bool on) { pageMode = on; }
    bool isPageMode() const { return pageMode; }

private:
    AdsGroupPlatformTool() = default;
    bool callJava(const char* method, AdsUnit* unit);

    bool pageMode = false;
};
