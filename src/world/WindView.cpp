/*
 * Replaces the level's gravity while the ball is in wind zones and moves the small sprites that
 * show the wind. Contact callbacks keep the static list of zones holding the ball, and
 * updateGlobalWind() turns that list into the world's gravity and the acceleration that the global
 * sprites read each frame. A zone needs setResource() to get its size, force and sensor body; its
 * link then brings the contacts to it. Sprites work from a start point and elapsed time, not from
 * their last position.
 */
#include "world/WindView.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/SpriteBatch.h"
#include "level/ResourceWind.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "world/GamePlayCache.h"
#include "world/LevelView.h"
#include "world/PhysicsPolygonBuilder.h"

namespace {

constexpr float kPointsPerMetre = brisk::PhysicsWorld::kPointsPerMetre;

}  // namespace

// Only the zones the ball has entered and not left, as plain pointers that own nothing; a zone
// must leave the list before it is freed, which onExit() and the destructor see to.
std::vector<WindView*> WindView::_all_wind_views;
// Acceleration in points per second squared, measured against normal gravity, so it is zero when
// no wind blows.
brisk::Vec2 WindView::_wind_gravity_global;
brisk::Vec2 WindView::_global_screen_origin;
brisk::Rgb8 WindView::windUnitColor = brisk::Rgb8(255, 255, 255);
bool WindView::windUnitRotate = true;

namespace {

brisk::ImageFrame* randomWindFrame() {
    const int index = brisk::Random::integer(0, GamePlayCache::kWindFrames - 1);
    return GamePlayCache::getInstance()->windFrames[static_cast<std::size_t>(index)].get();
}

void setWorldGravity(const b2Vec2& gravity) {
    if (LevelView::instance != nullptr) LevelView::instance->getPhysicsWorld()->setGravity(gravity);
}

}  // namespace

// ---- Sprites ----------------------------------------------------------------------------------------

WindView::WindSprite::WindSprite()
    : _startRotation(static_cast<float>(brisk::Random::integer(0, 359))),
      _spinAcceleration(static_cast<float>(brisk::Random::integer(-720, 720))),
      _velocity(static_cast<float>(brisk::Random::integer(-128, 128)), static_cast<float>(brisk::Random::integer(-128, 128))) {}

bool WindView::WindSprite::initInZone(const brisk::Vec2& zoneSize, const brisk::Vec2& acceleration) {
    brisk::ImageFrame* frame = randomWindFrame();
    if (frame == nullptr || !initWithFrame(frame)) return false;
    setColor(windUnitColor);
    _zoneSize = zoneSize;
    _acceleration = acceleration;
    _startPosition = {static_cast<float>(brisk::Random::integer(0, static_cast<int>(zoneSize.x))),
                      static_cast<float>(brisk::Random::integer(0, static_cast<int>(zoneSize.y)))};
    setPosition(_startPosition);
    scheduleUpdate();
    return true;
}

// Computes start + velocity * t + acceleration * t² / 2 afresh each time, so rounding does not
// build up from frame to frame. A changed acceleration applies to the whole elapsed time, not just
// from now on.
void WindView::WindSprite::move(const brisk::Vec2& acceleration) {
    const float t = _elapsed;
    setPosition(_startPosition + _velocity * t + acceleration * (t * t * 0.5f));
    if (windUnitRotate) setRotation(_startRotation + _spinAcceleration * t * t * 0.5f);
}

void WindView::WindSprite::update(float dt) {
    _elapsed += dt;
    if (_elapsed > kSpriteLife) {
        removeFromParent(true);
        return;
    }
    move(_acceleration);
    // Wrapped through its start, so the next frames continue from the other side.
    const brisk::Vec2 at = position();
    // Moving the start by one zone width shifts the later positions alike: in a 720-point zone, a
    // sprite at -5 has 720 added to its start and goes on from about 715 next frame.
    if (at.x < 0.0f) _startPosition.x += _zoneSize.x;
    if (at.x > _zoneSize.x) _startPosition.x -= _zoneSize.x;
    if (at.y < 0.0f) _startPosition.y += _zoneSize.y;
    if (at.y > _zoneSize.y) _startPosition.y -= _zoneSize.y;
}

