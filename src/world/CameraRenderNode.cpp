/*
 * Draws its children either straight or into a square texture, whose sprite is then shown with a
 * distortion program and a tint. An effect call sets the step and drawing mode through
 * startEffect, writes its starting uniforms, tint and flash, and leaves the rest to update, which
 * runs the current step. The shakes share one program state and one clock, so two of them cannot
 * run side by side. The shield wave has no end of its own: it goes on until another effect or
 * removeRenderEffect takes over. Steps advance in plain drawing too, so timelines last equally
 * long on a weak device.
 */
#include "world/CameraRenderNode.h"

#include <cmath>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "core/GameIOTools.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Stage.h"
#include "platform/SystemManager.h"

namespace {

constexpr int kFlashZ = 999;
// The wave's scale once its strength has settled at 0.5.
constexpr float kOneSixth = 0.16666667f;

// A start between 0 and 1 in steps of 0.001, so that repeated effects need not begin at the same
// point of their pattern.
float randomEffectTime() { return static_cast<float>(brisk::Random::integer(0, 1000)) * 0.001f; }

// A program state over `fragment`, or null with a log line when the program does not build.
GLProgramStateFree* buildState(const char* fragment, const char* name) {
    // The reference belongs to the caller; the effect structs give it back in their destructors.
    GLProgramStateFree* state = GLProgramStateFree::createOnFragment(fragment);
    if (state == nullptr) BRISK_LOG_WARN("camera render node: the %s program does not build; the effect draws plainly", name);
    return state;
}

// GL also answers -1 for a uniform the program does not have, so the setters below skip a missing
// program and a missing uniform alike.
GLint locationOf(GLProgramStateFree* state, const char* uniform) {
    return state != nullptr ? state->program()->uniformLocation(uniform) : -1;
}

void bindNormalMap(GLProgramStateFree* state) {
    if (state != nullptr && !state->bindWaterNormalMap()) {
        BRISK_LOG_WARN("camera render node: no normal map \"%s\"", GLProgramFree::kWaterNormalMap);
    }
}

void setFloat(GLProgramStateFree* state, GLint location, float value) {
    if (state != nullptr && location >= 0) state->setFloat(location, value);
}

void setVec2(GLProgramStateFree* state, GLint location, brisk::Vec2 value) {
    if (state != nullptr && location >= 0) state->setVec2(location, value);
}

// The render texture is a square as high as the visible area, so it covers the screen turned any way.
float renderTextureSide() { return std::floor(brisk::Stage::shared().visibleSize().height); }
constexpr brisk::PixelFormat kRenderTextureFormat = brisk::PixelFormat::RGBA4444;

// Clamps before the cast, because converting a float outside the byte's range is undefined in C++.
// The fraction is cut off: 127.9 gives 127.
std::uint8_t byteOf(float value) {
    if (value <= 0.0f) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

bool CameraRenderNode::is_visiting_by_render_texture = false;

void CameraRenderNode::setRenderVisiting(bool visiting) { is_visiting_by_render_texture = visiting; }

CameraRenderNode::EffectWave::EffectWave() {
    state = buildState(GLProgramFree::_GL_WaveEffect, "wave");
    scale = locationOf(state, "scale");
    time = locationOf(state, "time");
    refraction = locationOf(state, "refraction");
    offset = locationOf(state, "offset");
    bindNormalMap(state);
    waveTime = randomEffectTime();
}

CameraRenderNode::EffectWave::~EffectWave() {
    if (state != nullptr) state->release();
}

CameraRenderNode::EffectShake::EffectShake() {
    state = buildState(GLProgramFree::_GL_WaveShake, "shake");
    scale = locationOf(state, "scale");
    multiple = locationOf(state, "multiple");
    time0 = locationOf(state, "time0");
    time1 = locationOf(state, "time1");
    offset = locationOf(state, "offset");
    bindNormalMap(state);
    shakeTime = randomEffectTime();
}

CameraRenderNode::EffectShake::~EffectShake() {
    if (state != nullptr) state->release();
}

CameraRenderNode::EffectGrey::EffectGrey() {
    state = buildState(GLProgramFree::_GL_GreyChange, "grey");
    multiple = locationOf(state, "multiple");
}

CameraRenderNode::EffectGrey::~EffectGrey() {
    if (state != nullptr) state->release();
}

void CameraRenderNode::prepareAhead() {
    for (const char* fragment : {GLProgramFree::_GL_WaveEffect, GLProgramFree::_GL_WaveShake, GLProgramFree::_GL_GreyChange})
        GLProgramStateFree::prepareOnFragment(fragment);
    // The same side and format as in init, so what is prepared here matches what the next node
    // asks for.
    const float side = renderTextureSide();
    brisk::RenderCanvas::prepare(side, side, kRenderTextureFormat);
}

CameraRenderNode* CameraRenderNode::create() { return brisk::createInitialised<CameraRenderNode>(); }

CameraRenderNode::CameraRenderNode() : _powerful(SystemManager::getInstance()->isDevicePowerful()) {}

// Gives back the references taken in init; all three pointers stay null when the texture could not
// be made.
CameraRenderNode::~CameraRenderNode() {
    if (_renderTexture != nullptr) _renderTexture->release();
    if (_renderSprite != nullptr) _renderSprite->release();
    if (_defaultState != nullptr) _defaultState->release();
}

bool CameraRenderNode::init() {
    if (!Node::init()) return false;
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    _textureSide = renderTextureSide();
    // A visible area 720 wide and 1280 high gives a side of 1280 and an offset of 280. Where the
    // width is the larger, the offset is negative.
    _textureOffset = (visible.height - visible.width) * 0.5f;
    _renderTexture = brisk::RenderCanvas::create(_textureSide, _textureSide, kRenderTextureFormat);
    if (_renderTexture == nullptr) {
        // Without a texture every effect stays in plain drawing, which the weak-device path already is.
        BRISK_LOG_WARN("camera render node: no render texture; effects draw plainly");
        // Makes visit choose plain drawing even when an effect has set a drawing mode. The node
        // itself stays usable, hence the true result.
        _powerful = false;
        return true;
    }
    _renderTexture->retain();
    _renderSprite = _renderTexture->sprite();
    _renderSprite->retain();
    // Kept so that removeRenderEffect can put the sprite's own program back after an effect has
    // replaced it.
    _defaultState = _renderSprite->shaderState();
    if (_defaultState != nullptr) _defaultState->retain();
    _renderSprite->setPosition(position().x + _textureOffset, position().y);
    return true;
}

void CameraRenderNode::setPosition(float x, float y) {
    Node::setPosition(x, y);
    // The sprite is not a child of this node and is drawn with the parent's transform, so it has
    // to be moved by hand whenever the node moves.
    if (_renderSprite != nullptr) _renderSprite->setPosition(x + _textureOffset, y);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CameraRenderNode::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform,
                             std::uint32_t parentFlags) {
    if (_drawingMode != nullptr && _powerful) {
        (this->*_drawingMode)(renderer, parentTransform, parentFlags);
    } else {
        visitByNode(renderer, parentTransform, parentFlags);
    }
}

void CameraRenderNode::visitByNode(brisk::Renderer* renderer, const brisk::Mat4& parentTransform,
                                   std::uint32_t parentFlags) {
    Node::visit(renderer, parentTransform, parentFlags);
}

void CameraRenderNode::visitByRender(brisk::Renderer* renderer, const brisk::Mat4& parentTransform,
                                     std::uint32_t parentFlags) {
    // Checked here because the sprite is visited directly below and knows nothing of this node's
    // visibility.
    if (!isVisible()) return;
    if (renderer == nullptr || _renderTexture == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);  // logic-only frames keep transforms current
        return;
    }
    if (!is_visiting_by_render_texture) {
        _renderTexture->beginWithClear(brisk::RgbaF(0, 0, 0, 0), renderer);
        Node::visit(renderer, parentTransform, parentFlags);
        _renderTexture->end();
    }
    _renderSprite->visit(renderer, parentTransform, parentFlags);
}

void CameraRenderNode::update(float dt) {
    // Reached when the update is still scheduled after the effect has gone; it then takes itself
    // off.
    if (_effectStep == nullptr) {
        unscheduleUpdate();
        return;
    }
    brisk::Retained<CameraRenderNode> self(this);  // a step may end in the owner dropping this node
    (this->*_effectStep)(dt);
}

// ---- Common parts -----------------------------------------------------------------------------------

void CameraRenderNode::startEffect(GLProgramStateFree* state, EffectStep step, bool keepDrawingMode,
                                   bool removeFlash) {
    // A missing state is never installed on the sprite: that effect runs in plain drawing instead.
    if (state == nullptr) {
        // Holds even with keepDrawingMode: a shield break without its program leaves the texture
        // drawing that the wave had set up.
        _drawingMode = nullptr;
    } else {
        // With keepDrawingMode the mode of the running effect carries on, so a break that follows
        // a wave in plain drawing stays plain as well.
        if (!keepDrawingMode) _drawingMode = &CameraRenderNode::visitByRender;
        if (_renderSprite != nullptr) _renderSprite->setShaderState(state);
    }
    _effectStep = step;
    // The wave has its own clock. The other effects started here are shakes, and the reset of
    // their shared clock makes the falloff begin at 1 again.
    if (step == &CameraRenderNode::effectShieldWaveStep) {
        _waveElapsed = 0.0f;
        _wave.waveTime = randomEffectTime();
    } else {
        _shakeElapsed = 0.0f;
        _shake.shakeTime = randomEffectTime();
    }
    scheduleUpdate();
    // Must come before the caller adds its new flash: addFlashLayer overwrites the pointer, and
    // the old layer would stay among the children with nothing left to remove it.
    if (removeFlash) removeFlashLayer();
}

void CameraRenderNode::setShakeStart(float offset, float multiple, bool setScale) {
    if (setScale) setFloat(_shake.state, _shake.scale, 0.1f);
    setVec2(_shake.state, _shake.time0, {0.0f, 0.0f});
    setVec2(_shake.state, _shake.time1, {0.0f, 0.0f});
    setFloat(_shake.state, _shake.offset, offset);
    setFloat(_shake.state, _shake.multiple, multiple);
}

// The factor f falls in a straight line from 1 and the shake is over once it is below 0, so k is
// one divided by the length in seconds. With k = 1.6 a shake lasts 0.625 s, and f is 0.6 after
// 0.25 s.
bool CameraRenderNode::shakeStep(float dt, float k, float& f) {
    _shake.shakeTime += dt;
    _shakeElapsed += dt;
    // Wrapped to stay below 1. The two time values move against each other in x and together in y:
    // b = 0.25 gives (0.25, 0.25) and (0.75, 0.25).
    const float b = std::fmod(_shake.shakeTime, 1.0f);
    setVec2(_shake.state, _shake.time0, {b, b});
    setVec2(_shake.state, _shake.time1, {1.0f - b, b});
    f = 1.0f - _shakeElapsed * k;
    return f >= 0.0f;
}

void CameraRenderNode::endShake() {
    setFloat(_shake.state, _shake.offset, 0.0f);
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(255, 255, 255));
    removeRenderEffect();
}

