#pragma once

#include <cstddef>
#include <string>

// The device services the game asks of its host: the device's identity and language, its network
// state, and the system pages (rating, e-mail, web) and toasts. This base answers every question with
// a fixed default and opens nothing; on the phone (and under the Java stand-in host) the instance is a
// SystemManagerAndroid, which asks the host's Java system tool.
class SystemManager {
public:
    // Stands for a device whose host cannot name itself. Save files carry the device code and are only
    // taken back when it matches, so this text must stay the same in every build.
    static constexpr const char* kFallbackDeviceCode = "VBK0NOHOSTCODE";
    static constexpr const char* kDefaultLanguage = "eng";
    // Longest language tag taken as a folder name.
    static constexpr std::size_t kMaxLanguageTagLength = 16;
    // Longest device code taken; it is stamped into every save file.
    static constexpr std::size_t kMaxDeviceCodeLength = 64;

    // The process-wide instance, a SystemManagerAndroid; never null.
    static SystemManager* getInstance();
    // Drops the instance; the next getInstance makes a fresh one (tests; the process exit does it too).
    static void destroyInstance();

    virtual std::string getDeviceCode();
    virtual std::string getLanguage();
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

    // The code itself when it is a plain name (see isPlainName) of at most kMaxDeviceCodeLength bytes,
    // otherwise the fallback: an empty code would be shared by every device whose host answers nothing,
    // and would change when the host starts answering; any other code could carry a path or control
    // bytes into every save.
    static std::string usableDeviceCode(const std::string& code);
    // The tag itself when it is a plain name of at most kMaxLanguageTagLength bytes, otherwise "eng":
    // the tag becomes a folder name.
    static std::string usableLanguageTag(const std::string& tag);
    // Whether `text` is 1 to `maxLength` bytes of letters, digits, '-' and '_' only: a text from the host
    // that can stand as one file-name component and can never name another folder.
    static bool isPlainName(const std::string& text, std::size_t maxLength);

protected:
    SystemManager() = default;
    ~SystemManager() = default;
};