bool WindView::WindSpriteGlobal::init() {
    // Sprite::initWithFrame would come back here through the virtual init: set the frame afterwards.
    brisk::ImageFrame* frame = randomWindFrame();
    if (frame == nullptr || !Sprite::init()) return false;
    setFrame(frame);
    _startPosition = _global_screen_origin + brisk::Vec2(static_cast<float>(brisk::Random::integer(0, 1080)),
                                                         static_cast<float>(brisk::Random::integer(0, 1920)));
    setPosition(_startPosition);
    if (windUnitRotate) setRotation(_startRotation);
    setColor(windUnitColor);
    scheduleUpdate();
    return true;
}

void WindView::WindSpriteGlobal::update(float dt) {
    _elapsed += dt;
    if (_elapsed > kSpriteLife) {
        // Fades by 8 a frame, whatever the frame time. The test comes before the subtraction so
        // the byte cannot wrap below zero: from 255, 31 steps reach 7 and the next frame removes
        // the sprite.
        if (opacity() <= 8) {
            removeFromParent(true);
            return;
        }
        setOpacity(static_cast<std::uint8_t>(opacity() - 8));
    }
    move(_wind_gravity_global);
    // One wrap into the window, for this frame's drawing only: the next frame starts from the formula.
    brisk::Vec2 at = position();
    if (at.x < _global_screen_origin.x) at.x += kWindowWidth;
    else if (at.x > _global_screen_origin.x + kWindowWidth) at.x -= kWindowWidth;
    if (at.y < _global_screen_origin.y) at.y += kWindowHeight;
    else if (at.y > _global_screen_origin.y + kWindowHeight) at.y -= kWindowHeight;
    setPosition(at);
}

void WindView::spawnGlobalSprite(brisk::SpriteBatch* windLayer) {
    if (windLayer == nullptr) return;
    auto* sprite = brisk::createInitialised<WindSpriteGlobal>();
    if (sprite == nullptr) return;
    if (sprite->texture() != windLayer->texture()) return;  // dropped with the pool
    windLayer->addChild(sprite);
}

// ---- Zone -------------------------------------------------------------------------------------------

WindView* WindView::create(ResourceWind* wind) {
    WindView* view = brisk::createInitialised<WindView>();
    // With a null wind the zone keeps its default size and has no body.
    if (view != nullptr) view->setResource(wind);
    return view;
}

WindView::WindView() : PhysicsLinkValue(kNone) {}

WindView::~WindView() {
    auto found = std::find(_all_wind_views.begin(), _all_wind_views.end(), this);
    if (found != _all_wind_views.end()) _all_wind_views.erase(found);
}

bool WindView::init() { return Node::init(); }

b2Body* WindView::getBody() const { return _lifetime.expired() ? nullptr : _body; }

void WindView::destroyBody() {
    if (b2Body* body = getBody()) {
        // Box2D ends a body's contacts while destroying it; with the link cleared first, those
        // ends do not come back to this zone.
        PhysicsLinkValue::unlinkData(body);
        _world->destroyBody(body);
    }
    _body = nullptr;
}

