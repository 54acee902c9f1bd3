#include "ads/AdsGroupPlatformTool.h"

#include <mutex>

#include "ads/AdsGroupController.h"
#include "ads/AdsUnit.h"
#include "core/GameUtils.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"
#include "platform/NativeEntryHooks.h"
#include "platform/PlatformBridge.h"

using brisk::JavaMethod;
using brisk::JavaString;

namespace {

std::mutex& javaCallsMutex() {
    static std::mutex mutex;
    return mutex;
}

AdsGroupPlatformTool::JavaCalls& javaCallsSlot() {
    static AdsGroupPlatformTool::JavaCalls calls;
    return calls;
}

// Java's initNative starts the mediation from the moment the library is loaded.
const bool g_entryInstalled = (AdsGroupPlatformTool::installNativeEntry(), true);

// Work of a Java callback, moved to the GL thread.
void onGlThread(const GameUtils::Job& job) { GameUtils::getInstance()->runOnMainThread(job); }

}  // namespace

AdsGroupPlatformTool* AdsGroupPlatformTool::getInstance() {
    static AdsGroupPlatformTool* instance = new AdsGroupPlatformTool();
    // Never deleted, so the raw `tool` pointer captured by the registered callbacks stays valid
    // for the life of the process.
    return instance;
}

void AdsGroupPlatformTool::installNativeEntry() {
    // The singleton is looked up when the handler fires, so installing it during library load
    // creates neither the tool nor the controller.
    gamecore::NativeEntryHooks::setInitNative([] { AdsGroupPlatformTool::getInstance()->init(nullptr); });
}

void AdsGroupPlatformTool::setJavaCallsForTesting(JavaCalls calls) {
    std::lock_guard<std::mutex> lock(javaCallsMutex());
    javaCallsSlot() = std::move(calls);
}

void AdsGroupPlatformTool::init(void*) {
    AdsGroupPlatformTool* tool = this;
    PlatformBridge::regPlatformGetStringCallback("getAdsSettingExtraArgs", [](int, const std::string& key) {
        // Java may ask before the controller exists; creating it here would start it off the GL thread.
        AdsGroupController* controller = AdsGroupController::peekInstance();
        return controller != nullptr ? controller->copyAdsSettingExtraArgs(key) : std::string();
    });
    // The placement is captured by copy because the job runs after the callback's reference
    // argument may have gone.
    PlatformBridge::regPlatformVoidCallback("onAdsReady", [tool](int, const std::string& placement) {
        onGlThread([tool, placement] { tool->onAdsReady(placement); });
    });
    PlatformBridge::regPlatformVoidCallback("onAdsLoadError", [tool](int noFill, const std::string& placement) {
        onGlThread([tool, placement, noFill] { tool->onAdsLoadError(placement, noFill != 0); });
    });
    // Only the exact text "1" counts as earned; an empty text or "true" closes without a reward.
    PlatformBridge::regPlatformVoidCallback("onAdsClosed", [tool](int instanceId, const std::string& rewarded) {
        onGlThread([tool, instanceId, earned = rewarded == "1"] { tool->onAdsClosed(instanceId, earned); });
    });
    PlatformBridge::regPlatformVoidCallback("showAdsScene", [tool](int, const std::string& scene) {
        onGlThread([tool, scene] { tool->showAdsScene(scene); });
    });
    // Comes after the registrations, so a report Java makes while the networks initialise already
    // finds its handler.
    _init();
}

// The order matters: the units to initialise are asked for after the reload, and every doAdsInit
// call is made before the queues may begin to load.
void AdsGroupPlatformTool::_init() {
    pageMode = true;
    AdsGroupController* controller = AdsGroupController::getInstance();
    controller->reloadStaticInfos();
    for (AdsUnit* unit : controller->getInitUnits()) _doAdsInit(unit);
    controller->checkAllAdsQueueLoadOnInit();
}

// The request is counted even when the scene is not ready. Such a request is then dropped, not
// kept for later.
void AdsGroupPlatformTool::showAdsScene(const std::string& scene) {
    AdsGroupController* controller = AdsGroupController::getInstance();
    controller->countAdsSceneRequire(scene, "");
    if (controller->isAdsSceneReady(scene, 0)) controller->showAdsScene(scene, "", nullptr);
}

void AdsGroupPlatformTool::onAdsReady(const std::string& placement) {
    AdsGroupController::getInstance()->_onPlacementReady(placement, false);
}

void AdsGroupPlatformTool::onAdsLoadError(const std::string& placement, bool noFill) {
    AdsGroupController::getInstance()->_onPlacementLoadError(placement, noFill, false);
}

// Closes name one unit instance, while ready and error reports name a placement that several units
// may share.
void AdsGroupPlatformTool::onAdsClosed(int instanceId, bool rewarded) {
    AdsGroupController::getInstance()->_onUnitClosedEvent(instanceId, rewarded);
}

bool AdsGroupPlatformTool::callJava(const char* method, AdsUnit* unit) {
    JavaCalls stand;
    {
        std::lock_guard<std::mutex> lock(javaCallsMutex());
        stand = javaCallsSlot();
    }
    if (stand) return stand(method, *unit);
    const jint platform = unit->platform;
    const jint type = unit->type;
    if (std::string(method) == "isAdsReady") {
        const JavaMethod m = JavaMethod::findStatic(kJavaClass, method, "(IILjava/lang/String;)Z");
        return m.callBool(false, platform, type, JavaString(m.env(), unit->placementID));
    }
    if (std::string(method) == "showAds") {
        const JavaMethod m = JavaMethod::findStatic(kJavaClass, method, "(IIILjava/lang/String;)V");
        // The only call with a third integer, the instance id, which tells apart units sharing a
        // placement.
        m.callVoid(platform, type, static_cast<jint>(unit->instanceID), JavaString(m.env(), unit->placementID));
        return false;
    }
    const bool init = std::string(method) == "doAdsInit";
    const JavaMethod m = JavaMethod::findStatic(kJavaClass, method, "(IILjava/lang/String;)V");
    // The string slot carries the app id for doAdsInit and the placement id for loadAds,
    // destroyAds and doAdsClose.
    m.callVoid(platform, type, JavaString(m.env(), init ? unit->appID : unit->placementID));
    return false;
}

// The name passed by each of these wrappers is also the Java method looked up, so it must match
// the Java side letter for letter.
bool AdsGroupPlatformTool::isAdsReady(AdsUnit* unit) { return callJava("isAdsReady", unit); }
void AdsGroupPlatformTool::loadAds(AdsUnit* unit) { callJava("loadAds", unit); }
void AdsGroupPlatformTool::destroyAds(AdsUnit* unit) { callJava("destroyAds", unit); }
void AdsGroupPlatformTool::showAds(AdsUnit* unit) { callJava("showAds", unit); }
void AdsGroupPlatformTool::doAdsClose(AdsUnit* unit) { callJava("doAdsClose", unit); }
void AdsGroupPlatformTool::_doAdsInit(AdsUnit* unit) { callJava("doAdsInit", unit); }
