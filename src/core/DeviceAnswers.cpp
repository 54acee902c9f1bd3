#include "core/DeviceAnswers.h"

namespace {

DeviceAnswers::Holder g_holder = nullptr;

bool isPlainNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

DeviceAnswers& DeviceAnswers::device() {
    if (DeviceAnswers* held = g_holder != nullptr ? g_holder() : nullptr) return *held;
    static DeviceAnswers defaults;
    return defaults;
}

void DeviceAnswers::enterHolder(Holder holder) { g_holder = holder; }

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
