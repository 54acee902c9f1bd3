/*
 * Supplies the fragment shader texts for fades, greys, progress displays, blurs and refraction,
 * and turns a pair of sources into a program. The texts are joined at compile time from macro
 * pieces, the head first because the later pieces use its declarations. `createFreeWithFile` reads
 * a text and passes it to `createFree`, which asks the engine's shader cache for the program and
 * adds a reference for the caller. `prepareFree` goes to the same cache, so it helps only when it
 * gets the same pair ahead of `createFree`. The render canvas is separate: one shared object, made
 * on demand.
 */
#include "core/GLProgramFree.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/ShaderCache.h"
#include "engine/scene/Stage.h"

// Every source starts with a line break and brings its own precision statement.
#define FREE_SHADER_HEAD                       \
    "\n"                                       \
    "precision mediump float;\n"               \
    "varying vec4 v_fragmentColor;\n"          \
    "varying vec2 v_texCoord;\n"               \
    "uniform sampler2D u_texture;\n"

// Must follow FREE_SHADER_HEAD, since a GLSL ES fragment shader has no default float precision,
// and must precede FREE_SHADER_GREY_OUT, which uses kLuma. The weights add up to 1, so white stays
// white.
#define FREE_SHADER_LUMA "const vec3 kLuma = vec3(0.299, 0.587, 0.114);\n"

// Wraps a texture coordinate by taking 1 off each component while it is above 1.
#define FREE_SHADER_WRAP                                              \
    "vec2 wrapCoord(vec2 t) {\n"                                      \
    "    if (t.x > 1.0) t.x -= ceil(t.x - 1.0);\n"                     \
    "    if (t.y > 1.0) t.y -= ceil(t.y - 1.0);\n"                     \
    "    return t;\n"                                                 \
    "}\n"

// Refraction of the eye ray through the normal map's normal at t.
#define FREE_SHADER_REFRACT                                                     \
    "vec3 refractAt(vec2 t, float ratio) {\n"                                   \
    "    vec3 n = normalize(texture2D(u_normalMap, t).xyz * 2.0 - 1.0);\n"      \
    "    vec2 p = v_texCoord * 2.0 - vec2(1.0, 1.0);\n"                         \
    "    vec3 e = normalize(vec3(p, 0.0) - vec3(0.0, 0.0, 10.0));\n"            \
    "    return refract(e, n, ratio);\n"                                        \
    "}\n"

// Premultiplied textures: scaling the alpha means scaling all four channels.
const char* const GLProgramFree::_GL_AlphaEdit = FREE_SHADER_HEAD
    "uniform float alpha;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * alpha * v_fragmentColor;\n"
    "}\n";

// With premultiplied blending (ONE, ONE_MINUS_SRC_ALPHA) an output alpha of 0 leaves the
// background whole and adds the colour to it, so the picture glows instead of covering.
const char* const GLProgramFree::_GL_AlphaZero = FREE_SHADER_HEAD
    "uniform float alpha;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = vec4(c.rgb, 0.0) * v_fragmentColor;\n"
    "}\n";

// The alpha is saved before the multiplication, so `_multiple` changes brightness but not
// coverage. With c.rgb (0.4, 0.2, 0.1), `_multiple` 2 and weights (0.5, 0.25, 0.25), k is 0.4 +
// 0.1 + 0.05 = 0.55. Weights that add up to more than 1 brighten further.
const char* const GLProgramFree::_GL_Effects = FREE_SHADER_HEAD
    "uniform float _multiple;\n"
    "uniform float _grey_r;\n"
    "uniform float _grey_g;\n"
    "uniform float _grey_b;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    float a = c.a;\n"
    "    c = c * _multiple;\n"
    "    float k = dot(c.rgb, vec3(_grey_r, _grey_g, _grey_b));\n"
    "    gl_FragColor = vec4(k, k, k, a) * v_fragmentColor;\n"
    "}\n";

// In a premultiplied sample no channel exceeds the alpha, and neither does their weighted mean g,
// so the grey result is still validly premultiplied.
const char* const GLProgramFree::_GL_Grey = FREE_SHADER_HEAD FREE_SHADER_LUMA
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    float g = dot(c.rgb, kLuma);\n"
    "    gl_FragColor = vec4(g, g, g, c.a) * v_fragmentColor;\n"
    "}\n";

