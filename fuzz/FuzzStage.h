#pragma once

#include <cstdlib>
#include <string>
#include <thread>

#include "FuzzFolder.h"
#include "core/GameIOTools.h"
#include "engine/base/FrameQueue.h"
#include "engine/platform/Files.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "world/GamePlayCache.h"

// The stage as the game has it after start-up, for harnesses that run scenes: the process's package
// folder in front of the generated package (PACKAGE_DIR), the writable folder, the offscreen GL context
// current, a 720 x 1280 design canvas with fixed 1/60 s frames running an empty scene, and the interface
// atlases and gameplay cache loaded.
inline constexpr float kFuzzFrameStep = 1.0f / 60.0f;

inline void startFuzzStage() {
    brisk::setLogToStderr(false);
    brisk::Files::shared().setSearchPaths({fuzzSubfolder("package"), std::string(PACKAGE_DIR) + "/"});
    brisk::Files::shared().setWritablePath(fuzzSubfolder("writable"));
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    brisk::OffscreenRenderView* view = brisk::OffscreenRenderView::sharedForTests(720, 1280);
    if (view == nullptr) std::abort();
    view->makeCurrent();
    brisk::Stage& stage = brisk::Stage::shared();
    stage.setFrameSize({720.0f, 1280.0f});
    stage.setDesignResolution({720.0f, 1280.0f}, brisk::ResolutionPolicy::ShowAll);
    stage.setFixedStep(kFuzzFrameStep);
    stage.runScene(brisk::Scene::create());
    stage.runFrame(0.0f);
    GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-0");
    GameIOTools::getInstance()->loadFrameRes("Texture/GameUI-1");
    GamePlayCache::getInstance()->preload();
}

// Ends what an input left running: a fresh empty scene, and two frames to let the old one go.
inline void endFuzzScene() {
    brisk::Stage& stage = brisk::Stage::shared();
    stage.replaceScene(brisk::Scene::create());
    stage.runFrame(kFuzzFrameStep);
    stage.runFrame(kFuzzFrameStep);
}
