#pragma once

#include <cstdint>
#include <string>

#include "core/ServiceInstance.h"
#include "platform/SystemManager.h"

// The device services as the host answers them: each request goes to a static method of the host's
// "tool/velbrook/system/SystemTool" through the JNI helper, on the calling thread. When the class or a
// method cannot be found (no JVM, an older host) the text questions answer the fallback device code and
// "eng", the network answers false, and pages and toasts do nothing. Nothing is cached: every question
// goes to Java again.
class SystemManagerAndroid final : public SystemManager {
public:
    static constexpr const char* kSystemToolClass = "tool/velbrook/system/SystemTool";

    // The one instance (safe against concurrent first calls).
    static SystemManagerAndroid* getInstanceAndroid();

    // A null or empty answer of the host is the fallback code as well, so that saves stay readable.
    std::string getDeviceCode() override;
    // Only a plain short name is taken (see SystemManager::usableLanguageTag); anything else is "eng".
    std::string getLanguage() override;
    // At most one toast every two wall-clock seconds: one asked within the same or the next second of
    // the last one let through is dropped.
    void pushToast(const std::string& message) override;
    void pushRatePage() override;
    void pushEmailPage(const std::string& address) override;
    void pushHttpPage(const std::string& url) override;
    bool isDevicePowerful() override;
    bool isInternetOn() override;

    // The toast rate limit on a given wall-clock second (pushToast passes the current one).
    void pushToastAtSecond(const std::string& message, std::int64_t second);
    // The second of the last toast let through; 0 before the first.
    static std::int64_t toastStamp();
    static void resetToastStampForTesting();
    // Tests stand in a weak device (one that cannot afford full-screen render-texture effects); a real
    // phone is always answered as powerful.
    static void setDevicePowerfulForTesting(bool powerful);

private:
    SystemManagerAndroid() = default;
    friend class SystemManager;
    static ServiceInstance<SystemManagerAndroid, AtExit::Destroy> _instance;
};