// `multiple` 0 keeps the colour and 1 gives full grey; values between them blend in a straight
// line. Pure red has g = 0.299, so 0.5 turns it into (0.6495, 0.1495, 0.1495).
const char* const GLProgramFree::_GL_GreyChange = FREE_SHADER_HEAD FREE_SHADER_LUMA
    "uniform float multiple;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    float g = dot(c.rgb, kLuma);\n"
    "    vec3 rgb = c.rgb + multiple * (vec3(g, g, g) - c.rgb);\n"
    "    gl_FragColor = vec4(rgb, c.a) * v_fragmentColor;\n"
    "}\n";

// Only the colour is scaled: above 1 the picture brightens while its edges keep their coverage,
// and below 1 it darkens without becoming transparent.
const char* const GLProgramFree::_GL_MultipleLightRGB = FREE_SHADER_HEAD
    "uniform float _multiple;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = vec4(c.rgb * _multiple, c.a) * v_fragmentColor;\n"
    "}\n";

// Scaling the alpha along with the colour keeps the premultiplied ratio, so a value below 1 fades
// the picture instead of darkening it.
const char* const GLProgramFree::_GL_MultipleLightRGBA = FREE_SHADER_HEAD
    "uniform float _multiple;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * _multiple * v_fragmentColor;\n"
    "}\n";

// The grey-out look of the unfilled part of a progress display. Textures carry premultiplied alpha, so
// "_alpha" scales all four channels (with 0 the part vanishes and a back picture shows through).
#define FREE_SHADER_GREY_OUT                                            \
    "uniform float _border;\n"                                          \
    "uniform float _alpha;\n"                                           \
    "vec4 greyOut(vec4 c) {\n"                                          \
    "    float g = dot(c.rgb, kLuma);\n"                                \
    "    return vec4(g, g, g, c.a) * _alpha * v_fragmentColor;\n"       \
    "}\n"

// `_border` is compared with the raw texture coordinate, so for a frame inside an atlas it must be
// given in atlas coordinates, not as a fraction of the frame. A frame spanning x 0.25 to 0.75 that
// is a quarter full needs 0.25 + 0.25 * 0.5 = 0.375. A fragment exactly on the border counts as
// filled.
const char* const GLProgramFree::_GL_ProgressBarX = FREE_SHADER_HEAD FREE_SHADER_LUMA FREE_SHADER_GREY_OUT
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = v_texCoord.x > _border ? greyOut(c) : c * v_fragmentColor;\n"
    "}\n";

// The filled part is the side with the smaller y, and `_border` is again a texture coordinate.
const char* const GLProgramFree::_GL_ProgressBarY = FREE_SHADER_HEAD FREE_SHADER_LUMA FREE_SHADER_GREY_OUT
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = v_texCoord.y > _border ? greyOut(c) : c * v_fragmentColor;\n"
    "}\n";

// Texture rows run downwards, so the X program flips y to measure the angle clockwise from the top.
const char* const GLProgramFree::_GL_ProgressCircleX = FREE_SHADER_HEAD FREE_SHADER_LUMA FREE_SHADER_GREY_OUT
    "uniform vec2 _center;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    vec2 p = v_texCoord - _center;\n"
    "    p.y = -p.y;\n"
    "    float angle = atan(p.x / p.y);\n"
    "    if (p.y < 0.0) angle += 3.141593;\n"
    "    else if (p.x < 0.0) angle += 6.283186;\n"
    "    gl_FragColor = angle > _border ? greyOut(c) : c * v_fragmentColor;\n"
    "}\n";

// A frame stored rotated in its atlas runs along the texture's other axis.
const char* const GLProgramFree::_GL_ProgressCircleY = FREE_SHADER_HEAD FREE_SHADER_LUMA FREE_SHADER_GREY_OUT
    "uniform vec2 _center;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    vec2 p = v_texCoord - _center;\n"
    "    float angle = atan(p.y / p.x);\n"
    "    if (p.x < 0.0) angle += 3.141593;\n"
    "    else if (p.y < 0.0) angle += 6.283186;\n"
    "    gl_FragColor = angle > _border ? greyOut(c) : c * v_fragmentColor;\n"
    "}\n";

