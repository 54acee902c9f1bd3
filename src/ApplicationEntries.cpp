#include "ApplicationEntries.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FolderSyncer.h"
#include "engine/platform/RenderView.h"
#include "engine/render/StageRenderer.h"
#include "engine/scene/Stage.h"
#include "flow/GameApplication.h"

using namespace brisk;

namespace {

// The renderer drawing on the stage's view; it refers to the view, so it goes before the view does.
std::unique_ptr<StageRenderer>& frames() {
    static std::unique_ptr<StageRenderer> renderer;
    return renderer;
}

}  // namespace

Application* ApplicationEntries::createApplication() {
    if (Application* live = Application::instance()) return live;
    return new GameApplication();
}

StageRenderer* ApplicationEntries::stageRenderer() {
    Stage& stage = Stage::shared();
    RenderView* view = stage.renderView();
    std::unique_ptr<StageRenderer>& renderer = frames();
    if (view == nullptr) return nullptr;
    // The stage forgets its frame renderer when its view changes.
    if (renderer && stage.frameRenderer() == renderer.get() && &renderer->view() == view) return renderer.get();
    // The old renderer's context is gone with its view: drop it before the new context's objects exist.
    stage.setFrameRenderer(nullptr);
    renderer.reset();
    renderer = StageRenderer::create(*view);
    if (!renderer) {
        BRISK_LOG_ERROR("ApplicationEntries: the renderer could not start on the view");
        return nullptr;
    }
    stage.setFrameRenderer(renderer.get());
    return renderer.get();
}

bool ApplicationEntries::drawFrame(float dt) {
    bool drawing = stageRenderer() != nullptr;
    Stage::shared().runFrame(dt);
    return drawing;
}

void ApplicationEntries::endApplication() {
    Stage& stage = Stage::shared();
    stage.end();
    stage.setFrameRenderer(nullptr);
    frames().reset();
    stage.setRenderView(nullptr);
    delete Application::instance();
    // The game ends here: every write it made (the last scenes' included) is made durable.
    FolderSyncer::shared().flush();
}

extern "C" {

Application* gamecore_createApplication() { return ApplicationEntries::createApplication(); }

bool gamecore_drawFrame(float dt) { return ApplicationEntries::drawFrame(dt); }

void gamecore_endApplication() { ApplicationEntries::endApplication(); }

}  // extern "C"
