#include "platform/SdkAds.h"

#include <algorithm>

void SdkAds::displayScreenAds(const std::string&, int*) {}
bool SdkAds::isVideoReady() { return true; }
bool SdkAds::isVideoPlaying() { return videoPlaying; }
bool SdkAds::isVideoAward() { return videoAward; }
void SdkAds::displayVideoAds(const std::string&) {}
void SdkAds::blockScreenAdsOnce() {}
void SdkAds::setNativeAdsView(bool) {}

void SdkAds::addScreenLock(unsigned id) {
    if (std::find(locks_.begin(), locks_.end(), id) == locks_.end()) locks_.push_back(id);
}

void SdkAds::removeScreenLock(unsigned id) {
    const auto found = std::find(locks_.begin(), locks_.end(), id);
    if (found != locks_.end()) locks_.erase(found);
}
