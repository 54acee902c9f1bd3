#pragma once

#include "core/ServiceInstance.h"
#include "platform/SdkAds.h"

// Ads through the host's AdsManager: every request goes straight to Java on the caller's thread (the GL
// thread). A missing class or method answers false and does nothing. Interstitials are not asked for at
// all while a screen lock is held. The placement names are not passed to Java.
class SdkAdsAndroid final : public SdkAds {
public:
    static constexpr const char* kJavaClass = "sdk/group/advertisement/AdsManager";

    static SdkAdsAndroid* getInstanceAndroid();

    void displayScreenAds(const std::string& scene, int* out) override;
    bool isVideoReady() override;
    bool isVideoPlaying() override;
    bool isVideoAward() override;
    void displayVideoAds(const std::string& scene) override;
    void blockScreenAdsOnce() override;
    void setNativeAdsView(bool visible) override;

private:
    SdkAdsAndroid() = default;
    friend class SdkAds;
    static ServiceInstance<SdkAdsAndroid, AtExit::Destroy> _instance;
};
