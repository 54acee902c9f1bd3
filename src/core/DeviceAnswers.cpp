#include "core/DeviceAnswers.h"

#include "core/HeldAbove.h"

namespace {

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

std::string DeviceAnswers::usableDeviceCode(const std::string& code) {
    return code.empty() ? std::string(kFallbackDeviceCode) : code;
}

std::string DeviceAnswers::usableLanguageTag(const std::string& tag) {
    if (tag.empty() || tag.size() > kMaxLanguageTagLength) return kDefaultLanguage;
    for (char c : tag)
        if (!isPlainNameByte(c)) return kDefaultLanguage;
    return tag;
}
