/*
 * Carries one ad unit through loading, readiness, showing and destruction. The methods decide
 * whether a step is allowed, pass state changes to AdsGroupController and send the request to Java
 * through AdsGroupPlatformTool. The controller applies a ready or error report to all units of the
 * placement, so flags are read again after such a call.
 */
#include "ads/AdsUnit.h"

#include <cassert>

#include "ads/AdsGroupController.h"
#include "ads/AdsGroupPlatformTool.h"
#include "engine/base/Log.h"

// The instance id, queue id and load state of this unit stay as they are.
void AdsUnit::copyConfigurationFrom(const AdsUnit& record) {
    name = record.name;
    appID = record.appID;
    placementID = record.placementID;
    limitMinutes = record.limitMinutes;
    type = record.type;
    platform = record.platform;
    destroyOnClose = record.destroyOnClose;
    prior = record.prior;
    isAutoLoad = record.isAutoLoad;
    noFillWait = record.noFillWait;
    invisibleMode = record.invisibleMode;
}

bool AdsUnit::isTimeout() const {
    if (destroyed || !ready || limitMinutes == 0) return false;
    // The limit itself still counts as ready: with limitMinutes 60 and readyMinute 100, minute 160
    // passes and 161 has timed out. A limit of 0 never expires.
    return AdsGroupController::getNowTimeInMinute() - readyMinute > limitMinutes;
}

bool AdsUnit::isReady() const { return !destroyed && ready && !shown && !isTimeout(); }

bool AdsUnit::refreshReadyState(bool force) {
    if (destroyed) return false;
    if (force || !isAutoLoad) {
        const bool javaReady = AdsGroupPlatformTool::getInstance()->isAdsReady(this);
        // Only a difference is reported, so an unchanged answer causes no controller event.
        if (javaReady != ready) {
            AdsGroupController* controller = AdsGroupController::getInstance();
            if (ready) {
                controller->_onPlacementLoadError(placementID, false, force);
            } else {
                controller->_onPlacementReady(placementID, force);
            }
        }
    }
    return isReady();
}

void AdsUnit::load() {
    // Loads reach Java from the GL thread only: the loading threads post them there.
    assert(AdsGroupController::isGlThread());
    if (destroyed || shown || isInNoFillWithRefreshNoFillState()) return;
    // An auto-load unit is not marked as loading below, so Java's current answer is fetched first
    // to avoid a needless request.
    if (isAutoLoad) refreshReadyState(true);
    if (loading || isReady()) return;
    if (!isAutoLoad) AdsGroupController::getInstance()->_onUnitChangeLoading(this, true);
    BRISK_LOG_INFO("AdsGroupController: %s -> Load", name.c_str());
    AdsGroupPlatformTool::getInstance()->loadAds(this);
}

bool AdsUnit::isInNoFillWithRefreshNoFillState() {
    if (!inNoFill) return false;
    // Measured in seconds: with a start of 100 and a wait of 30, loads are refused up to 129, and
    // at 130 the state is cleared.
    if (AdsGroupController::getNowTimeInSecond() - noFillStartSecond >= noFillWait) {
        AdsGroupController::getInstance()->_onUnitClearNoFillState(this);
        return false;
    }
    BRISK_LOG_INFO("AdsGroupController: %s load fail by In No Fill Status!", name.c_str());
    return true;
}

bool AdsUnit::show() {
    if (destroyed) return false;
    AdsGroupController* controller = AdsGroupController::getInstance();
    // Java is asked again because the ad may have gone since the ready flag was set.
    if (isReady() && AdsGroupPlatformTool::getInstance()->isAdsReady(this)) {
        BRISK_LOG_INFO("AdsGroupController: %s -> Show", name.c_str());
        controller->_onUnitShow(this);
        AdsGroupPlatformTool::getInstance()->showAds(this);
        return true;
    }
    // The close handling runs the queue's close callback, which may reload the configuration and so
    // free this unit: load only when it is still the one the controller holds.
    const int builtBy = controller->generation();
    // Copied now, since `this` may be gone after the close handling and its fields must not be
    // read then.
    const int self = instanceID;
    controller->_onUnitClosed(this, false);
    if (controller->generation() == builtBy && controller->getAdsUnit(self) == this) load();
    return false;
}

void AdsUnit::destroy() {
    if (destroyed) return;
    AdsGroupController::getInstance()->_onUnitChangeDestroy(this, true);
    AdsGroupPlatformTool::getInstance()->destroyAds(this);
}
