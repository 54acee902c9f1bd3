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

bool SystemManager::isPlainName(const std::string& text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (!isPlainNameByte(c)) return false;
    return true;
}

std::string SystemManager::usableDeviceCode(const std::string& code) {
    return isPlainName(code, kMaxDeviceCodeLength) ? code : std::string(kFallbackDeviceCode);
}

std::string SystemManager::usableLanguageTag(const std::string& tag) {
    return isPlainName(tag, kMaxLanguageTagLength) ? tag : std::string(kDefaultLanguage);
}
