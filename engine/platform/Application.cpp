/*
 * Tracks the one live application object through a file-local pointer, set on construction and
 * cleared on destruction.
 */
#include "engine/platform/Application.h"

#include "engine/base/Assert.h"

namespace brisk {

namespace {
Application* g_application = nullptr;
}  // namespace

Application::Application() {
    BRISK_ASSERT(g_application == nullptr, "Application: a second application replaces the live one");
    g_application = this;
}

Application::~Application() {
    // An object that is no longer the registered one must not clear its successor's entry.
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

}  // namespace brisk
