#pragma once

#include <string>
#include <vector>

// The game's door to advertising: interstitials ("screen ads"), rewarded videos, the native ad view and
// the screen locks that hold interstitials back while some pages are open. The instance is an
// SdkAdsAndroid, which passes every request to the host's "sdk/group/advertisement/AdsManager".
//
// Rewarded videos are learnt by polling: after displayVideoAds, callers poll isVideoPlaying each frame
// until it answers false and then read isVideoAward. The host turns "playing" on and clears the previous
// award before displayVideoAds returns, so the first poll can never see an old award.
class SdkAds {
public:
    static SdkAds* getInstance();
    // Drops the instance; the next getInstance makes a fresh one (tests; the process exit does it too).
    static void destroyInstance();

    // The base shows ads through the in-house mediation (AdsMediation, the ad controller): interstitials
    // when a unit is ready (else it starts loading), rewarded videos through a WaitingNode over the
    // running scene.
    virtual void displayScreenAds(const std::string& scene, int* out);
    virtual bool isVideoReady();
    virtual bool isVideoPlaying();
    virtual bool isVideoAward();
    virtual void displayVideoAds(const std::string& scene);
    virtual void blockScreenAdsOnce();
    virtual void setNativeAdsView(bool visible);

    void setVideoReadyState(bool ready) { videoReady = ready; }
    void setVideoPlayingState(bool playing) { videoPlaying = playing; }
    void setVideoAwardState(bool award) { videoAward = award; }

    // A set of lock ids in the order they were added: adding a held id changes nothing, removing an id that
    // is not held changes nothing.
    void addScreenLock(unsigned id);
    void removeScreenLock(unsigned id);
    const std::vector<unsigned>& screenLocks() const { return locks_; }

protected:
    SdkAds() = default;
    ~SdkAds() = default;
    // The mediated video's end: a rewarded video is followed by an interstitial request.
    void onVideoFinished(bool rewarded);

    bool videoReady = false;
    bool videoAward = false;
    bool videoPlaying = false;

private:
    std::vector<unsigned> locks_;
};
