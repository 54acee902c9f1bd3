/*
 * Answers device questions and opens system pages through static Java methods. Text answers are
 * filtered by usableDeviceCode or usableLanguageTag before the caller sees them, and requests that
 * carry a text share callWithText. The toast stamp and the power flag are file-level variables,
 * not members, so they survive destroyInstance and the next instance carries on with them.
 */
#include "platform/SystemManagerAndroid.h"

#include <chrono>

#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"

using brisk::JavaMethod;
using brisk::JavaString;

namespace {

constexpr const char* kTextSignature = "()Ljava/lang/String;";
constexpr const char* kTakesTextSignature = "(Ljava/lang/String;)V";

// Starting from 0, the first toast passes at second 2 or later, which any real clock time
// satisfies.
std::int64_t toastStampSecond = 0;
bool devicePowerful = true;

void callWithText(const char* method, const std::string& text) {
    const JavaMethod found = JavaMethod::findStatic(SystemManagerAndroid::kSystemToolClass, method, kTakesTextSignature);
    // The Java string is built with the found method's environment, so the check has to come
    // first.
    if (found) found.callVoid(JavaString(found.env(), text));
}

}  // namespace

ServiceInstance<SystemManagerAndroid, AtExit::Destroy> SystemManagerAndroid::_instance;

SystemManager* SystemManager::getInstance() { return SystemManagerAndroid::getInstanceAndroid(); }
void SystemManager::destroyInstance() { SystemManagerAndroid::_instance.destroy(); }

SystemManagerAndroid* SystemManagerAndroid::getInstanceAndroid() {
    return _instance.get([] { return new SystemManagerAndroid(); });
}

std::string SystemManagerAndroid::getDeviceCode() {
    const JavaMethod method = JavaMethod::findStatic(kSystemToolClass, "getDeviceCode", kTextSignature);
    // The fallback passed to callString stands in for a call that gives no answer;
    // usableDeviceCode then checks the result either way.
    return usableDeviceCode(method.callString(kFallbackDeviceCode));
}

std::string SystemManagerAndroid::getLanguage() {
    const JavaMethod method = JavaMethod::findStatic(kSystemToolClass, "getLanguageTag", kTextSignature);
    return usableLanguageTag(method.callString(kDefaultLanguage));
}

void SystemManagerAndroid::pushToast(const std::string& message) {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    pushToastAtSecond(message, std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 1000000000);
}

void SystemManagerAndroid::pushToastAtSecond(const std::string& message, std::int64_t second) {
    // With a stamp of 100, seconds 100 and 101 are dropped and 102 passes. A dropped toast leaves
    // the stamp alone, so steady requests cannot postpone the next one. If the wall clock is set
    // back, toasts are dropped until it is two seconds past the stamp again.
    if (toastStampSecond + 1 >= second) return;
    toastStampSecond = second;  // set even when the host cannot show it
    callWithText("toastText", message);
}

std::int64_t SystemManagerAndroid::toastStamp() { return toastStampSecond; }

void SystemManagerAndroid::resetToastStampForTesting() { toastStampSecond = 0; }

void SystemManagerAndroid::pushRatePage() {
    const JavaMethod method = JavaMethod::findStatic(kSystemToolClass, "viewRatePage", "()V");
    method.callVoid();
}

void SystemManagerAndroid::pushEmailPage(const std::string& address) { callWithText("openEmail", address); }

void SystemManagerAndroid::pushHttpPage(const std::string& url) { callWithText("openHTTPPage", url); }

// Java is not asked; the value changes only through setDevicePowerfulForTesting.
bool SystemManagerAndroid::isDevicePowerful() { return devicePowerful; }

void SystemManagerAndroid::setDevicePowerfulForTesting(bool powerful) { devicePowerful = powerful; }

bool SystemManagerAndroid::isInternetOn() {
    const JavaMethod method = JavaMethod::findStatic(kSystemToolClass, "getNetType", "()Z");
    // A failed lookup counts as offline, unlike the base's true, so pushInternetTip then shows the
    // no-network notice.
    return method.callBool(false);
}
