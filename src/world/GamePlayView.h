#pragma once

#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Vec2.h"
#include "world/LevelView.h"
#include "world/PhysicsLinkValue.h"

class BallView;
class BucketView;
class ResourceLevel;

namespace brisk {
class Event;
class SpriteBatch;
class Touch;
class TouchListener;
}  // namespace brisk

// The running level: builds a level tree into the physics world (buckets, bounds, the ball and, through
// GamePlayElements, the other element kinds), steps the world once a frame, follows the ball with the
// camera, turns a touch into a shot and rebuilds ball, buckets and skills at the restart point.
//
// The view's own link is the level's top line (tag 2). Its position is the camera: the gameplay scene
// puts it inside a node at the screen centre, so the point the camera looks at shows there. The scene
// schedules the per-frame `update` while the level runs.
class GamePlayView : public LevelView, public PhysicsLinkValue {
public:
    static constexpr float kLongFrame = 0.0666667f;
    static constexpr float kLongFrameStep = 0.0333333f;
    static constexpr float kBoundFar = 10000.0f;
    static constexpr float kCameraRate = 0.0166667f;
    static constexpr float kHeldCameraFactor = 2.0f;

    static GamePlayView* create(ResourceLevel* level);
    // Loads "Level/<name>" through the level loader; null when it cannot be read.
    static GamePlayView* create(const std::string& name);
    // Rasterizes the glyphs of guides with these text keys in a frame ahead (brisk::GLWorkAhead), so that
    // the view's build and first draw make none.
    static void prepareGuideGlyphs(const std::vector<std::string>& textKeys);

    GamePlayView();
    ~GamePlayView() override;

    using LevelView::init;
    virtual bool init(const std::string& name);
    virtual bool init(ResourceLevel* level);

    void startFromLastPoint();
    // The ball leaves its bucket with the shot effect; true when it did (touches then do nothing until
    // the next catch).
    bool tryShootBall();
    bool onTouchBeganShoot(brisk::Touch* touch, brisk::Event* event);
    void shootDelay(float dt);
    void finalShoot();
    void removeBucket(BucketView* bucket);
    void removeSkill(brisk::Node* skill);
    brisk::TouchListener* getTouchListener() const { return touchListener_; }
    void windGlobalStep(float dt);
    void updateCamera(float dt);

    void onBodyContack(PhysicsLinkValue* other) override;
    void clearClouds() override;
    void update(float dt) override;
    void onExit() override;

    // The scene's shield requests, passed to the level's ball while it takes them (see BallView); with
    // no such ball nothing is used and the query answers true.
    void useShield();
    bool checkShield() const;

    BallView* getBallView() const { return ballView_; }
    const std::vector<BucketView*>& getBucketViews() const { return bucketViews_; }
    const std::vector<brisk::Node*>& getSkillViews() const { return skillViews_; }
    ResourceLevel* getLevel() const { return level_; }
    const brisk::Vec2& getCameraTarget() const { return cameraTarget_; }
    brisk::SpriteBatch* getWindLayer() const { return windLayer_; }
    b2Body* getBoundsBody() const { return boundsBody_; }
    b2Body* getTopBody() const { return topBody_; }

private:
    void setDefaultTouch();
    void buildBounds(ResourceLevel* level);
    void addGuides(ResourceLevel* level);

    std::vector<BucketView*> bucketViews_;  // children of the view
    std::vector<brisk::Node*> skillViews_;  // children of the view
    BallView* ballView_ = nullptr;
    brisk::Vec2 cameraTarget_;
    PhysicsLinkValue boundsLink_{PhysicsLinkValue::kWorldBound};
    brisk::TouchListener* touchListener_ = nullptr;
    brisk::SpriteBatch* windLayer_ = nullptr;
    ResourceLevel* level_ = nullptr;
    b2Body* boundsBody_ = nullptr;
    b2Body* topBody_ = nullptr;
};
