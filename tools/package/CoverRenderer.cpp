#include "tools/package/CoverRenderer.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/GameIOTools.h"
#include "engine/base/DrainPool.h"
#include "engine/base/Random.h"
#include "engine/platform/Files.h"
#include "engine/platform/RenderView.h"
#include "engine/render/Image.h"
#include "engine/render/StageRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "world/BallView.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

namespace {

constexpr float kDesignWidth = 720.0f;
constexpr float kDesignHeight = 1280.0f;
// The surface: the design width at the cover's side, the height that keeps the design's aspect.
constexpr int kFrameWidth = CoverRenderer::kCoverSide;
constexpr int kFrameHeight = static_cast<int>(kDesignHeight * CoverRenderer::kCoverSide / kDesignWidth + 0.999f);
// Long enough for the ball to drop into its start bucket and the level's animations to start.
constexpr int kSettleFrames = 30;
constexpr float kStep = 1.0f / 60.0f;
constexpr std::uint32_t kSeed = 1;
// Where the ball's start lies on the cover, from its top.
constexpr float kStartHeight = 0.72f;

}  // namespace

CoverRenderer::CoverRenderer(const std::string& packageDir) {
    char scratch[] = "/tmp/makepackage-covers-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return;
    scratchDir_ = scratch;
    brisk::Files::shared().setSearchPaths({packageDir + "/"});
    brisk::Files::shared().setWritablePath(scratchDir_ + "/");
    GameIOTools::getInstance();

    brisk::RenderViewOptions options;
    options.headless = true;
    options.width = kFrameWidth;
    options.height = kFrameHeight;
    options.title = "covers";
    view_ = brisk::createRenderView(options);
    if (!view_) return;
    brisk::Stage& stage = brisk::Stage::shared();
    stage.setFrameSize({static_cast<float>(kFrameWidth), static_cast<float>(kFrameHeight)});
    stage.setDesignResolution({kDesignWidth, kDesignHeight}, brisk::ResolutionPolicy::FixedWidth);
    stage.setFixedStep(kStep);
    frames_ = brisk::StageRenderer::create(*view_);
    if (frames_ != nullptr) stage.setFrameRenderer(frames_.get());
}

CoverRenderer::~CoverRenderer() {
    brisk::Stage& stage = brisk::Stage::shared();
    stage.setFrameRenderer(nullptr);
    brisk::Stage::resetShared();
    brisk::DrainPool::current().drain();
    frames_.reset();
    view_.reset();
    std::error_code ignored;
    if (!scratchDir_.empty()) std::filesystem::remove_all(scratchDir_, ignored);
}

bool CoverRenderer::render(const std::string& levelName, Picture& cover, std::string& error) {
    if (!ready()) {
        error = "no offscreen GL view to draw covers on";
        return false;
    }
    brisk::Random::seed(kSeed);
    brisk::Stage& stage = brisk::Stage::shared();
    brisk::Scene* scene = brisk::Scene::create();
    stage.runScene(scene);
    stage.runFrame(0.0f);
    // As the gameplay scene holds them: the shared animations in a hidden holder, the view in a camera
    // node at the screen centre.
    GamePlayCache::getInstance()->preload();
    brisk::Node* holder = brisk::Node::create();
    scene->addChild(holder, -1);
    GamePlayCache::getInstance()->clearAnimationCopy(holder);
    brisk::Node* camera = brisk::Node::create();
    camera->setPosition(kDesignWidth / 2.0f, kDesignHeight / 2.0f);
    scene->addChild(camera);
    GamePlayView* level = GamePlayView::create(levelName);
    if (level == nullptr) {
        error = "level " + levelName + " cannot be built";
        return false;
    }
    camera->addChild(level);
    // The level's guides are sentences placed for the whole screen; a square of it would cut them.
    for (brisk::Node* child : level->children())
        if (dynamic_cast<brisk::TextLabel*>(child) != nullptr) child->setVisible(false);
    level->scheduleUpdate();
    // Only the last frame is drawn; the ones before only move the world.
    stage.setFrameRenderer(nullptr);
    for (int i = 0; i < kSettleFrames; ++i) stage.runFrame(kStep);
    stage.setFrameRenderer(frames_.get());
    stage.runFrame(0.0f);

    brisk::Image frame;
    if (!frames_->captureFrame(frame) || frame.width() != kFrameWidth) {
        error = "the frame of " + levelName + " could not be read";
        return false;
    }
    // The square with the ball's start bucket in its lower part and the way ahead above it (rows from
    // the top), inside the frame.
    float start = frame.height() / 2.0f;
    if (const BallView* ball = level->getBallView()) start = stage.sceneToView(ball->nodeToWorldSpace({0.0f, 0.0f})).y;
    const int top = std::clamp(static_cast<int>(std::lround(start - kStartHeight * kCoverSide)), 0, frame.height() - kCoverSide);
    cover.width = kCoverSide;
    cover.height = kCoverSide;
    cover.rgba.assign(static_cast<std::size_t>(kCoverSide) * kCoverSide * 4, 0);
    for (int y = 0; y < kCoverSide; ++y) {
        for (int x = 0; x < kCoverSide; ++x) {
            const std::uint32_t p = frame.rgbaAt(x, top + y);  // 0xRRGGBBAA
            std::uint8_t* out = &cover.rgba[(static_cast<std::size_t>(y) * kCoverSide + x) * 4];
            out[0] = static_cast<std::uint8_t>(p >> 24);
            out[1] = static_cast<std::uint8_t>(p >> 16);
            out[2] = static_cast<std::uint8_t>(p >> 8);
            out[3] = 255;
        }
    }
    stage.runScene(brisk::Scene::create());
    stage.runFrame(0.0f);
    brisk::DrainPool::current().drain();
    return true;
}
