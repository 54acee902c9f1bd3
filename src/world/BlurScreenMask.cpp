#include "world/BlurScreenMask.h"

#include <cmath>
#include <utility>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/base/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/input/TouchListener.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Stage.h"
#include "platform/SystemManager.h"
#include "world/CameraRenderNode.h"

const char* const BlurScreenMask::kLightBlurSource =
    "\n"
    "precision mediump float;\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform vec2 unit;\n"
    "vec4 tap(float i, float j) { return texture2D(u_texture, v_texCoord + vec2(i * unit.x, j * unit.y)); }\n"
    "void main() {\n"
    "    vec4 sum = (tap(-5.0, -5.0) + tap(5.0, -5.0) + tap(-5.0, 5.0) + tap(5.0, 5.0)) * 0.0625;\n"
    "    sum += (tap(0.0, -5.0) + tap(-5.0, 0.0) + tap(5.0, 0.0) + tap(0.0, 5.0)) * 0.125;\n"
    "    sum += tap(0.0, 0.0) * 0.25;\n"
    "    gl_FragColor = sum;\n"
    "}\n";

namespace {

constexpr brisk::PixelFormat kPictureFormat = brisk::PixelFormat::RGB888;

// Weak devices blur with the lighter kernel.
const char* blurSource() {
    return SystemManager::getInstance()->isDevicePowerful() ? GLProgramFree::_GL_TextureBlurStep
                                                            : BlurScreenMask::kLightBlurSource;
}

}  // namespace

void BlurScreenMask::prepareAhead() {
    GLProgramStateFree::prepareOnFragment(blurSource());
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    // The mask's own texture and the second one the passes alternate with.
    brisk::RenderCanvas::prepare(std::floor(visible.width), std::floor(visible.height), kPictureFormat, 2);
}

BlurScreenMask* BlurScreenMask::create(brisk::Node* target, int passes) {
    return brisk::createInitialised<BlurScreenMask>(target, passes);
}

BlurScreenMask::BlurScreenMask() = default;

BlurScreenMask::~BlurScreenMask() {
    if (_blurSprite != nullptr) _blurSprite->release();
    if (_blurState != nullptr) _blurState->release();
    if (_second != nullptr) _second->release();
    if (_touchBlocker != nullptr) _touchBlocker->release();
}

bool BlurScreenMask::init(brisk::Node* target, int passes) {
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    const float width = std::floor(visible.width), height = std::floor(visible.height);
    if (!RenderCanvas::init(width, height, kPictureFormat)) return false;
    // The canvas is anchored at its centre: centred on the visible area, its picture covers the screen.
    setPosition(width * 0.5f, height * 0.5f);
    _second = brisk::RenderTarget::create(RenderCanvas::target()->pixelsWide(), RenderCanvas::target()->pixelsHigh(), kPictureFormat);
    if (_second == nullptr) return false;
    _second->retain();
    // The picture stays up as long as a page is open, the game in the background meanwhile, so a new GL
    // context gets back the capture and the last pass (each read back a frame after it is drawn). The
    // passes between are not read back: a readback waits for the GPU, and the passes are spread over
    // frames so that opening a page never stalls one.

    _blurState = GLProgramStateFree::createOnFragment(blurSource());
    if (_blurState == nullptr) {
        BRISK_LOG_ERROR("blur screen mask: the blur program does not build");
        return false;
    }
    _blurState->setVec2("unit", brisk::Vec2(1.0f / width, 1.0f / height));

    _blurSprite = brisk::Sprite::createWithTexture(texture());
    if (_blurSprite == nullptr) return false;
    _blurSprite->retain();
    _blurSprite->setFlippedY(true);
    _blurSprite->setShaderState(_blurState);
    // Every texel of a pass is replaced: the picture has no alpha to blend with.
    _blurSprite->setBlendFunc(brisk::BlendFunc::disabled());
    _blurSprite->setPosition(width * 0.5f, height * 0.5f);

    blurTargetOnce(target, passes);

    _touchBlocker = brisk::TouchListener::createBlocking();
    if (_touchBlocker == nullptr) return false;
    _touchBlocker->retain();
    brisk::Stage::shared().inputRouter().addListener(_touchBlocker, this);
    return true;
}

brisk::Texture* BlurScreenMask::textureAt(int index) const { return index == 0 ? texture() : _second->texture(); }

brisk::Texture* BlurScreenMask::getShownTexture() const { return textureAt(_shown); }

void BlurScreenMask::blurTargetOnce(brisk::Node* target, int passes) {
    if (target == nullptr || passes < 1) return;
    sprite()->stopAllActions();
    sprite()->setOpacity(255);
    _remaining = passes;
    _shown = 0;
    sprite()->setTexture(texture());
    CameraRenderNode::setRenderVisiting(true);
    brisk::Renderer* renderer = brisk::Renderer::current();
    beginWithClear(brisk::RgbaF(0, 0, 0, 0), renderer);
    if (renderer != nullptr) {
        const brisk::Node* parent = target->parent();
        target->visit(renderer, parent != nullptr ? parent->nodeToWorldTransform() : brisk::Mat4::identity(), 0);
    }
    end();
    _toKeep = RenderCanvas::target();
    CameraRenderNode::setRenderVisiting(false);
    scheduleUpdate();
}

void BlurScreenMask::update(float) {
    if (_toKeep != nullptr) std::exchange(_toKeep, nullptr)->keepDrawnPixels();
    if (_remaining <= 0) {
        unscheduleUpdate();
        return;
    }
    // One pass: the latest picture, blurred, into the other texture, which is then the one shown.
    const int next = 1 - _shown;
    if (brisk::Renderer* renderer = brisk::Renderer::current()) {
        brisk::Texture* source = textureAt(_shown);
        // A pass is drawn texel for texel and its taps lie whole texels apart, so nearest sampling reads
        // the colours filtering would, at a quarter of the reads; the picture is shown filtered.
        const bool texelAligned = source->pixelsWide() == static_cast<int>(contentSize().width) &&
                                  source->pixelsHigh() == static_cast<int>(contentSize().height);
        if (texelAligned) source->setSmooth(false);
        _blurSprite->setTexture(source);
        if (next == 0) {
            begin(renderer);
        } else {
            _second->begin(*renderer);
        }
        _blurSprite->visit(renderer, brisk::Mat4::identity(), 0);
        if (next == 0) {
            end();
        } else {
            _second->end(*renderer);
        }
        if (texelAligned) source->setSmooth(true);
        if (_remaining == 1) _toKeep = next == 0 ? RenderCanvas::target() : _second;
        _shown = next;
        sprite()->setTexture(textureAt(_shown));
    }
    --_remaining;
}

void BlurScreenMask::viewFadeOut(float seconds) {
    sprite()->stopAllActions();
    sprite()->runAction(brisk::Sequence::create(
        {brisk::Tween::fadeTo(seconds, 0), brisk::Instant::call([this] { setVisible(false); })}));
}

void BlurScreenMask::onExit() {
    if (_touchBlocker != nullptr) {
        brisk::Stage::shared().inputRouter().removeListener(_touchBlocker);
        _touchBlocker->release();
        _touchBlocker = nullptr;
    }
    RenderCanvas::onExit();
}