void CameraRenderNode::addFlashLayer(const brisk::Rgb8& color, std::uint8_t opacity) {
    const float side = brisk::Stage::shared().visibleSize().height;
    _flashLayer = brisk::ColorLayer::create(brisk::Rgba8(color.r, color.g, color.b, opacity), side, side);
    if (_flashLayer == nullptr) return;
    _flashLayer->setBlendFunc(brisk::BlendFunc::additive());
    // Shifts the square by half its side on both axes, -640 for a height of 1280. As a child, the
    // layer is drawn into the render texture with the world and so passes through the distortion
    // and tint too.
    _flashLayer->setPosition(-side * 0.5f, -side * 0.5f);
    addChild(_flashLayer, kFlashZ);
}

void CameraRenderNode::removeFlashLayer() {
    if (_flashLayer == nullptr) return;
    _flashLayer->removeFromParent(true);
    // Cleared because steps test this pointer before they set the opacity, and would otherwise
    // reach a layer that has been removed.
    _flashLayer = nullptr;
}

void CameraRenderNode::removeRenderEffect() {
    _drawingMode = nullptr;
    // Clearing the step also lets effectBucketShake start again, since it gives way while a step
    // is set.
    _effectStep = nullptr;
    unscheduleUpdate();
    removeFlashLayer();
    if (_renderSprite != nullptr) {
        _renderSprite->setColor(brisk::Rgb8(255, 255, 255));
        _renderSprite->setShaderState(_defaultState);
    }
}

