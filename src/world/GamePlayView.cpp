/*
 * Builds a playable level from its record, runs it frame by frame and resets it after a lost ball
 * or a new checkpoint. Both create paths end in init(ResourceLevel*), which places the lasting
 * parts (elements, guides, bounds, background) once and then calls startFromLastPoint for the
 * parts that a restart replaces: buckets, skills, ball, clouds and camera. From then on update
 * advances the clock and the physics, while updateCamera eases the view towards cameraTarget_.
 * Shots go through the ball's tryShoot, and a successful one puts the idle touch handlers back.
 */
#include "world/GamePlayView.h"

#include <algorithm>
#include <utility>

#include <rapidjson/document.h>

#include "engine/actions/Delay.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/SpriteBatch.h"
#include "engine/scene/Stage.h"
#include "level/ResourceLevel.h"
#include "physics/PhysicsFixture.h"
#include "ui/SmartLabel.h"
#include "world/BallView.h"
#include "world/BucketView.h"
#include "world/GamePlayCache.h"
#include "world/GamePlayElements.h"

namespace {

constexpr const char* kGuideStyle = "guide_view_0";

}  // namespace

GamePlayView* GamePlayView::create(ResourceLevel* level) {
    return brisk::createInitialised<GamePlayView>(level);
}

GamePlayView* GamePlayView::create(const std::string& name) {
    return brisk::createInitialised<GamePlayView>(name);
}

GamePlayView::GamePlayView() : PhysicsLinkValue(kTopLine) {}