void WindView::setResource(ResourceWind* wind) {
    if (wind == nullptr) return;
    _size = wind->size;
    // One per million square points, rounded down but at least 1: 720 x 480 gives 0.35, so 1; 2000
    // x 1600 gives 3.2, so 3.
    _countLimit = std::max(1, static_cast<int>(_size.x * _size.y * 0.000001f));
    _force = wind->force;
    // The + 1 cancels normal gravity, which equals a force of (0, -1): a zone with that force
    // leaves its sprites unaccelerated.
    _spriteAcceleration = {_force.x * kGravity * kPointsPerMetre, (_force.y + 1.0f) * kGravity * kPointsPerMetre};
    // A second resource replaces the first body instead of adding to it.
    destroyBody();
    if (LevelView::instance != nullptr) {
        const float w = _size.x / kPointsPerMetre, h = _size.y / kPointsPerMetre;
        b2PolygonShape box;
        // A zone whose rectangle is not a proper box (no area, not finite) senses nothing.
        if (PhysicsPolygonBuilder::makeShape({{0, 0}, {0, h}, {w, h}, {w, 0}}, box)) {
            box.m_radius = 0.01f;
            _world = LevelView::instance->getPhysicsWorld();
            b2BodyDef definition;
            definition.type = b2_staticBody;
            _body = _world->createBody(definition);
            if (_body != nullptr) {
                b2FixtureDef fixture = brisk::PhysicsFixture::make(&box);
                fixture.isSensor = true;
                _world->createFixture(_body, fixture);
                _lifetime = _world->lifetime();
                linkData(_body);
            }
        } else {
            BRISK_LOG_WARN("WindView: a %.1f x %.1f zone is no rectangle; it has no body", _size.x, _size.y);
        }
    }
    setPosition(wind->position);
}

void WindView::setPosition(float x, float y) {
    if (b2Body* body = getBody()) _world->setTransform(body, {x / kPointsPerMetre, y / kPointsPerMetre}, 0.0f);
    Node::setPosition(x, y);
}

void WindView::onBodyContack(PhysicsLinkValue* other) {
    if (other == nullptr || other->getValueType() != kBall) return;
    // Listed once per zone: a second entry would count its force twice and outlast the single
    // erase on leaving.
    if (std::find(_all_wind_views.begin(), _all_wind_views.end(), this) == _all_wind_views.end()) {
        _all_wind_views.push_back(this);
    }
    updateGlobalWind();
}

void WindView::onBodyContackOut(PhysicsLinkValue* other) {
    if (other == nullptr || other->getValueType() != kBall) return;
    auto found = std::find(_all_wind_views.begin(), _all_wind_views.end(), this);
    if (found != _all_wind_views.end()) _all_wind_views.erase(found);
    updateGlobalWind();
}

void WindView::updateGlobalWind() {
    if (_all_wind_views.empty()) {
        _wind_gravity_global = {0.0f, 0.0f};
        setWorldGravity({0.0f, -kGravity});
        return;
    }
    brisk::Vec2 sum;
    // Forces add up, and normal gravity is not part of the sum: zones (0.5, 0) and (0, 1) give (8,
    // 16) m/s², and the sprites get (8, 32) times the points per metre. A lone zone with zero
    // force means no gravity at all.
    for (WindView* zone : _all_wind_views) sum += zone->_force;
    setWorldGravity({kGravity * sum.x, kGravity * sum.y});
    _wind_gravity_global = {kGravity * kPointsPerMetre * sum.x, kPointsPerMetre * (kGravity * sum.y + kGravity)};
}

void WindView::clearWinds() {
    // Empties the list without touching the zones, which can join again at their next contact.
    _all_wind_views.clear();
    _wind_gravity_global = {0.0f, 0.0f};
    setWorldGravity({0.0f, -kGravity});
}

void WindView::windSpawnStep(float) {
    const int count = brisk::Random::integer(0, _countLimit);
    for (int i = 0; i < count; ++i) {
        auto* sprite = new (std::nothrow) WindSprite();
        if (sprite == nullptr) return;
        if (sprite->initInZone(_size, _spriteAcceleration)) addChild(sprite);
        // Drops the reference that new gave: the node's own keeps an added sprite alive, and a
        // failed one is freed here.
        sprite->release();
    }
}

void WindView::onExit() {
    // The gravity stays as it is until the next recomputation: the zone only stops counting.
    auto found = std::find(_all_wind_views.begin(), _all_wind_views.end(), this);
    if (found != _all_wind_views.end()) _all_wind_views.erase(found);
    destroyBody();
    Node::onExit();
}
