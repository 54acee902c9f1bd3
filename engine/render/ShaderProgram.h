#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/render/ContextObject.h"
#include "engine/render/GL.h"

namespace brisk {

// A linked GLSL ES program over the engine's vertex layout. Vertex shaders read the attributes
// `a_position` (vec4), `a_texCoord` (vec2) and `a_color` (vec4) and hand `v_fragmentColor` (vec4) and
// `v_texCoord` (vec2) to the fragment shader. The renderer sets the standard uniforms when present:
// `u_projection` and `u_mvp` (mat4; batched vertices arrive in scene space, so both carry the projection)
// and `u_texture` (sampler on unit 0). A fragment source without a precision statement gets
// `precision mediump float;` in front.
//
// Programs from `ShaderCache` belong to the cache; `createOwned` keeps a program out of it and hands the
// caller its one reference. Either way the program follows the GL context (ContextObject): it is built
// again from its sources in a new one.
class ShaderProgram : public Counted, public ContextObject {
public:
    static constexpr GLuint kAttributePosition = 0;
    static constexpr GLuint kAttributeTexCoord = 1;
    static constexpr GLuint kAttributeColor = 2;

    struct UniformInfo {
        std::string name;
        GLint location = -1;
        GLenum type = 0;
    };

    // Autoreleased; null (with the compiler's or linker's message in the log) when building fails.
    static ShaderProgram* create(const std::string& vertexSource, const std::string& fragmentSource);
    // Not autoreleased: the caller holds the only reference and releases it.
    static ShaderProgram* createOwned(const std::string& vertexSource, const std::string& fragmentSource);

    // Like createOwned with the sources read from files (names through the search paths, or full paths);
    // an empty vertex name takes the standard vertex shader.
    static ShaderProgram* createOwnedFromFiles(const std::string& vertexNameOrPath, const std::string& fragmentNameOrPath);

    bool init(const std::string& vertexSource, const std::string& fragmentSource);
    ~ShaderProgram() override;

    GLuint id() const { return program_; }
    void use() const;
    // -1 when the program has no active uniform of that name.
    GLint uniformLocation(const std::string& name) const;
    // Name of the active uniform at a location, or null.
    const UniformInfo* uniformAt(GLint location) const;
    const std::vector<UniformInfo>& uniforms() const { return uniforms_; }

    GLint projectionLocation() const { return projectionLocation_; }
    GLint mvpLocation() const { return mvpLocation_; }
    GLint textureLocation() const { return textureLocation_; }

    // Builds the program again from its sources in the current context (after the context changed or was
    // lost). Uniform locations may change; `generation` counts rebuilds so states can look them up again.
    bool rebuild();
    unsigned generation() const { return generation_; }

    // Programs compiled and linked in this process so far (first builds and rebuilds in a new context).
    static std::uint64_t buildCount() { return builds_; }

    const std::string& vertexSource() const { return vertexSource_; }
    const std::string& fragmentSource() const { return fragmentSource_; }

    ShaderProgram();

private:
    bool build();
    void destroy();
    // The uniform list stays, so states can still be set by name until the next context builds the program.
    void forgetContext() override { program_ = 0; }
    bool remakeInContext() override { return rebuild(); }

    std::string vertexSource_;
    std::string fragmentSource_;
    GLuint program_ = 0;
    std::vector<UniformInfo> uniforms_;
    GLint projectionLocation_ = -1;
    GLint mvpLocation_ = -1;
    GLint textureLocation_ = -1;
    unsigned generation_ = 0;
    static std::uint64_t builds_;
};

}  // namespace brisk
