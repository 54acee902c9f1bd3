#include "flow/GameApplication.h"

#include "engine/base/Log.h"
#include "engine/platform/FolderSyncer.h"
#include "engine/platform/RenderView.h"
#include "engine/scene/Stage.h"
#include "flow/GameFrontScene.h"

using namespace brisk;

namespace {

constexpr float kDesignWidth = 720.0f;
constexpr float kDesignHeight = 1280.0f;
constexpr float kFrameInterval = 1.0f / 60.0f;

}  // namespace

void GameApplication::initContextAttributes() {
    ContextAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    RenderView::setContextAttributes(attributes);
}

bool GameApplication::onLaunched() {
    Stage& stage = Stage::shared();
    // A host that made its own view keeps it, also when the launch is repeated.
    if (stage.renderView() == nullptr) {
        RenderViewOptions options;
        options.title = kViewName;
        options.headless = !RenderView::hasDisplay();
        std::unique_ptr<RenderView> view = createRenderView(options);
        if (view)
            stage.setRenderView(std::move(view));
        else
            BRISK_LOG_ERROR("GameApplication: no GL view could be made; frames draw nothing");
    }
    stage.setAnimationInterval(kFrameInterval);

    // Screens wider than 9:16 see the whole canvas with bars; 9:16 and taller ones fill the width and
    // see more or less height.
    const Size& frame = stage.frameSize();
    ResolutionPolicy policy =
        frame.width / frame.height > kDesignWidth / kDesignHeight ? ResolutionPolicy::ShowAll : ResolutionPolicy::FixedWidth;
    stage.setDesignResolution(Size{kDesignWidth, kDesignHeight}, policy);

    if (Scene* first = GameFrontScene::create())
        stage.runScene(first);
    else
        BRISK_LOG_ERROR("GameApplication: the first scene could not be built");
    return true;
}

void GameApplication::onEnterBackground() {
    Stage::shared().stopAnimation();
    // A process in the background may be ended without a word: what it wrote is made durable now.
    FolderSyncer::shared().flush();
}

void GameApplication::onEnterForeground() { Stage::shared().startAnimation(); }
