#include "engine/platform/RenderView.h"

#include "engine/platform/OffscreenRenderView.h"
#include "engine/platform/WindowRenderView.h"

namespace brisk {

std::unique_ptr<RenderView> createRenderView(const RenderViewOptions& options) {
    if (options.headless) return OffscreenRenderView::create(options.width, options.height);
    return WindowRenderView::create(options.title, options.width, options.height);
}

}  // namespace brisk