// The weights add up to 1 (0.152781 + 2 * 0.42361), so flat areas keep their brightness.
// `resolution` must be non-zero in both components, as it divides the step: a width of 320 gives
// s.x = 0.01, and the outermost taps lie 0.04 to either side.
const char* const GLProgramFree::_GL_SimpleBlur = FREE_SHADER_HEAD
    "uniform vec2 resolution;\n"
    "void main() {\n"
    "    vec2 s = vec2(3.2 / resolution.x, 3.2 / resolution.y);\n"
    "    vec4 sum = texture2D(u_texture, v_texCoord) * 0.152781;\n"
    "    sum += (texture2D(u_texture, v_texCoord - s) + texture2D(u_texture, v_texCoord + s)) * 0.144599;\n"
    "    sum += (texture2D(u_texture, v_texCoord - 2.0 * s) + texture2D(u_texture, v_texCoord + 2.0 * s)) * 0.122589;\n"
    "    sum += (texture2D(u_texture, v_texCoord - 3.0 * s) + texture2D(u_texture, v_texCoord + 3.0 * s)) * 0.093095;\n"
    "    sum += (texture2D(u_texture, v_texCoord - 4.0 * s) + texture2D(u_texture, v_texCoord + 4.0 * s)) * 0.063327;\n"
    "    gl_FragColor = sum * v_fragmentColor;\n"
    "}\n";

// GLSL ES 1.0 loops need constant bounds: the loops run 64 steps at most, and "sampleNum" is taken
// as at most 32 so that those steps always reach +r (the blur stays symmetric for any count).
const char* const GLProgramFree::_GL_TextureBlur = FREE_SHADER_HEAD
    "uniform vec2 resolution;\n"
    "uniform float blurRadius;\n"
    "uniform float sampleNum;\n"
    "void main() {\n"
    "    if (blurRadius > 0.0 && sampleNum > 1.0) {\n"
    "        vec2 u = vec2(1.0 / resolution.x, 1.0 / resolution.y);\n"
    "        float r = blurRadius;\n"
    "        float stepSize = r / min(sampleNum, 32.0);\n"
    "        vec4 sum = vec4(0.0);\n"
    "        float total = 0.0;\n"
    "        for (int i = 0; i < 64; ++i) {\n"
    "            float x = -r + float(i) * stepSize;\n"
    "            if (x >= r) break;\n"
    "            for (int j = 0; j < 64; ++j) {\n"
    "                float y = -r + float(j) * stepSize;\n"
    "                if (y >= r) break;\n"
    "                float weight = (r - abs(x)) * (r - abs(y));\n"
    "                sum += texture2D(u_texture, v_texCoord + vec2(x * u.x, y * u.y)) * weight;\n"
    "                total += weight;\n"
    "            }\n"
    "        }\n"
    "        gl_FragColor = sum / total * v_fragmentColor;\n"
    "    } else {\n"
    "        gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor;\n"
    "    }\n"
    "}\n";

// Weights are a(i) a(j) with a = 1/9, 2/9, 3/9, 2/9, 1/9 at offsets -8, -2, 0, 2, 8.
const char* const GLProgramFree::_GL_TextureBlurStep = FREE_SHADER_HEAD
    "uniform vec2 unit;\n"
    "vec4 tap(float i, float j) { return texture2D(u_texture, v_texCoord + vec2(i * unit.x, j * unit.y)); }\n"
    "void main() {\n"
    "    vec4 sum = (tap(-8.0, -8.0) + tap(8.0, -8.0) + tap(-8.0, 8.0) + tap(8.0, 8.0)) * 0.0123457;\n"
    "    sum += (tap(-2.0, -8.0) + tap(2.0, -8.0) + tap(-8.0, -2.0) + tap(8.0, -2.0)\n"
    "          + tap(-8.0, 2.0) + tap(8.0, 2.0) + tap(-2.0, 8.0) + tap(2.0, 8.0)) * 0.0246914;\n"
    "    sum += (tap(0.0, -8.0) + tap(-8.0, 0.0) + tap(8.0, 0.0) + tap(0.0, 8.0)) * 0.037037;\n"
    "    sum += (tap(-2.0, -2.0) + tap(2.0, -2.0) + tap(-2.0, 2.0) + tap(2.0, 2.0)) * 0.0493827;\n"
    "    sum += (tap(0.0, -2.0) + tap(-2.0, 0.0) + tap(2.0, 0.0) + tap(0.0, 2.0)) * 0.0740741;\n"
    "    sum += tap(0.0, 0.0) * 0.111111;\n"
    "    gl_FragColor = sum;\n"
    "}\n";