GamePlayView::~GamePlayView() {
    if (touchListener_ != nullptr) {
        brisk::Stage::shared().inputRouter().removeListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    if (level_ != nullptr) level_->release();
}

bool GamePlayView::init(const std::string& name) {
    rapidjson::Document document;
    ResourceLevel* level = nullptr;
    // On a failed load level stays null, and init(ResourceLevel*) turns that into false. A loaded
    // level is autoreleased, so the retain in that init is what keeps it.
    if (ResourceUnit::loadJson(document, ResourceLevel::resourceType, name)) {
        level = new (std::nothrow) ResourceLevel(document);
        if (level != nullptr) level->autorelease();
    } else {
        BRISK_LOG_WARN("GamePlayView: level \"%s\" cannot be read", name.c_str());
    }
    return init(level);
}

bool GamePlayView::init(ResourceLevel* level) {
    if (!LevelView::init() || level == nullptr) return false;
    GamePlayCache* cache = GamePlayCache::getInstance();

    cache->loadWindRes(level->windSkin);
    GamePlayElements::setWindUnitColor(level->sceneColor);
    GamePlayElements::setWindSkin(level->windSkin);

    // Retaining before releasing keeps the record alive even when it is the one already held.
    level->retain();
    if (level_ != nullptr) level_->release();
    level_ = level;
    bucketViews_.clear();
    skillViews_.clear();

    GamePlayElements::addLevelElements(this, level);
    addGuides(level);

    windLayer_ = cache->deathBoomTexture ? brisk::SpriteBatch::create(cache->deathBoomTexture.get(), 29) : nullptr;
    if (windLayer_ != nullptr) addChild(windLayer_, 6);
    if (!level->winds.empty()) schedule(&GamePlayView::windGlobalStep);

    buildBounds(level);
    // The restart point and the cloud settings have to be in place before startFromLastPoint
    // below, which puts ball and camera at that point and fills the cloud layers.
    updateCheckPoint(level->starting);
    manageSceneBack(level);
    cache->levelBuilt();

    touchListener_ = brisk::TouchListener::create();
    touchListener_->retain();
    setDefaultTouch();
    touchListener_->setSwallowTouches(true);
    brisk::Stage::shared().inputRouter().addListener(touchListener_, this);

    startFromLastPoint();
    return true;
}

void GamePlayView::prepareGuideGlyphs(const std::vector<std::string>& textKeys) {
    std::vector<SmartLabel::GlyphsAhead> labels;
    // Style and key match what addGuides passes to SmartLabel::create, so the glyphs made ahead
    // are the ones the guides use.
    for (const std::string& key : textKeys) labels.push_back({kGuideStyle, key, ""});
    SmartLabel::prepareGlyphsAhead(std::move(labels));
}

void GamePlayView::addGuides(ResourceLevel* level) {
    for (ResourceGuide* guide : level->guides) {
        SmartLabel* label = SmartLabel::create(kGuideStyle, guide->text);
        if (label == nullptr) continue;
        label->setPosition(guide->position);
        addChild(label, 5);
        // One blink takes 1.4 s: 0.6 s out, 0.4 s in, 0.4 s held. Guides are not tracked in a
        // list, so a restart leaves them blinking.
        label->runAction(brisk::RepeatForever::create(brisk::Sequence::create(
            {brisk::Tween::fadeTo(0.6f, 0), brisk::Tween::fadeTo(0.4f, 255), brisk::Delay::create(0.4f)})));
    }
}

void GamePlayView::buildBounds(ResourceLevel* level) {
    brisk::PhysicsWorld* world = getPhysicsWorld();
    const float m = brisk::PhysicsWorld::kPointsPerMetre;
    const float left = static_cast<float>(level->borderL) / m;
    const float right = static_cast<float>(level->borderR) / m;
    const float bottom = static_cast<float>(level->borderB) / m;
    const float top = static_cast<float>(level->borderT) / m;

    auto edge = [world](b2Body* body, b2Vec2 from, b2Vec2 to) {
        b2EdgeShape shape;
        shape.SetTwoSided(from, to);
        shape.m_radius = 0.01f;
        b2FixtureDef fixture = brisk::PhysicsFixture::make(&shape, brisk::PhysicsFixture::kSolidGroup);
        // As sensors the lines report contacts without pushing the ball back, so it can pass
        // through them.
        fixture.isSensor = true;
        fixture.friction = 0.4f;
        fixture.restitution = 0.8f;
        world->createFixture(body, fixture);
    };
    b2BodyDef def;
    def.type = b2_staticBody;
    // Box2D works in metres: at 96 points per metre, a border at 960 points becomes 10.
    def.position.Set(positionX() / m, positionY() / m);
    boundsBody_ = world->createBody(def);
    if (boundsBody_ != nullptr) {
        edge(boundsBody_, {-kBoundFar, bottom}, {kBoundFar, bottom});
        edge(boundsBody_, {left, -kBoundFar}, {left, kBoundFar});
        edge(boundsBody_, {right, -kBoundFar}, {right, kBoundFar});
        boundsLink_.linkData(boundsBody_);
    }
    // The top line gets a body of its own because it carries the view's own link, so its contacts
    // can be told apart from those of the other three lines, which share boundsLink_.
    topBody_ = world->createBody(def);
    if (topBody_ != nullptr) {
        edge(topBody_, {-kBoundFar, top}, {kBoundFar, top});
        linkData(topBody_);
    }
}

void GamePlayView::setDefaultTouch() {
    if (touchListener_ == nullptr) return;
    touchListener_->onBegan = [](brisk::Touch*, brisk::Event*) { return false; };
    touchListener_->onMoved = [](brisk::Touch*, brisk::Event*) {};
    touchListener_->onEnded = [](brisk::Touch*, brisk::Event*) {};
    touchListener_->onCancelled = [](brisk::Touch*, brisk::Event*) {};
}

void GamePlayView::startFromLastPoint() {
    // Holds a reference for the length of the call, so that a release of the view along the way
    // cannot destroy it while its members are still in use.
    brisk::Retained<GamePlayView> self(this);
    setDefaultTouch();

    for (BucketView* bucket : bucketViews_) bucket->removeFromParent();
    bucketViews_.clear();
    if (level_ != nullptr) {
        for (ResourceBucket* record : level_->buckets) {
            BucketView* bucket = BucketView::create(record);
            if (bucket == nullptr) continue;
            GamePlayElements::declareSubtreeBounds(bucket);
            addChild(bucket, 1);
            bucketViews_.push_back(bucket);
        }
    }

    for (brisk::Node* skill : skillViews_) skill->removeFromParent();
    skillViews_.clear();
    if (level_ != nullptr) {
        for (ResourceSkill* record : level_->skills) {
            brisk::Node* skill = GamePlayElements::createSkill(record);
            if (skill == nullptr) continue;
            GamePlayElements::declareSubtreeBounds(skill);
            addChild(skill, 2);
            skillViews_.push_back(skill);
        }
    }

    // Putting the view at minus the restart point brings that point to the parent's origin:
    // restart (300, 500) gives (-300, -500). The position is set at once here, with no easing from
    // the old place.
    cameraTarget_ = getRestartPoint() * -1.0f;
    setPosition(cameraTarget_);

    if (ballView_ != nullptr) {
        ballView_->destroyPariticle();
        ballView_->removeFromParent();
        // Cleared before the new ball is made: should BallView::create fail, the other methods
        // find null and skip the ball.
        ballView_ = nullptr;
    }
    BallView* ball = BallView::create();
    if (ball != nullptr) {
        ball->setPosition(getRestartPoint());
        addChild(ball, 3);
        ballView_ = ball;
    }

    GamePlayElements::clearWindState();
    resetCloud();
    // The camera step is scheduled again here because touching the top line stops it (see
    // onBodyContack).
    schedule(&GamePlayView::updateCamera);
}

bool GamePlayView::tryShootBall() {
    if (ballView_ == nullptr) return false;
    brisk::Retained<GamePlayView> self(this);
    // The handlers are replaced only after a successful shot; a refused one leaves the current
    // handlers in place for another try.
    if (!ballView_->tryShoot(true)) return false;
    setDefaultTouch();
    return true;
}

// Returns false whether or not the ball left, so the result says nothing about the shot.
bool GamePlayView::onTouchBeganShoot(brisk::Touch*, brisk::Event*) {
    tryShootBall();
    return false;
}

void GamePlayView::shootDelay(float) {
    tryShootBall();
}

void GamePlayView::finalShoot() {
    if (ballView_ == nullptr) return;
    brisk::Retained<GamePlayView> self(this);
    // A refused shot ends here, so the finish effect and onFinishView follow only a shot that was
    // made.
    if (!ballView_->tryShoot(false)) return;
    setDefaultTouch();
    ballView_->viewFinish();
    events().onFinishView();
}

void GamePlayView::useShield() {
    if (ballView_ != nullptr && ballView_->takesShieldRequests()) ballView_->useShield();
}

bool GamePlayView::checkShield() const {
    // The condition covers both tests, so isShieldOn is not reached without a ball.
    return ballView_ != nullptr && ballView_->takesShieldRequests() ? ballView_->isShieldOn() : true;
}

void GamePlayView::removeBucket(BucketView* bucket) {
    // The list holds plain pointers, so the entry goes before the child is removed and may be
    // destroyed. The parent test lets a bucket that was already detached pass without a second
    // removal.
    auto found = std::find(bucketViews_.begin(), bucketViews_.end(), bucket);
    if (found != bucketViews_.end()) bucketViews_.erase(found);
    if (bucket != nullptr && bucket->parent() == this) removeChild(bucket, true);
}

void GamePlayView::removeSkill(brisk::Node* skill) {
    auto found = std::find(skillViews_.begin(), skillViews_.end(), skill);
    if (found != skillViews_.end()) skillViews_.erase(found);
    if (skill != nullptr && skill->parent() == this) removeChild(skill, true);
}

void GamePlayView::windGlobalStep(float) {
    GamePlayElements::windGlobalStep(this, windLayer_);
}

void GamePlayView::updateCamera(float) {
    float factor = kHeldCameraFactor;
    if (ballView_ != nullptr) ballView_->setCameraConfirm(cameraTarget_, factor);
    // With the factor at 2, k is about 1/30: a target 300 points away moves the view 10 points in
    // this call, then 1/30 of what is left. dt is not used, so the speed depends on how often the
    // step runs.
    const float k = factor * kCameraRate;
    const brisk::Vec2 now = position();
    setPosition(now.x + k * (cameraTarget_.x - now.x), now.y + k * (cameraTarget_.y - now.y));
}

void GamePlayView::onBodyContack(PhysicsLinkValue* other) {
    // The camera stops following once the ball touches the top line, until the next
    // startFromLastPoint.
    if (other != nullptr && other->getValueType() == kBall) unschedule(&GamePlayView::updateCamera);
}

void GamePlayView::clearClouds() {
    LevelView::clearClouds();
    unschedule(&GamePlayView::windGlobalStep);
    if (windLayer_ != nullptr) windLayer_->removeAllChildren();
}

void GamePlayView::update(float dt) {
    // Written as a negated test so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    // A long frame slows the game instead of making one big physics step: 0.2 s counts as 0.0333
    // s, while 0.06 s is still under the limit and passes whole.
    if (dt > kLongFrame) dt = kLongFrameStep;
    // The clock goes first because the world is stepped by the scaled currentDT it sets: dt 0.016
    // at timeScale 0.5 steps the world by 0.008.
    GamePlayTimer::updateTimer(dt);
    getPhysicsWorld()->step(GamePlayTimer::currentDT, brisk::PhysicsWorld::kVelocityIterations,
                             brisk::PhysicsWorld::kPositionIterations, brisk::PhysicsWorld::kParticleIterations);
}

void GamePlayView::onExit() {
    // Nulling the pointer keeps the destructor from releasing the listener a second time and makes
    // later setDefaultTouch calls do nothing.
    if (touchListener_ != nullptr) {
        brisk::Stage::shared().inputRouter().removeListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    LevelView::onExit();
}
