// The utility service's sprite effects, captures and sprite-sheet helpers.
#include "core/GameUtils.h"

#include <cmath>
#include <string>

#include "core/GLProgramFree.h"
#include "engine/math/Mat4.h"
#include "engine/platform/Files.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderState.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

// Turns an 8-bit colour channel into the 0 to 1 range GLSL uses: 255 becomes 1.0 and 51 becomes
// 0.2.
constexpr float kColourScale = 255.0f;

// Shared top of the fragment sources below, joined to each by string literal concatenation, so
// every line needs its own "\n". The varyings must match the vertex shader's outputs in name and
// type, or the program does not link.
#define EFFECT_HEADER                       \
    "\n"                                    \
    "precision mediump float;\n"            \
    "varying vec4 v_fragmentColor;\n"       \
    "varying vec2 v_texCoord;\n"            \
    "uniform sampler2D u_texture;\n"

// Sums four diagonal neighbours at distance r, which is in texture coordinates: 0.01 on a texture
// 200 pixels wide is 2 pixels. With a threshold of 0.25, four opaque neighbours give an outline
// alpha of 1.0 and a single one gives 0.25. The last line weighs by the pixel's own alpha, so
// opaque pixels keep their colour and the outline shows where the image is transparent.
const char* const kOutlineSource = EFFECT_HEADER
    "uniform vec3 u_outlineColor;\n"
    "uniform float u_threshold;\n"
    "uniform float u_radius;\n"
    "void main() {\n"
    "    float r = u_radius;\n"
    "    vec4 n = texture2D(u_texture, v_texCoord);\n"
    "    vec4 a = texture2D(u_texture, v_texCoord + vec2(-r, -r)) + texture2D(u_texture, v_texCoord + vec2(r, -r))\n"
    "           + texture2D(u_texture, v_texCoord + vec2(r, r)) + texture2D(u_texture, v_texCoord + vec2(-r, r));\n"
    "    a *= u_threshold;\n"
    "    a.rgb = u_outlineColor * a.a;\n"
    "    gl_FragColor = (a * (1.0 - n.a) + n * n.a) * v_fragmentColor;\n"
    "}\n";

// Scales the colour only and keeps alpha, so 1.0 changes nothing and 0.5 halves the colour without
// making the sprite more transparent.
const char* const kLightlySource = EFFECT_HEADER
    "uniform float lightly;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = vec4(c.rgb * lightly, c.a) * v_fragmentColor;\n"
    "}\n";

// Same arithmetic as the source above, but the uniform is named "brightness", the name
// setSpriteBrightness writes to later.
const char* const kBrightnessSource = EFFECT_HEADER
    "uniform float brightness;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = vec4(c.rgb * brightness, c.a) * v_fragmentColor;\n"
    "}\n";

// Samples the image upside down and fades it along v. With depth 0.5 and lightly 0, p is 1 at v =
// 0, 0.5 at v = 0.25 (alpha times 0.25 after squaring) and 0 at v = 0.5. Negative values are cut
// to 0 before squaring, otherwise the image would reappear past the fade. Depth is a divisor and
// must not be 0.
const char* const kReflectiveSource = EFFECT_HEADER
    "uniform float lightly;\n"
    "uniform float depth;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, vec2(v_texCoord.x, 1.0 - v_texCoord.y));\n"
    "    float p = (depth - v_texCoord.y) / depth + lightly;\n"
    "    p = p < 0.0 ? 0.0 : p * p;\n"
    "    gl_FragColor = vec4(c.rgb, c.a * p) * v_fragmentColor;\n"
    "}\n";

#undef EFFECT_HEADER

// A new program and a state on it, given to the sprite; null (sprite untouched) when it does not build.
brisk::ShaderState* giveEffect(brisk::Sprite* sprite, const char* fragmentSource) {
    if (sprite == nullptr) return nullptr;
    brisk::ShaderProgram* program = GLProgramFree::createFree(GLProgramFree::standardVertexSource(), fragmentSource);
    if (program == nullptr) return nullptr;
    brisk::ShaderState* state = brisk::ShaderState::create(program);
    program->release();  // the state holds the program now
    // The release above comes before this check, so the program reference is given up on the
    // failure path too.
    if (state == nullptr) return nullptr;
    sprite->setShaderState(state);
    // The state is returned so that the caller can set its uniforms; callers do not release it.
    return state;
}