// The normal map is read twice. The first read scrolls with the whole of `time` and bends the
// picture; the second takes time.y back out, so the caustic light drifts only along x. The wrap
// after that subtraction is needed because wrapCoord handles only values above 1: m.y 0.3 and
// time.y 0.9 make 1.2, wrapped to 0.2, then -0.7, and adding 1 restores 0.3. Any alpha above 0
// becomes 1, and the vertex colour is not applied, so the node's tint and opacity have no effect
// here.
const char* const GLProgramFree::_GL_WaterEffect = FREE_SHADER_HEAD
    "uniform sampler2D u_normalMap;\n"
    "uniform sampler2D u_causticsMap;\n"
    "uniform vec2 time;\n"
    "uniform vec2 moved;\n"
    "uniform float hight;\n"
    "uniform float scale;\n"
    "uniform float offset;\n"
    "uniform float refraction;\n"
    "uniform float light;\n"
    FREE_SHADER_WRAP FREE_SHADER_REFRACT
    "void main() {\n"
    "    vec2 m = v_texCoord * scale;\n"
    "    m.y *= hight;\n"
    "    m += moved;\n"
    "    vec2 t = wrapCoord(m + time);\n"
    "    vec4 colour = texture2D(u_texture, v_texCoord + refractAt(t, refraction).xy * offset);\n"
    "    t.y -= time.y;\n"
    "    if (t.y < 0.0) t.y += 1.0;\n"
    "    vec2 r = refractAt(t, refraction).xy;\n"
    "    vec2 q = v_texCoord + r * offset;\n"
    "    q *= scale;\n"
    "    q.y *= hight;\n"
    "    q += r * 0.12;\n"
    "    q += moved;\n"
    "    q = wrapCoord(q);\n"
    "    colour *= 1.0 + texture2D(u_causticsMap, q).x * light;\n"
    "    if (colour.a > 0.0) colour.a = 1.0;\n"
    "    gl_FragColor = colour;\n"
    "}\n";

// `scale` sets how often the normal map repeats over the texture, `offset` how far the bent ray
// shifts the sample. With `offset` 0 the picture is drawn unbent.
const char* const GLProgramFree::_GL_WaveEffect = FREE_SHADER_HEAD
    "uniform sampler2D u_normalMap;\n"
    "uniform vec2 time;\n"
    "uniform float scale;\n"
    "uniform float offset;\n"
    "uniform float refraction;\n"
    FREE_SHADER_WRAP FREE_SHADER_REFRACT
    "void main() {\n"
    "    vec2 t = wrapCoord(v_texCoord * scale + time);\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord + refractAt(t, refraction).xy * offset) * v_fragmentColor;\n"
    "}\n";

// A ratio of 0 makes GLSL's refract return the negated normal, so each sample is shifted straight
// against the normal, whatever the eye ray. The two samples are added, so `multiple` 0.5 gives
// their average and keeps the brightness; 1 doubles it in flat areas.
const char* const GLProgramFree::_GL_WaveShake = FREE_SHADER_HEAD
    "uniform sampler2D u_normalMap;\n"
    "uniform vec2 time0;\n"
    "uniform vec2 time1;\n"
    "uniform float scale;\n"
    "uniform float offset;\n"
    "uniform float multiple;\n"
    FREE_SHADER_WRAP FREE_SHADER_REFRACT
    "vec4 wave(vec2 shift) {\n"
    "    vec2 t = wrapCoord(v_texCoord * scale + shift);\n"
    "    return texture2D(u_texture, v_texCoord + refractAt(t, 0.0).xy * offset);\n"
    "}\n"
    "void main() {\n"
    "    gl_FragColor = (wave(time0) + wave(time1)) * multiple * v_fragmentColor;\n"
    "}\n";

const char* const GLProgramFree::_GL_None = FREE_SHADER_HEAD
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor;\n"
    "}\n";

