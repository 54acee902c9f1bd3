#include "platform/SystemManager.h"

namespace {

// The core's and the kit's device answers are this instance's.
DeviceAnswers* systemManagerAnswers() { return SystemManager::getInstance(); }
[[maybe_unused]] const bool g_answersEntered = (DeviceAnswers::enterHolder(&systemManagerAnswers), true);

}  // namespace

// SystemManager::getInstance is defined with the Android subclass it answers.

void SystemManager::pushToast(const std::string&) {}

void SystemManager::pushRatePage() {}

void SystemManager::pushEmailPage(const std::string&) {}

void SystemManager::pushHttpPage(const std::string&) {}

bool SystemManager::isDevicePowerful() { return true; }

bool SystemManager::isInternetOn() { return true; }