// The result can still be null when no scene is running, so both captures check it before drawing.
brisk::Node* targetOrScene(brisk::Node* node) {
    return node != nullptr ? node : static_cast<brisk::Node*>(brisk::Stage::shared().runningScene());
}

void drawInto(brisk::RenderCanvas* canvas, brisk::Node* target) {
    // Clearing to transparent black leaves the parts the node does not cover see-through. The
    // identity matrix stands in for the parent transform, so the node is placed by its own
    // transform alone, without its ancestors'.
    canvas->beginWithClear(brisk::RgbaF(0, 0, 0, 0));
    if (brisk::Renderer* renderer = brisk::Renderer::current()) target->visit(renderer, brisk::Mat4::identity(), 0);
    canvas->end();
}

}  // namespace

void GameUtils::makeSpriteBlur(brisk::Sprite* sprite, float radius, float samples, const brisk::Vec2* resolution) {
    // The kit's blur program: one source whose loops GLES 2.0 takes (constant bounds, early exit).
    brisk::ShaderState* state = giveEffect(sprite, GLProgramFree::_GL_TextureBlur);
    if (state == nullptr) return;
    // The caller's resolution wins over the texture's size in pixels. The sprite can be read
    // without a null check here, because giveEffect returns null for a null sprite.
    brisk::Vec2 size;
    if (resolution != nullptr) {
        size = *resolution;
    } else if (brisk::Texture* texture = sprite->texture()) {
        size = brisk::Vec2(static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh()));
    }
    state->setVec2("resolution", size);
    state->setFloat("blurRadius", radius);
    state->setFloat("sampleNum", samples);
}

void GameUtils::makeSpriteOutline(brisk::Sprite* sprite, const brisk::Rgb8& color, float threshold, float radius) {
    brisk::ShaderState* state = giveEffect(sprite, kOutlineSource);
    if (state == nullptr) return;
    state->setVec3("u_outlineColor", brisk::Vec3(static_cast<float>(color.r) / kColourScale,
                                                 static_cast<float>(color.g) / kColourScale,
                                                 static_cast<float>(color.b) / kColourScale));
    state->setFloat("u_threshold", threshold);
    state->setFloat("u_radius", radius);
}

void GameUtils::makeSpriteLightly(brisk::Sprite* sprite, float lightly) {
    if (brisk::ShaderState* state = giveEffect(sprite, kLightlySource)) state->setFloat("lightly", lightly);
}

void GameUtils::makeSpriteBrightness(brisk::Sprite* sprite, float brightness) {
    if (brisk::ShaderState* state = giveEffect(sprite, kBrightnessSource)) state->setFloat("brightness", brightness);
}

void GameUtils::setSpriteBrightness(brisk::Sprite* sprite, float brightness) {
    // Changes the uniform on the state already in place, so repeated calls, for example during a
    // fade, build no new program.
    if (sprite != nullptr && sprite->shaderState() != nullptr) sprite->shaderState()->setFloat("brightness", brightness);
}

void GameUtils::makeSpriteReflective(brisk::Sprite* sprite, float lightly, float depth) {
    brisk::ShaderState* state = giveEffect(sprite, kReflectiveSource);
    if (state == nullptr) return;
    state->setFloat("lightly", lightly);
    state->setFloat("depth", depth);
}

brisk::RenderCanvas* GameUtils::screenShot(brisk::Node* node, brisk::PixelFormat format) {
    brisk::Node* target = targetOrScene(node);
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    brisk::RenderCanvas* canvas = brisk::RenderCanvas::create(std::trunc(visible.width), std::trunc(visible.height), format);
    // A null result means the canvas could not be made; with no node to draw, the caller gets the
    // canvas with nothing drawn into it.
    if (canvas == nullptr || target == nullptr) return canvas;
    // A snapshot for its caller to show: it keeps its picture for a new GL context.
    canvas->setKeepsContent(true);
    drawInto(canvas, target);
    return canvas;
}