// The entries are listed by hand: a new source is invisible to code walking the table until it is
// added here. The array is static, so the returned pointer stays valid for the whole run.
const GLProgramFree::Entry* GLProgramFree::table(std::size_t& count) {
    static const Entry kTable[] = {
        {"_GL_AlphaEdit", _GL_AlphaEdit},
        {"_GL_AlphaZero", _GL_AlphaZero},
        {"_GL_Effects", _GL_Effects},
        {"_GL_Grey", _GL_Grey},
        {"_GL_GreyChange", _GL_GreyChange},
        {"_GL_MultipleLightRGB", _GL_MultipleLightRGB},
        {"_GL_MultipleLightRGBA", _GL_MultipleLightRGBA},
        {"_GL_ProgressBarX", _GL_ProgressBarX},
        {"_GL_ProgressBarY", _GL_ProgressBarY},
        {"_GL_ProgressCircleX", _GL_ProgressCircleX},
        {"_GL_ProgressCircleY", _GL_ProgressCircleY},
        {"_GL_SimpleBlur", _GL_SimpleBlur},
        {"_GL_TextureBlur", _GL_TextureBlur},
        {"_GL_TextureBlurStep", _GL_TextureBlurStep},
        {"_GL_WaterEffect", _GL_WaterEffect},
        {"_GL_WaveEffect", _GL_WaveEffect},
        {"_GL_WaveShake", _GL_WaveShake},
        {"_GL_None", _GL_None},
    };
    // Taken from the array itself, so the count follows when entries are added or removed.
    count = sizeof(kTable) / sizeof(kTable[0]);
    return kTable;
}

const char* GLProgramFree::standardVertexSource() { return brisk::ShaderCache::standardVertexSource(); }

// Null sources are refused before the cache is asked. On success the caller must release the
// program once when done with it.
brisk::ShaderProgram* GLProgramFree::createFree(const char* vertexSource, const char* fragmentSource) {
    if (vertexSource == nullptr || fragmentSource == nullptr) {
        BRISK_LOG_ERROR("GLProgramFree: a program needs both a vertex and a fragment source");
        return nullptr;
    }
    // The engine checks the compile and link status and writes the compiler's message.
    brisk::ShaderProgram* program = brisk::ShaderCache::shared().programFromSources(vertexSource, fragmentSource);
    if (program == nullptr) {
        BRISK_LOG_ERROR("GLProgramFree: program does not build, no program returned");
        return nullptr;
    }
    // Without this the caller's release would give back a reference it never took.
    program->retain();  // the caller's reference
    return program;
}

void GLProgramFree::prepareFree(const char* vertexSource, const char* fragmentSource) {
    // Silent, unlike `createFree`, which logs the same mistake when the program is really asked
    // for.
    if (vertexSource == nullptr || fragmentSource == nullptr) return;
    brisk::ShaderCache::shared().prepareFromSources(vertexSource, fragmentSource);
}

brisk::ShaderProgram* GLProgramFree::createFreeWithFile(const char* vertexSource, const std::string& fragmentFile) {
    std::string source = brisk::Files::shared().readText(fragmentFile);
    // An empty text is the only sign of a failed read here, so an empty file and a missing one end
    // in the same message.
    if (source.empty()) {
        BRISK_LOG_ERROR("GLProgramFree: fragment file '%s' is missing or empty", fragmentFile.c_str());
        return nullptr;
    }
    return createFree(vertexSource, source.c_str());
}

// The caller borrows the canvas: the reference is taken once, when it is made, not for each call,
// so a caller that wants to release it must retain it first.
brisk::RenderCanvas* GLProgramFree::getRenderInstance() {
    static brisk::RenderCanvas* instance = nullptr;
    if (instance == nullptr) {
        // The size is read only while there is no canvas, so the stage must have its final size
        // before the first call; a later change does not resize the canvas. A visible size of
        // 853.3 x 480 gives 853 x 480.
        const brisk::Size visible = brisk::Stage::shared().visibleSize();
        instance = brisk::RenderCanvas::create(std::floor(visible.width), std::floor(visible.height),
                                               brisk::PixelFormat::RGB888);
        if (instance != nullptr) {
            instance->retain();  // kept for the life of the process
        } else {
            // The pointer stays null after a failure, so the next call tries again.
            BRISK_LOG_ERROR("GLProgramFree: no render canvas of %g x %g", static_cast<double>(visible.width),
                            static_cast<double>(visible.height));
        }
    }
    return instance;
}
