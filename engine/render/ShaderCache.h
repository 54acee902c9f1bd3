#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderState.h"

namespace brisk {

// The engine's programs: the standard ones, built on first use in the current context, and programs made
// from source text through `programFromSources` (one per distinct pair of sources, for the life of the
// process: a second user of the same sources gets the same program). The cache holds a reference to
// each. Programs made with `ShaderProgram::createOwned` belong to their caller. Every
// program, cached or not, follows the GL context by itself (ContextObjects).
class ShaderCache {
public:
    // Textured and tinted; vertices in scene space, the vertex shader applies `u_projection`.
    static constexpr const char* kTextureColor = "brisk.textureColor";
    // The same, transformed by `u_mvp` (projection times model-view) for callers that do not pre-transform.
    static constexpr const char* kTextureColorMvp = "brisk.textureColorMvp";
    // Flat vertex colour, no texture.
    static constexpr const char* kColor = "brisk.color";
    // Tint colour with the texture's alpha only (glyph atlases are A8).
    static constexpr const char* kAlphaTextureColor = "brisk.alphaTextureColor";
    // Like kTextureColor, but discards fragments whose alpha is not above `u_alphaThreshold` (stencil masks).
    static constexpr const char* kAlphaTest = "brisk.alphaTest";

    static ShaderCache& shared();

    // A standard or added program by key; null when unknown or when it fails to build.
    ShaderProgram* program(const std::string& key);
    // The program of these sources, built once; null (and a log line) when the sources do not build.
    ShaderProgram* programFromSources(const std::string& vertexSource, const std::string& fragmentSource);
    // Builds the program of these sources ahead of its first use, in a later frame (GLWorkAhead); a
    // `programFromSources` before then builds it at once.
    void prepareFromSources(const std::string& vertexSource, const std::string& fragmentSource);
    bool hasProgramFromSources(const std::string& vertexSource, const std::string& fragmentSource) const;
    void add(const std::string& key, ShaderProgram* program);

    // The shared state of a cached program with no uniforms of its own (what nodes draw with by default).
    ShaderState* defaultState(const std::string& key);
    ShaderState* defaultState(ShaderProgram* program);

    // Drops the cache's own programs and states; programs held elsewhere stay alive.
    void clear();

    // The standard vertex shader (projection only), for game programs that only bring a fragment shader.
    static const char* standardVertexSource();
    static const char* standardFragmentSource();

private:
    ShaderCache() = default;
    ShaderProgram* buildStandard(const std::string& key);
    static std::string sourcesKey(const std::string& vertexSource, const std::string& fragmentSource);

    std::map<std::string, Retained<ShaderProgram>> programs_;
    std::map<const ShaderProgram*, Retained<ShaderState>> defaultStates_;
};

}  // namespace brisk
