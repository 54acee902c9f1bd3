/*
 * Each ad request becomes a static call on the Java AdsManager, looked up by name every time. The
 * overrides leave the base class's flags alone, so the playing and award answers come from Java.
 */
#include "platform/SdkAdsAndroid.h"

#include "engine/host/JavaMethod.h"

using brisk::JavaMethod;

namespace {

bool ask(const char* method) {
    return JavaMethod::findStatic(SdkAdsAndroid::kJavaClass, method, "()Z").callBool(false);
}

void command(const char* method) { JavaMethod::findStatic(SdkAdsAndroid::kJavaClass, method, "()V").callVoid(); }

}  // namespace

// Deleted at exit too, releasing the lock list.
ServiceInstance<SdkAdsAndroid, AtExit::Destroy> SdkAdsAndroid::_instance;

SdkAds* SdkAds::getInstance() { return SdkAdsAndroid::getInstanceAndroid(); }
// A pointer kept from getInstance must not be used after this.
void SdkAds::destroyInstance() { SdkAdsAndroid::_instance.destroy(); }

SdkAdsAndroid* SdkAdsAndroid::getInstanceAndroid() {
    return _instance.get([] { return new SdkAdsAndroid(); });
}

void SdkAdsAndroid::displayScreenAds(const std::string&, int*) {
    // One held id is enough to drop the request, and it is not repeated later: with 3 and 7 held,
    // removing 3 still blocks until 7 is removed too.
    if (!screenLocks().empty()) return;
    command("displayScreenAds");
}

bool SdkAdsAndroid::isVideoReady() { return ask("isVideoReady"); }
bool SdkAdsAndroid::isVideoPlaying() { return ask("isVideoPlaying"); }
bool SdkAdsAndroid::isVideoAward() { return ask("isVideoAward"); }
void SdkAdsAndroid::displayVideoAds(const std::string&) { command("displayVideoAds"); }
void SdkAdsAndroid::blockScreenAdsOnce() { command("blockScreenAdsOnce"); }

void SdkAdsAndroid::setNativeAdsView(bool visible) {
    JavaMethod::findStatic(kJavaClass, "setNativeAdsView", "(Z)V").callVoid(visible);
}
