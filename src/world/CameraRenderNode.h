#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/GL.h"
#include "engine/scene/Node.h"
#include "world/GamePlayTimer.h"

namespace brisk {
class ColorLayer;
class RenderCanvas;
class ShaderState;
class Sprite;
}
class GLProgramStateFree;

// The node the level world hangs under. While no effect runs it draws its children like any node; while
// a screen effect runs (on a device powerful enough) it draws them into a square render texture and
// shows that texture through a distortion program, tinted and with an additive colour flash on top.
// On a weak device, or when an effect's program could not be built, the effect runs its timeline in
// plain drawing, where only its flash layer shows.
class CameraRenderNode : public brisk::Node, public GamePlayTimer {
public:
    // One program state over a fragment source of GLProgramFree, with the locations of its uniforms.
    // A program that does not build leaves a null state and no locations (plain drawing).
    struct EffectWave {
        EffectWave();
        ~EffectWave();
        EffectWave(const EffectWave&) = delete;
        EffectWave& operator=(const EffectWave&) = delete;
        GLProgramStateFree* state = nullptr;
        GLint scale = -1, time = -1, refraction = -1, offset = -1;
        float waveTime = 0.0f;
    };
    struct EffectShake {
        EffectShake();
        ~EffectShake();
        EffectShake(const EffectShake&) = delete;
        EffectShake& operator=(const EffectShake&) = delete;
        GLProgramStateFree* state = nullptr;
        GLint scale = -1, multiple = -1, time0 = -1, time1 = -1, offset = -1;
        float shakeTime = 0.0f;
    };
    struct EffectGrey {
        EffectGrey();
        ~EffectGrey();
        EffectGrey(const EffectGrey&) = delete;
        EffectGrey& operator=(const EffectGrey&) = delete;
        GLProgramStateFree* state = nullptr;
        GLint multiple = -1;
    };

    using EffectStep = void (CameraRenderNode::*)(float);
    using DrawingMode = void (CameraRenderNode::*)(brisk::Renderer*, const brisk::Mat4&, std::uint32_t);

    // Set while a blur mask captures the screen: a node in an effect then shows its last picture again
    // instead of rendering into its texture inside the mask's capture.
    static bool is_visiting_by_render_texture;
    static void setRenderVisiting(bool visiting);

    // Builds the effects' programs and the render texture ahead of the next node's creation, over
    // later frames (brisk::GLWorkAhead), so that the frame making the node does not.
    static void prepareAhead();
    static CameraRenderNode* create();
    CameraRenderNode();
    ~CameraRenderNode() override;
    bool init() override;

    using Node::setPosition;
    void setPosition(float x, float y) override;
    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void update(float dt) override;

    void visitByNode(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags);
    void visitByRender(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags);

    void effectDeathShake();
    void effectReviveShake();
    void effectBucketShake();
    void effectFinishShake();
    void effectShieldWave();
    void effectShieldTouch();
    void effectShieldBreak();
    void removeRenderEffect();

    void effectDeathShakeStep(float dt);
    void effectReviveShakeStep(float dt);
    void effectBucketShakeStep(float dt);
    void effectFinishShakeStep(float dt);
    void effectShieldWaveStep(float dt);
    void effectShieldBreakStep(float dt);
    void effectDeathGreyStep(float dt);

    // What the node shows, for its owner and tests.
    bool isPowerful() const { return _powerful; }
    EffectStep getEffectStep() const { return _effectStep; }
    bool isDrawingByRender() const { return _drawingMode != nullptr; }
    brisk::ColorLayer* getFlashLayer() const { return _flashLayer; }
    brisk::Sprite* getRenderSprite() const { return _renderSprite; }
    brisk::RenderCanvas* getRenderTexture() const { return _renderTexture; }
    GLProgramStateFree* getShakeState() const { return _shake.state; }
    GLProgramStateFree* getWaveState() const { return _wave.state; }
    GLProgramStateFree* getGreyState() const { return _grey.state; }
    float getTextureOffset() const { return _textureOffset; }

private:
    // The start every effect shares: drawing through the texture with `state` (kept as it is when
    // `keepDrawingMode`), the step, a fresh elapsed time and effect time, the update, no flash.
    void startEffect(GLProgramStateFree* state, EffectStep step, bool keepDrawingMode, bool removeFlash);
    // Advances the shake clock and its two time uniforms; false once the factor f fell below 0.
    bool shakeStep(float dt, float k, float& f);
    void setShakeStart(float offset, float multiple, bool setScale);
    void addFlashLayer(const brisk::Rgb8& color, std::uint8_t opacity);
    void removeFlashLayer();
    void endShake();

    bool _powerful = true;
    brisk::ColorLayer* _flashLayer = nullptr;
    float _textureOffset = 0.0f;
    float _textureSide = 0.0f;
    EffectStep _effectStep = nullptr;
    DrawingMode _drawingMode = nullptr;
    EffectWave _wave;
    EffectShake _shake;
    EffectGrey _grey;
    float _waveElapsed = 0.0f;
    float _strength = 0.0f;
    float _timeSpeed = 1.0f;
    float _offsetFactor = 1.0f;
    float _shakeElapsed = 0.0f;
    float _greyAmount = 0.0f;
    brisk::RenderCanvas* _renderTexture = nullptr;
    brisk::Sprite* _renderSprite = nullptr;
    brisk::ShaderState* _defaultState = nullptr;
};