// ---- Shakes -----------------------------------------------------------------------------------------

void CameraRenderNode::effectDeathShake() {
    startEffect(_shake.state, &CameraRenderNode::effectDeathShakeStep, false, true);
    setShakeStart(0.24f, 0.5f, true);
    // The dark red from which the step's tint starts its way to white.
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(127, 0, 0));
}

void CameraRenderNode::effectDeathShakeStep(float dt) {
    float f = 0.0f;
    if (!shakeStep(dt, 0.999999f, f)) {
        removeRenderEffect();
        return;
    }
    // Squaring f makes the shake die away quickly at first and softly at the end: after half a
    // second f is 0.5 and the offset is down from 0.24 to 0.06.
    setFloat(_shake.state, _shake.offset, 0.24f * f * f);
    // The tint goes from dark red to white in the first 0.32 s, well before the shake ends. At
    // 0.16 s c is 0.5 and the colour is (191, 127, 127).
    if (_shakeElapsed < 0.32f) {
        const float c = _shakeElapsed / 0.32f;
        const int g = static_cast<int>(c * 255.0f);
        if (g <= 254 && _renderSprite != nullptr) {
            _renderSprite->setColor(brisk::Rgb8(byteOf(c * 128.0f + 127.0f), byteOf(static_cast<float>(g)),
                                                byteOf(static_cast<float>(g))));
        }
    }
}

