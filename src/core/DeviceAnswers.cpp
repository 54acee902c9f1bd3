/*
 * Answers with the entered holder's object or a fixed default, and replaces host texts that could
 * not serve as a plain name.
 */
#include "core/DeviceAnswers.h"

#include "core/HeldAbove.h"

namespace {

// Written as explicit ranges, so the locale cannot let other letters through as it could with
// isalnum.
bool isPlainNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

DeviceAnswers& DeviceAnswers::device() {
    static DeviceAnswers defaults;
    return HeldAbove<DeviceAnswers>::held(defaults);
}

void DeviceAnswers::enterHolder(Holder holder) { HeldAbove<DeviceAnswers>::enter(holder); }

std::string DeviceAnswers::getDeviceCode() { return kFallbackDeviceCode; }

std::string DeviceAnswers::getLanguage() { return kDefaultLanguage; }

bool DeviceAnswers::isPlainName(const std::string& text, std::size_t maxLength) {
    // The length is in bytes, and exactly `maxLength` still passes.
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (!isPlainNameByte(c)) return false;
    return true;
}

std::string DeviceAnswers::usableDeviceCode(const std::string& code) {
    // "a/b" fails at the slash and gives the fallback, not a shortened code.
    return isPlainName(code, kMaxDeviceCodeLength) ? code : std::string(kFallbackDeviceCode);
}

std::string DeviceAnswers::usableLanguageTag(const std::string& tag) {
    return isPlainName(tag, kMaxLanguageTagLength) ? tag : std::string(kDefaultLanguage);
}
