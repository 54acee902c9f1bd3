#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/LiveInstance.h"
#include "engine/base/Counted.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "physics/PhysicsWorld.h"
#include "world/GamePlayEvents.h"
#include "world/GamePlayTimer.h"
#include "world/PhysicsListener.h"

class ResourceLevel;

// What every running level has whatever its objects: the physics world (96 points per metre) with its
// particle system and contact listener, the restart point, the scene background in three parallax
// layers and two layers of drifting clouds. Exists as the base of GamePlayView; the live one is
// `LevelView::instance`, through which the views reach the world and the restart point. GL thread.
class LevelView : public brisk::Node, public GamePlayTimer {
public:
    static constexpr float kGravityY = -16.0f;
    static constexpr float kParticleRadius = 1.0f / 30.0f;
    static constexpr float kParticleDamping = 0.8f;
    static constexpr float kParticleDensity = 0.4f;
    static constexpr float kParticleGravityScale = 0.2f;
    static constexpr float kBackFactors[3] = {-0.84f, -0.88569f, -0.927169f};
    static constexpr float kBackScales[3] = {2.0f, 4.0f, 8.0f};
    static constexpr int kBackZ[3] = {-10, -20, -30};
    static constexpr float kCloudFactor1 = 0.333333f;

    // A background node that always stands at factor x the level view's position, so that on screen
    // it moves by (1 + factor) x the view's movement.
    struct BackLayer {
        BackLayer(brisk::Node* layerNode, float layerFactor) : node(layerNode), factor(layerFactor) {}
        brisk::Node* node;
        float factor;
    };

    // A drifting cloud: a sprite with a velocity, fading in (unless initial), waiting and fading out.
    class CloudSprite : public brisk::Sprite {
    public:
        static constexpr brisk::Vec2 kStartSpeed{-32.0f, 0.0f};
        static brisk::Vec2 maxSpeed;
        static CloudSprite* create(brisk::ImageFrame* frame, bool initial, bool scaled);
        CloudSprite();
        bool init(brisk::ImageFrame* frame, bool initial, bool scaled);
        void update(float dt) override;
        const brisk::Vec2& velocity() const { return velocity_; }

    private:
        using brisk::Sprite::init;
        brisk::Vec2 velocity_;
    };

    static LevelView* instance;

    LevelView();
    ~LevelView() override;

    // Clears the game clock and the wind zones' shared state.
    bool init() override;

    brisk::PhysicsWorld* getPhysicsWorld() const { return world_.get(); }
    brisk::ParticleSystem* getPhysicsParticle() const { return &world_->particles(); }

    // The listener of what this level's views report (not owned: whoever hands it takes it back before
    // it goes); the harmless one while none is given.
    void setEvents(GamePlayEvents* events) { events_ = events; }
    GamePlayEvents& events() const { return events_ != nullptr ? *events_ : GamePlayEvents::none(); }
    // The events of the level world `node` stands in (its nearest LevelView ancestor, or itself), or the
    // harmless ones outside any.
    static GamePlayEvents& eventsOf(const brisk::Node* node);

    void updateCheckPoint(const brisk::Vec2& point) { restartPoint_ = point; }
    const brisk::Vec2& getRestartPoint() const { return restartPoint_; }

    void insertBackLayer(brisk::Node* node, float factor, int z);
    const std::vector<BackLayer>& backLayers() const { return backLayers_; }

    using brisk::Node::setPosition;
    void setPosition(float x, float y) override;

    void manageSceneBack(ResourceLevel* level);
    void resetCloud();
    void updateCloud0(bool initial);
    void updateCloud1(bool initial);
    void updateCloudStep0(float dt);
    void updateCloudStep1(float dt);
    virtual void clearClouds();

    void update(float dt) override;
    void drawEditorLines();

    brisk::Node* cloudLayer0() const { return cloudLayer0_; }
    brisk::Node* cloudLayer1() const { return cloudLayer1_; }
    const std::vector<brisk::ImageFrame*>& cloudFrames() const { return cloudFrames_; }
    // The sprite sheet of a level's "scene": "Texture/Scene/<scene>/cache".
    static std::string scenePathOf(int scene);
    // The scene atlas loaded last ("" before the first).
    static const std::string& loadedScenePath() { return lastScenePath_; }
    // Forgets the cloud speed and the scene atlas of the level built last, as a new process has them
    // (the atlas itself is not unloaded: whoever empties the frame catalog and texture store does that).
    static void forgetLastLevel();

private:
    LiveInstance<LevelView> live_{instance, this};
    std::unique_ptr<brisk::PhysicsWorld> world_;
    std::unique_ptr<PhysicsListener> listener_;
    std::vector<BackLayer> backLayers_;
    std::vector<brisk::ImageFrame*> cloudFrames_;
    brisk::Node* cloudLayer0_ = nullptr;
    brisk::Node* cloudLayer1_ = nullptr;
    float cloudTimer0_ = 0.0f;
    float cloudTimer1_ = 0.0f;
    int cloudCount_ = 0;
    brisk::Rgb8 cloudColor_ = brisk::Rgb8::white();
    brisk::Vec2 restartPoint_;
    GamePlayEvents* events_ = nullptr;

    static std::string lastScenePath_;
};
