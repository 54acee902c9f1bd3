#pragma once

#include "Animate/AtlasResource.h"
#include "Animate/FrameResource.h"
#include "Animate/SpineResource.h"
#include "ads/AdsGroupController.h"
#include "ads/AdsGroupPlatformTool.h"
#include "ads/AdsQueue.h"
#include "core/AudioEffect.h"
#include "core/AudioMusic.h"
#include "core/DataCoder.h"
#include "core/DownloadManager.h"
#include "core/FrameListsAhead.h"
#include "core/GameIOTools.h"
#include "core/GameUtils.h"
#include "core/HttpSender.h"
#include "core/LanguageManager.h"
#include "data/BallSkinPool.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/SaveClock.h"
#include "data/ShopPool.h"
#include "data/UserPropertyData.h"
#include "engine/base/DrainPool.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/GLWorkAhead.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Stage.h"
#include "flow/GameDebugScene.h"
#include "flow/GamePlayScene.h"
#include "level/ResourceUnit.h"
#include "menu/GameMenuBack.h"
#include "menu/GamePlaySkin.h"
#include "menu/MenuPageOption.h"
#include "menu/MenuPageSelectLevel.h"
#include "platform/NativeToast.h"
#include "platform/NimbelLabel.h"
#include "platform/SdkAds.h"
#include "platform/SdkLeaderBoard.h"
#include "platform/SdkScreenRecorder.h"
#include "platform/SdkStatistics.h"
#include "platform/SystemManager.h"
#include "platform/SystemManagerAndroid.h"
#include "ui/ArtDamageView.h"
#include "ui/ArtFontCache.h"
#include "ui/TextController.h"
#include "world/CameraRenderNode.h"
#include "world/ChestSceneLink.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayTimer.h"
#include "world/LevelView.h"
#include "world/PhysicsPolygonBuilder.h"
#include "world/WindView.h"

namespace testsupport {

// Ends the save documents and the pools they read, documents first.
inline void destroyGameData() {
    LevelData::destroyInstance();
    UserPropertyData::destroyInstance();
    BallSkinPool::destroyInstance();
    ShopPool::destroyInstance();
    LevelSPool::destroyInstance();
    LevelPool::destroyInstance();
    LevelListPool::destroyInstance();
}

// Ends every process-wide service of the game and the engine's stage and caches, as a fresh process
// would have them: the next getInstance of each makes a new one on the engine's current files. Users
// before what they use: the stage's scenes first (their nodes may still call any service), then the
// documents before the pools they read, the text and art caches, the network and clock services, the
// host wrappers, and last the file layer and the engine's frame and texture caches.
//
// Kept across calls on purpose: the engine's files (the caller points them), the shader cache (the
// programs belong to the one GL context of the test process), the Java host (started once per process)
// and the native entry registries it installed.
inline void resetAll() {
    brisk::Stage::shared().setFrameRenderer(nullptr);
    brisk::Stage::resetShared();
    // What the old stage and its scenes handed to the drain pool goes now, not at some later frame.
    brisk::DrainPool::current().drain();

    AudioMusic::destroyInstance();
    AudioEffect::clearEffects();
    // The ad mediation (its loading threads first) uses the documents and the key store.
    AdsGroupController::destroyInstance();
    // The gameplay clock, the winds' shared state, the camera's capture mark, the last play's result and
    // the home background's wave are class-wide.
    GamePlayTimer::clearTimer();
    WindView::clearWinds();
    WindView::windUnitColor = brisk::Rgb8::white();
    WindView::windUnitRotate = true;
    WindView::_global_screen_origin = {};
    CameraRenderNode::setRenderVisiting(false);
    GamePlayScene::gameResult = GamePlayScene::GameResult();
    GamePlayScene::gotDoubleReward = false;
    GamePlayScene::_replay_recording = false;
    GameMenuBack::EffectWave::timeMultiple = 1.0f;
    GameMenuBack::EffectWave::offsetMultiple = 1.0f;
    GameMenuBack::EffectWave::offsetFinal = GameMenuBack::EffectWave::kBaseOffset;
    GameMenuBack::EffectWave::waterTime = {};
    // The cloud speed and scene atlas of the last level, the debug scene's level names, the toasts'
    // settings and the labels' shared default setting.
    LevelView::forgetLastLevel();
    GameDebugScene::_nameList.clear();
    NativeToast::restoreDefaults();
    NimbelLabel::getDefaultSetting()->init();
    // The continue flag is class-wide.
    GamePlayCache::continueNextLevel = false;
    // The menus' class-wide choices of the run: the selected level entry and the sound switches.
    MenuPageSelectLevel::forgetSelection();
    MenuPageOption::soundOn = true;
    MenuPageOption::musicOn = true;
    MenuPageSelectLevel::SelecterUnit::infoIdsList.clear();
    GamePlaySkin::_last_selected_skin = -1;
    GamePlayCache::destroyInstance();
    PhysicsPolygonBuilder::destroyInstance();

    destroyGameData();
    // A level document and frame lists read ahead belong to the run that asked for them.
    ResourceUnit::dropJsonAhead();
    FrameListsAhead::dropAll();

    FrameResource::clearCachedAnimation();
    SpineResource::clearCachedResources();
    AtlasResource::clearCachedAtalas();
    ArtDamageView::releaseFont();
    ArtFontCache::destroyInstance();
    TextController::destroyInstance();
    LanguageManager::destroyInstance();

    DownloadManager::destroyInstance();
    GameUtils::destroyInstance();
    HttpSender::destroyInstance();
    DataCoder::destroyInstance();

    SdkAds::destroyInstance();
    SdkStatistics::destroyInstance();
    SdkLeaderBoard::destroyInstance();
    SdkScreenRecorder::destroyInstance();
    SystemManager::destroyInstance();
    SystemManagerAndroid::resetToastStampForTesting();
    SystemManagerAndroid::setDevicePowerfulForTesting(true);

    // What tests put in place of the clocks, the Java calls and the running chest scene.
    SaveClock::setForTesting(nullptr);
    AdsGroupController::setNowSecondsForTesting(-1);
    AdsQueue::setPassPauseForTesting(nullptr);
    AdsGroupPlatformTool::setJavaCallsForTesting(nullptr);
    ChestSceneLink::setRunningForTesting(nullptr);

    GameIOTools::destroyInstance();
    brisk::FrameCatalog::shared().removeAll();
    brisk::TextureStore::shared().removeAll();
    brisk::GLWorkAhead::shared().clear();
    brisk::RenderTarget::dropSpares();
    brisk::DrainPool::current().drain();
}

}  // namespace testsupport
