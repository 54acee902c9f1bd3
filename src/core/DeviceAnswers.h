#pragma once

#include <cstddef>
#include <string>

// The device's identity and language, as the core services and the presentation kit need them: the
// save files carry the device code, and the texts come from the language's folder. The platform
// services answer them from the host (SystemManager derives from this); they sit above the core and
// the kit, so their side enters itself as the holder when the library is loaded. The answers of this
// base, the fixed defaults, stand for a host that names nothing.
class DeviceAnswers {
public:
    // Stands for a device whose host cannot name itself. Save files carry the device code and are only
    // taken back when it matches, so this text must stay the same in every build.
    static constexpr const char* kFallbackDeviceCode = "VBK0NOHOSTCODE";
    static constexpr const char* kDefaultLanguage = "eng";
    // Longest language tag taken as a folder name.
    static constexpr std::size_t kMaxLanguageTagLength = 16;
    // Longest device code taken; it is stamped into every save file.
    static constexpr std::size_t kMaxDeviceCodeLength = 64;

    using Holder = DeviceAnswers* (*)();
    // The holder's instance, made on first use; before a holder has entered (or when it has none), a base with the defaults.
    static DeviceAnswers& device();
    static void enterHolder(Holder holder);

    virtual std::string getDeviceCode();
    virtual std::string getLanguage();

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
    DeviceAnswers() = default;
    virtual ~DeviceAnswers() = default;
};
