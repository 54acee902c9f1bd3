/*
 * Builds shader programs on first request and keeps them under string keys, with one default state
 * per program. A lookup by name falls back to the built-in GLSL below, while a lookup by source
 * text derives its key from the text, and both kinds share one map. Callers get borrowed pointers:
 * the maps hold the references, so a caller that outlives `clear` or a replacing `add` needs its
 * own. Failed builds are not stored, so the next request tries again.
 */
#include "engine/render/ShaderCache.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/GLWorkAhead.h"

namespace brisk {

namespace {

const char* const kVertexProjection = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Differs from `kVertexProjection` only in the uniform's name, so code that draws with this
// program must set `u_mvp` rather than `u_projection`.
const char* const kVertexMvp = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Writes no `v_texCoord`, so it can only be paired with a fragment shader that doesn't read it,
// such as `kFragmentColor`.
const char* const kVertexColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_projection * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kFragmentTextureColor = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

const char* const kFragmentColor = R"(
precision mediump float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// Glyph coverage lives in the alpha channel; the vertex colour carries premultiplied text colour.
const char* const kFragmentAlphaTextureColor = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord).a;
}
)";

// The test uses alpha after the vertex colour is applied: at a threshold of 0.5, a texel alpha of
// 0.8 under a vertex alpha of 0.5 gives 0.4 and is dropped. A value equal to the threshold is
// dropped too. `discard` also keeps the fragment out of the stencil buffer, which blending it to
// nothing would not.
const char* const kFragmentAlphaTest = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 color = v_fragmentColor * texture2D(u_texture, v_texCoord);
    if (color.a <= u_alphaThreshold) discard;
    gl_FragColor = color;
}
)";

}  // namespace

ShaderCache& ShaderCache::shared() {
    // Never destroyed: programs held in other static objects unregister themselves at exit.
    static ShaderCache* cache = new ShaderCache();
    return *cache;
}

const char* ShaderCache::standardVertexSource() { return kVertexProjection; }
const char* ShaderCache::standardFragmentSource() { return kFragmentTextureColor; }

ShaderProgram* ShaderCache::buildStandard(const std::string& key) {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    if (key == kTextureColor) {
        vertex = kVertexProjection, fragment = kFragmentTextureColor;
    } else if (key == kTextureColorMvp) {
        vertex = kVertexMvp, fragment = kFragmentTextureColor;
    } else if (key == kColor) {
        vertex = kVertexColor, fragment = kFragmentColor;
    } else if (key == kAlphaTextureColor) {
        vertex = kVertexProjection, fragment = kFragmentAlphaTextureColor;
    } else if (key == kAlphaTest) {
        vertex = kVertexProjection, fragment = kFragmentAlphaTest;
    } else {
        return nullptr;
    }
    // Creation hands over one reference and the map takes its own, so the first is released once
    // the map holds the program. Releasing before `reset` could destroy it.
    ShaderProgram* program = ShaderProgram::createOwned(vertex, fragment);
    if (program == nullptr) return nullptr;
    programs_[key].reset(program);
    program->release();
    return program;
}

// The map is searched before the built-in sources, so a program given to `add` under a standard
// key is used in place of the built-in one.
ShaderProgram* ShaderCache::program(const std::string& key) {
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.get();
    ShaderProgram* program = buildStandard(key);
    if (program == nullptr) BRISK_LOG_WARN("shader cache: no program '%s'", key.c_str());
    return program;
}

// The vertex source's length marks where it ends: "ab" + "c" gives "sources:2:abc" and "a" + "bc"
// gives "sources:1:abc", which would otherwise collide.
std::string ShaderCache::sourcesKey(const std::string& vertexSource, const std::string& fragmentSource) {
    // The sources themselves are the key: the same pair always gives the same program.
    return "sources:" + std::to_string(vertexSource.size()) + ":" + vertexSource + fragmentSource;
}

bool ShaderCache::hasProgramFromSources(const std::string& vertexSource, const std::string& fragmentSource) const {
    return programs_.count(sourcesKey(vertexSource, fragmentSource)) != 0;
}

void ShaderCache::prepareFromSources(const std::string& vertexSource, const std::string& fragmentSource) {
    if (hasProgramFromSources(vertexSource, fragmentSource)) return;
    // Both lambdas copy the sources, since the job may outlive the caller's strings. The cost is
    // worked out when asked for, so it falls to 0 if a direct request has built the program in the
    // meantime; `run` then just finds it in the map.
    GLWorkAhead::Job job;
    job.cost = [vertexSource, fragmentSource] {
        return ShaderCache::shared().hasProgramFromSources(vertexSource, fragmentSource) ? 0 : GLWorkAhead::kObjectCost;
    };
    job.run = [vertexSource, fragmentSource] { ShaderCache::shared().programFromSources(vertexSource, fragmentSource); };
    GLWorkAhead::shared().post(std::move(job));
}

ShaderProgram* ShaderCache::programFromSources(const std::string& vertexSource, const std::string& fragmentSource) {
    const std::string key = sourcesKey(vertexSource, fragmentSource);
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.get();
    ShaderProgram* program = ShaderProgram::createOwned(vertexSource, fragmentSource);
    if (program == nullptr) return nullptr;
    programs_[key].reset(program);
    program->release();
    return program;
}

// Replaces whatever the key held. Nothing is released here, unlike after `createOwned`: the caller
// keeps its own reference.
void ShaderCache::add(const std::string& key, ShaderProgram* program) {
    if (program == nullptr) {
        BRISK_LOG_WARN("shader cache: refusing a null program for '%s'", key.c_str());
        return;
    }
    programs_[key].reset(program);
}

ShaderState* ShaderCache::defaultState(const std::string& key) {
    ShaderProgram* found = program(key);
    return found != nullptr ? defaultState(found) : nullptr;
}

// States are found by program pointer, not by name, so the same program stored under two keys
// shares one state, and changes made to that state reach every user of it.
ShaderState* ShaderCache::defaultState(ShaderProgram* program) {
    if (program == nullptr) return nullptr;
    auto found = defaultStates_.find(program);
    if (found != defaultStates_.end()) return found->second.get();
    ShaderState* state = ShaderState::createOwned(program);
    if (state == nullptr) return nullptr;
    defaultStates_[program].reset(state);
    state->release();
    return state;
}

// States go first, while the programs they were made from are still held by the map.
void ShaderCache::clear() {
    defaultStates_.clear();
    programs_.clear();
}

}  // namespace brisk