void GameUtils::screenShot(const std::string& fileName, const CaptureDone& done, float scale, const brisk::Rect* rect,
                           brisk::Node* node) {
    brisk::Node* target = targetOrScene(node);
    const brisk::Size window = brisk::Stage::shared().frameSize();
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    if (target == nullptr) {
        if (done) done(false, fileName);
        return;
    }
    // These three values are overwritten for the drawing and put back right after it, before the
    // save starts.
    const brisk::Vec2 anchor = target->anchorPoint();
    const float ownScale = target->scale();
    const brisk::Vec2 position = target->position();
    brisk::Size size(window.width * scale * ownScale, window.height * scale * ownScale);
    brisk::Vec2 offset;
    if (rect != nullptr) {
        // Converts visible units to window pixels, with 1 as a fallback against division by zero.
        // For a window 1920 wide, a visible width of 960 and both scales 1, a rect 100 wide gives
        // a canvas 200 wide.
        const float ratio = visible.width > 0.0f ? window.width / visible.width : 1.0f;
        size = brisk::Size(rect->size.width * scale * ownScale * ratio, rect->size.height * scale * ownScale * ratio);
        offset = brisk::Vec2(-rect->origin.x * scale, -rect->origin.y * scale);
    }
    brisk::RenderCanvas* canvas =
        brisk::RenderCanvas::create(std::trunc(size.width), std::trunc(size.height), brisk::PixelFormat::RGBA8888);
    if (canvas == nullptr) {
        if (done) done(false, fileName);
        return;
    }
    brisk::Retained<brisk::RenderCanvas> keep(canvas);
    target->setPosition(offset);
    target->setScale(ownScale * scale);
    // With the anchor at the lower left corner, the offset places that corner rather than the
    // node's usual anchor point.
    target->setAnchorPoint(brisk::Vec2(0.0f, 0.0f));
    drawInto(canvas, target);
    target->setPosition(position);
    target->setScale(ownScale);
    target->setAnchorPoint(anchor);
    // The completion holds the canvas until the file is written.
    const bool started = canvas->saveToPng(fileName, true, [done, keep](brisk::RenderCanvas*, const std::string& path) {
        if (done) done(true, path);
    });
    if (!started && done) done(false, fileName);
    // Comes last so that it covers whatever the drawing and the save have queued on the renderer.
    if (brisk::Renderer* renderer = brisk::Renderer::current()) renderer->flush();
}

void GameUtils::addImageToTextureCache(const std::string& sheetFile, const std::string& imageFile) {
    // The sheet's frames refer to this texture, so it is loaded first and a failed image leaves
    // the catalog unchanged.
    brisk::Texture* texture = brisk::TextureStore::shared().addImage(imageFile);
    // Nothing to report back: the catalog logs a sheet it cannot read, and lookups then find no frame.
    if (texture != nullptr) static_cast<void>(brisk::FrameCatalog::shared().addAtlas(sheetFile, texture));
}

void GameUtils::addPVRToTextureCache(const std::string& baseName) {
    // A base name of "ui/menu" loads "ui/menu.plist" and "ui/menu.pvr.ccz".
    addImageToTextureCache(baseName + ".plist", baseName + ".pvr.ccz");
}

void GameUtils::removeImageFromeTextureCache(const std::string& sheetFile, const std::string& imageFile) {
    // Frames go before their texture, the reverse of adding. Both strings must be the ones used
    // when adding, since they serve as the keys.
    brisk::FrameCatalog::shared().removeAtlas(sheetFile);
    brisk::TextureStore::shared().removeTextureForKey(imageFile);
}

void GameUtils::removePVRFromTextureCache(const std::string& baseName) {
    // Builds the same two names as addPVRToTextureCache, so the suffixes must be changed in both
    // places together.
    removeImageFromeTextureCache(baseName + ".plist", baseName + ".pvr.ccz");
}
