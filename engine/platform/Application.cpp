#include "engine/platform/Application.h"

#include "engine/base/Log.h"

namespace brisk {

namespace {
Application* g_application = nullptr;
}  // namespace

Application::Application() {
    if (g_application != nullptr)
        BRISK_LOG_ERROR("Application: a second application replaces the live one");
    g_application = this;
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

}  // namespace brisk