void CameraRenderNode::effectReviveShake() {
    startEffect(_shake.state, &CameraRenderNode::effectReviveShakeStep, false, true);
    setShakeStart(0.08f, 1.2f, true);
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(255, 255, 255));
    addFlashLayer(brisk::Rgb8(0, 127, 71), 255);
}

void CameraRenderNode::effectReviveShakeStep(float dt) {
    float f = 0.0f;
    // Ends after about 0.83 s.
    if (!shakeStep(dt, 1.2f, f)) {
        endShake();
        return;
    }
    // Runs from 1.2, the value set at the start, down to 0.5.
    setFloat(_shake.state, _shake.multiple, 0.7f * f + 0.5f);
    setFloat(_shake.state, _shake.offset, 0.08f * f * f);
    // The flash starts at full opacity but drops to 191 or less with the first step, then follows
    // the square of f: 47 at f = 0.5.
    if (_flashLayer != nullptr) _flashLayer->setOpacity(byteOf(191.0f * f * f));
}

void CameraRenderNode::effectBucketShake() {
    // The weakest claim of all the effects: a bucket shake is dropped while another effect, or an
    // earlier bucket shake, is running, whereas the other shakes replace what runs.
    if (_effectStep != nullptr) return;
    startEffect(_shake.state, &CameraRenderNode::effectBucketShakeStep, false, false);
    setShakeStart(0.28f, 0.5f, false);
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(255, 255, 255));
}

void CameraRenderNode::effectBucketShakeStep(float dt) {
    float f = 0.0f;
    if (!shakeStep(dt, 1.6f, f)) {
        endShake();
        return;
    }
    setFloat(_shake.state, _shake.offset, 0.28f * f * f);
}

void CameraRenderNode::effectFinishShake() {
    startEffect(_shake.state, &CameraRenderNode::effectFinishShakeStep, false, true);
    setShakeStart(0.24f, 0.5f, true);
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(255, 255, 255));
    addFlashLayer(brisk::Rgb8(255, 207, 0), 255);
}

void CameraRenderNode::effectFinishShakeStep(float dt) {
    float f = 0.0f;
    if (!shakeStep(dt, 1.2f, f)) {
        endShake();
        return;
    }
    setFloat(_shake.state, _shake.offset, 0.24f * f * f);
    // Unlike the revive flash, this one fades from full opacity without a drop at the first step:
    // f = 0.5 gives 63.
    if (_flashLayer != nullptr) _flashLayer->setOpacity(byteOf(255.0f * f * f));
}

// ---- Shield -----------------------------------------------------------------------------------------

void CameraRenderNode::effectShieldWave() {
    startEffect(_wave.state, &CameraRenderNode::effectShieldWaveStep, false, true);
    // The step lowers the strength from 1 to 0.5, and the part above 0.5 is the opening surge.
    _strength = 1.0f;
    _timeSpeed = 1.0f;
    _offsetFactor = 1.0f;
    setFloat(_wave.state, _wave.scale, kOneSixth);
    setVec2(_wave.state, _wave.time, {0.0f, 0.0f});
    setFloat(_wave.state, _wave.offset, 0.00333333f);
    setFloat(_wave.state, _wave.refraction, 0.0f);
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(255, 255, 255));
    addFlashLayer(brisk::Rgb8(0, 191, 255), 191);
    // The flash sinks from 191 to 31 and then stays there as a faint glow until it is removed.
    if (_flashLayer != nullptr) _flashLayer->runAction(brisk::Tween::fadeTo(0.24f, 31));
}

