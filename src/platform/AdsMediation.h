#pragma once

#include <functional>
#include <string>

class AdsUnit;

// The scene operations the platform services ask of the in-house ad mediation: the mediated display of
// the base ads wrapper (SdkAds) and the waiting overlay (WaitingNode) use them. The mediation sits above
// the platform services and calls their bridge, so its controller (AdsGroupController) derives from
// this and enters itself as the holder when the library is loaded. The answers of this base stand for
// no mediation: no scene, nothing ready, nothing loads or shows.
class AdsMediation {
public:
    using CloseCallback = std::function<void(AdsUnit* unit, bool rewarded)>;
    using Holder = AdsMediation* (*)();

    // The holder's instance, made on first use; before a holder has entered (or when it has none), this base.
    static AdsMediation& mediation();
    static void enterHolder(Holder holder);

    virtual bool hasAdsScene(const std::string& /*scene*/) { return false; }
    virtual bool isAdsSceneReady(const std::string& /*scene*/, int /*subQueues*/) { return false; }
    virtual void loadAdsScene(const std::string& /*scene*/, bool /*force*/) {}
    virtual AdsUnit* showAdsScene(const std::string& /*scene*/, const std::string& /*sceneTag*/,
                                  const CloseCallback& /*callback*/) {
        return nullptr;
    }
    virtual void cancelAdsSceneLoading(const std::string& /*scene*/) {}
    virtual void countAdsSceneRequire(const std::string& /*scene*/, const std::string& /*sceneTag*/) {}
    virtual float getAdsSceneLoadingPercent(const std::string& /*scene*/, int* /*loaded*/, int* /*total*/,
                                            int* /*subQueues*/) {
        return 0.0f;
    }
    virtual bool refreshAdsSceneReadyStatusSmartly(const std::string& /*scene*/, bool /*force*/) { return false; }

protected:
    AdsMediation() = default;
    virtual ~AdsMediation() = default;
};
