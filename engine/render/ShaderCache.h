#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderState.h"

namespace brisk {

// The engine's programs: the standard ones, built on first use in the current context, and programs made
// from source text through `programFromSources` (one per distinct pair of sources). The cache holds a
// reference to each. Programs made with `ShaderProgram::createOwned` belong to their caller, but the
// cache still knows every live program, so all of them follow the GL context.
//
// A GL program name only means something in the context that made it. The cache belongs to one context
// at a time: the views report theirs (`contextMadeCurrent`, `contextEnded`), and when another context
// becomes current, or the cache's own one ends or is lost, every live program forgets its name; they
// are all built again in the next context that becomes current.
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
    void add(const std::string& key, ShaderProgram* program);

    // The shared state of a cached program with no uniforms of its own (what nodes draw with by default).
    ShaderState* defaultState(const std::string& key);
    ShaderState* defaultState(ShaderProgram* program);

    // Rebuilds every live program (cached or held elsewhere) in the current context. States keep their
    // values and upload them again at their next draw.
    bool rebuildAll();
    // Drops the cache's own programs and states; programs held elsewhere stay alive.
    void clear();

    // A view made `context` current (an opaque handle of the view's GL context). A context other than
    // the cache's own one takes the programs over: they are built again in it.
    void contextMadeCurrent(const void* context);
    // `context` is about to be destroyed, or was found lost. When it is the cache's, the programs forget
    // their names (without GL calls: the names die with it) until the next context becomes current.
    void contextEnded(const void* context);
    // The context the programs are built in; null before the first view and between two contexts.
    const void* context() const { return context_; }

    // Every ShaderProgram registers itself while it lives.
    void track(ShaderProgram* program);
    void untrack(ShaderProgram* program);

    // The standard vertex shader (projection only), for game programs that only bring a fragment shader.
    static const char* standardVertexSource();
    static const char* standardFragmentSource();

private:
    ShaderCache() = default;
    ShaderProgram* buildStandard(const std::string& key);
    void forgetNames();

    std::map<std::string, Retained<ShaderProgram>> programs_;
    std::map<const ShaderProgram*, Retained<ShaderState>> defaultStates_;
    std::vector<ShaderProgram*> live_;
    const void* context_ = nullptr;
};

}  // namespace brisk