void CameraRenderNode::effectShieldWaveStep(float dt) {
    // Wave time runs at a fifteenth of real time, so the pattern repeats every 15 s, or every 2.25
    // s once effectShieldTouch has raised the speed.
    _wave.waveTime += dt * 0.0666666f * _timeSpeed;
    _waveElapsed += dt;
    const float c = std::fmod(_wave.waveTime, 1.0f);
    // Taken before the strength is lowered, so scale and offset use the value from the start of
    // this step.
    float e = _strength - 0.5f;
    // The surge lasts 0.75 s, and the scale falls with the square of e from about 0.333 to 0.167.
    if (_strength > 0.5f) {
        float next = _strength - dt * 0.666667f;
        float scale = 0.0f;
        // Landing on exactly 0.5 ends the surge and, with it, the writes to the scale. A scale set
        // by effectShieldTouch after that therefore stays, while one set during the surge is
        // overwritten by the next step.
        if (next < 0.5f) {
            next = 0.5f;
            scale = kOneSixth;
            e = 0.0f;
        } else {
            scale = e * e * 0.666666f + kOneSixth;
        }
        _strength = next;
        setFloat(_wave.state, _wave.scale, scale);
    }
    // About 0.037 at the start of the surge, 0.0033 once settled and 0.022 after a shield touch.
    setFloat(_wave.state, _wave.offset, _offsetFactor * 0.00333333f + e * 0.066667f);
    setVec2(_wave.state, _wave.time, {c, c});
}

void CameraRenderNode::effectShieldTouch() {
    // A touch speeds up a running wave and does nothing during a break or any other effect.
    if (_effectStep != &CameraRenderNode::effectShieldWaveStep) return;
    _timeSpeed = 6.6666665f;
    _offsetFactor = 6.66666f;
    setFloat(_wave.state, _wave.scale, 0.27777785f);
    removeFlashLayer();
    addFlashLayer(brisk::Rgb8(255, 191, 0), 127);
    if (_flashLayer != nullptr) {
        // Drops from 127 to 71 and then flickers between 71 and 95, fifteen times a second, until
        // the layer is removed.
        _flashLayer->runAction(brisk::RepeatForever::create(brisk::Sequence::create(
            {brisk::Tween::fadeTo(0.0333333f, 71), brisk::Tween::fadeTo(0.0333333f, 95)})));
    }
}

void CameraRenderNode::effectShieldBreak() {
    // There is a shield to break only while the wave runs; this also ignores a second call during
    // the break itself.
    if (_effectStep != &CameraRenderNode::effectShieldWaveStep) return;
    startEffect(_shake.state, &CameraRenderNode::effectShieldBreakStep, true, true);
    setShakeStart(0.16f, 1.0f, true);
    if (_renderSprite != nullptr) _renderSprite->setColor(brisk::Rgb8(255, 63, 0));
}

void CameraRenderNode::effectShieldBreakStep(float dt) {
    float f = 0.0f;
    if (!shakeStep(dt, 0.999999f, f)) {
        endShake();
        return;
    }
    // Falls from 1 to 0.5 along with f, while the offset below falls with its square.
    setFloat(_shake.state, _shake.multiple, 0.5f * f + 0.5f);
    setFloat(_shake.state, _shake.offset, 0.16f * f * f);
    if (_renderSprite != nullptr) {
        // Fades from orange red to white as f goes from 1 to 0; halfway, at f = 0.5, the colour is
        // (255, 159, 127).
        _renderSprite->setColor(brisk::Rgb8(255, byteOf(255.0f - 191.0f * f), byteOf(255.0f - 255.0f * f)));
    }
}

// ---- Grey -------------------------------------------------------------------------------------------

void CameraRenderNode::effectDeathGreyStep(float dt) {
    _greyAmount += dt * 0.25f;
    if (_greyAmount < 1.0f) {
        setFloat(_grey.state, _grey.multiple, _greyAmount);
        return;
    }
    _effectStep = nullptr;
    unscheduleUpdate();
}
