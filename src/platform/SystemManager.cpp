#include "platform/SystemManager.h"

namespace {

bool isPlainNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// SystemManager::getInstance is defined with the Android subclass it answers.

std::string SystemManager::getDeviceCode() { return kFallbackDeviceCode; }

std::string SystemManager::getLanguage() { return kDefaultLanguage; }

void SystemManager::pushToast(const std::string&) {}

void SystemManager::pushRatePage() {}

void SystemManager::pushEmailPage(const std::string&) {}

void SystemManager::pushHttpPage(const std::string&) {}

bool SystemManager::isDevicePowerful() { return true; }

bool SystemManager::isInternetOn() { return true; }

std::string SystemManager::usableDeviceCode(const std::string& code) {
    return code.empty() ? std::string(kFallbackDeviceCode) : code;
}

std::string SystemManager::usableLanguageTag(const std::string& tag) {
    if (tag.empty() || tag.size() > kMaxLanguageTagLength) return kDefaultLanguage;
    for (char c : tag)
        if (!isPlainNameByte(c)) return kDefaultLanguage;
    return tag;
}
