/*
 * Holds what both kinds of view share: the attributes wanted of new contexts, the reports of
 * context changes passed on to ContextObjects, the display check, and the factory that picks the
 * kind of view.
 */
#include "engine/platform/RenderView.h"

#include <cstdlib>

#include "engine/platform/OffscreenRenderView.h"
#include "engine/platform/WindowRenderView.h"
#include "engine/render/ContextObject.h"

namespace brisk {

namespace {
ContextAttributes g_contextAttributes;
}  // namespace

void RenderView::setContextAttributes(const ContextAttributes& attributes) { g_contextAttributes = attributes; }

const ContextAttributes& RenderView::contextAttributes() { return g_contextAttributes; }

void RenderView::contextMadeCurrent(const void* context) { ContextObjects::shared().contextMadeCurrent(context); }

void RenderView::contextEnding(const void* context) { ContextObjects::shared().contextEnded(context); }

bool RenderView::hasDisplay() {
    // A variable set to empty text counts as not set.
    auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

// Only the options decide: a failed window does not fall back to an offscreen view.
std::unique_ptr<RenderView> createRenderView(const RenderViewOptions& options) {
    if (options.headless) return OffscreenRenderView::create(options.width, options.height);
    return WindowRenderView::create(options.title, options.width, options.height);
}

}  // namespace brisk
