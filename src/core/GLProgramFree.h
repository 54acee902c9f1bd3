#pragma once

#include <string>

#include "engine/render/ShaderProgram.h"

namespace brisk {
class RenderCanvas;
}

// The game's own fragment shaders and the factory that builds programs from them. A program is built
// once per process in the engine's program cache (one per pair of sources) and every holder gets a
// reference of its own; uniform values live in program states, which are never shared (GLProgramStateFree),
// so holders of one program do not see each other's values. Every fragment source pairs with the engine's
// standard vertex shader for vertices already in scene space (`standardVertexSource`), reads the
// varyings "v_fragmentColor" and "v_texCoord" and samples the node's texture "u_texture" on unit 0.
class GLProgramFree {
public:
    GLProgramFree() = delete;

    // Fragment sources. g(c) below is the luminance 0.299 r + 0.587 g + 0.114 b of the texture sample c,
    // v the vertex colour.
    static const char* const _GL_AlphaEdit;            // "alpha": c * alpha * v (premultiplied fade)
    static const char* const _GL_AlphaZero;            // (c.rgb, 0) * v
    static const char* const _GL_Effects;              // "_multiple", "_grey_r/_g/_b": weighted grey of c * _multiple
    static const char* const _GL_Grey;                 // (g, g, g, c.a) * v
    static const char* const _GL_GreyChange;           // "multiple": mix of c and its grey
    static const char* const _GL_MultipleLightRGB;     // "_multiple": (c.rgb * _multiple, c.a) * v
    static const char* const _GL_MultipleLightRGBA;    // "_multiple": c * _multiple * v
    static const char* const _GL_ProgressBarX;         // "_border", "_alpha": grey beyond the border along x
    static const char* const _GL_ProgressBarY;         // the same along y
    static const char* const _GL_ProgressCircleX;      // "_center", "_border", "_alpha": clockwise sweep
    static const char* const _GL_ProgressCircleY;      // the same for frames stored rotated
    static const char* const _GL_SimpleBlur;           // "resolution": nine taps along the diagonal
    static const char* const _GL_TextureBlur;          // "resolution", "blurRadius", "sampleNum": weighted box blur
    static const char* const _GL_TextureBlurStep;      // "unit": 25-tap grid blur, no vertex colour
    static const char* const _GL_WaterEffect;          // normal-map refraction with caustic light
    static const char* const _GL_WaveEffect;           // refraction through a moving normal map
    static const char* const _GL_WaveShake;            // two refraction samples added
    static const char* const _GL_None;                 // c * v

    // The normal map the refraction sources sample as "u_normalMap" (package picture).
    static constexpr const char* kWaterNormalMap = "Shader/water0.pvr.ccz";

    // Every entry with its name, for tools and tests that walk the table.
    struct Entry {
        const char* name;
        const char* source;
    };
    static const Entry* table(std::size_t& count);

    // The engine's standard sprite vertex shader (projection only).
    static const char* standardVertexSource();

    // The program of the two sources, built and linked on the first request in the process. The caller
    // receives a reference of its own (not autoreleased). Null, with a log line, when it does not compile
    // or link.
    static brisk::ShaderProgram* createFree(const char* vertexSource, const char* fragmentSource);
    // Builds that program ahead of its first `createFree`, in a later frame (brisk::GLWorkAhead).
    static void prepareFree(const char* vertexSource, const char* fragmentSource);
    // The same with the fragment source read from a package file; null when the file cannot be read.
    static brisk::ShaderProgram* createFreeWithFile(const char* vertexSource, const std::string& fragmentFile);

    // A render canvas of the stage's visible size (cut to whole points, RGB 8-8-8), made on the first
    // call and kept for the life of the process. Null when it cannot be made.
    static brisk::RenderCanvas* getRenderInstance();
};
