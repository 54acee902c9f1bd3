#pragma once

#include <string>

#include "core/DeviceAnswers.h"

// The device services the game asks of its host: the device's identity and language (DeviceAnswers,
// whose defaults it keeps, with the fallback code and the usable code and language tag), its network
// state, and the system pages (rating, e-mail, web) and toasts. This base answers every question with
// a fixed default and opens nothing; on the phone (and under the Java stand-in host) the instance is a
// SystemManagerAndroid, which asks the host's Java system tool. The instance is the core's and the
// kit's DeviceAnswers::device().
class SystemManager : public DeviceAnswers {
public:
    // The process-wide instance, a SystemManagerAndroid; never null.
    static SystemManager* getInstance();
    // Drops the instance; the next getInstance makes a fresh one (tests; the process exit does it too).
    static void destroyInstance();

    virtual void pushToast(const std::string& message);
    virtual void pushRatePage();
    virtual void pushEmailPage(const std::string& address);
    virtual void pushHttpPage(const std::string& url);
    virtual bool isDevicePowerful();
    virtual bool isInternetOn();

    // On-screen notices over the running scene (GL thread): the screen darkens, a banner flips in about
    // its horizontal axis, stays 2.4 s and flips out while the shade fades; every touch is swallowed
    // until 2.8 s and everything is gone at 3.2 s. Each call makes a notice of its own.
    // The network-problem notice, telling a weak network (isInternetOn) from none.
    void pushInternetTip();
    // The notice for a rewarded video closed without its reward.
    void pushVideoCancelTip();

protected:
    SystemManager() = default;
    ~SystemManager() = default;
};
