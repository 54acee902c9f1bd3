#pragma once

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "core/GameIOTools.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "level/ResourceLevel.h"
#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"
#include "tests/src/support/EventJournal.h"
#include "tests/src/support/GameScene.h"
#include "tests/src/support/WorldHash.h"
#include "world/BallView.h"
#include "world/BucketView.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayView.h"

namespace testsupport {

// Plays one level of the sample package headless, as the player would: the gameplay view alone on the
// 720 x 1280 design canvas (inside a camera node at the screen centre, as the gameplay scene holds it),
// fixed frame time, timed touches in the runner's script format ("<frame> down <finger> <x> <y>", ...),
// and pictures of given frames. Shared by the tests and the benchmarks; no test framework needed.
//
// It stands on the game's test world (GameScene): every service is reset when it starts and ends; in
// between the file layer stands on a fresh writable folder in front of the generated package (no game
// data loaded up front, the real clock), the random engine is seeded, the gameplay cache is preloaded
// and the view's reports are recorded here (it is the view's listener, passing the shield requests to
// the view's ball).
class GamePlayPlayer : public EventJournal {
public:
    static constexpr float kStep = GameScene::kStep;
    static constexpr brisk::Size kPictureSize{256.0f, 256.0f};

    // `drawn` renders every frame through the GL renderer on the offscreen test view (256 x 256 pixels,
    // the canvas fitted in: 0.2 pixels per point).
    explicit GamePlayPlayer(bool drawn = false, std::uint32_t seed = 17) : game_(options(drawn, seed)) {
        GamePlayCache::getInstance()->preload();
        // As the gameplay scene does: the shared animations of monsters and foods run in a hidden holder.
        brisk::Node* holder = brisk::Node::create();
        scene()->addChild(holder, -1);
        GamePlayCache::getInstance()->clearAnimationCopy(holder);
    }
    GamePlayPlayer(const GamePlayPlayer&) = delete;
    GamePlayPlayer& operator=(const GamePlayPlayer&) = delete;

    // Builds the level's gameplay view and starts it (its per-frame step scheduled). False when the
    // level cannot be built.
    bool open(const std::string& levelName) { return start(GamePlayView::create(levelName)); }
    bool open(ResourceLevel* level) { return start(GamePlayView::create(level)); }
    // A level tree from JSON text (the level file's form), kept alive by the caller's reference.
    static brisk::Retained<ResourceLevel> levelFromText(const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        brisk::Retained<ResourceLevel> level;
        if (document.HasParseError() || !document.IsObject()) return level;
        level.reset(new ResourceLevel(document));
        level->release();
        return level;
    }

    // Writes a level file "Level/<name>" into the writable data root, where the level loader looks first.
    bool writeLevel(const std::string& name, const std::string& json) {
        const std::string folder = GameIOTools::getInstance()->getDataRootPath() + "Data/Res/Level/";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        return GameIOTools::zipSecretToFullPath(json, folder + name + ".res");
    }

    // A script in the runner's format; false with the reason in `error`.
    bool setScript(const std::string& text, std::string& error) { return script_.parse(text, error); }
    bool loadScript(const std::string& path, std::string& error) { return script_.load(path, error); }

    // Runs `count` frames: each frame first delivers the script's touches of that frame number.
    void run(long count) {
        for (long i = 0; i < count; ++i) {
            for (const ScriptEvent& event : script_.eventsAt(frame_)) deliver(event);
            game_.frames(1);
            ++frame_;
        }
    }
    // Runs until the goal was reached or the ball died, or `limit` frames passed.
    void runUntilOver(long limit) {
        while (frame_ < limit && !goalReached() && deaths == 0) run(1);
    }
    void touch(brisk::Vec2 scenePoint, int finger = 0) { game_.touch(scenePoint, finger); }

    // Draws one frame without advancing time and returns it (empty when not drawn).
    brisk::Image picture() { return game_.draw(); }
    bool canDraw() const { return game_.canDraw(); }
    // Where a scene point shows in a picture (rows from the top).
    static brisk::Vec2 pixelOf(brisk::Vec2 scenePoint) { return GameScene::toView(scenePoint); }

    GamePlayView* view() const { return view_; }
    BallView* ball() const { return view_ != nullptr ? view_->getBallView() : nullptr; }
    brisk::Scene* scene() const { return game_.scene(); }
    GameScene& game() { return game_; }
    long frame() const { return frame_; }
    bool goalReached() const { return goalCaught || finished; }

    // A hash of the world, bit for bit (testsupport::worldHash).
    std::uint64_t worldHash() const { return testsupport::worldHash(view_); }

    void onUseShield() override {
        if (view_ != nullptr) view_->useShield();
    }
    bool onCheckShield() override { return view_ == nullptr || view_->checkShield(); }
    void onProgress(int p) override {
        EventJournal::onProgress(p);
        progress.push_back(p);
        if (p >= 100) goalCaught = true;
    }
    void onPlayerDie() override {
        EventJournal::onPlayerDie();
        ++deaths;
    }
    void onFinishGame(const brisk::Vec2& goal) override {
        EventJournal::onFinishGame(goal);
        finished = true;
    }

    // What the views reported (besides the journal's lines).
    std::vector<int> progress;
    int deaths = 0;
    bool goalCaught = false;  // the goal bucket (progress 100) caught the ball
    bool finished = false;    // the goal's finishing hook ran

private:
    bool start(GamePlayView* view) {
        if (view == nullptr) return false;
        camera_ = brisk::Node::create();
        camera_->setPosition(360.0f, 640.0f);
        scene()->addChild(camera_);
        view_ = view;
        view_->setEvents(this);
        camera_->addChild(view_);
        view_->scheduleUpdate();
        return true;
    }
    static GameSceneOptions options(bool drawn, std::uint32_t seed) {
        GameSceneOptions options;
        options.drawn = drawn;
        options.shippedPackage = true;
        options.gameData = false;
        if (drawn) options.pixels = kPictureSize;
        options.seed = seed;
        return options;
    }
    void deliver(const ScriptEvent& event) {
        const brisk::Vec2 at{event.x, event.y};
        switch (event.kind) {
            case ScriptEvent::Kind::TouchDown: game_.touchBegin(event.finger, at); break;
            case ScriptEvent::Kind::TouchMove: game_.touchMove(event.finger, at); break;
            case ScriptEvent::Kind::TouchUp: game_.touchEnd(event.finger, at); break;
            case ScriptEvent::Kind::TouchCancel: game_.touchCancel(event.finger, at); break;
            default: break;
        }
    }
    GameScene game_;
    brisk::Node* camera_ = nullptr;
    GamePlayView* view_ = nullptr;
    InputScript script_;
    long frame_ = 0;
};

}  // namespace testsupport
