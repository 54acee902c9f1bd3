/*
 * Keeps a set of uniform values for one program and uploads them when something is drawn. Each
 * setter packs its argument into a UniformValue and passes it to store, which checks the name
 * against the program and then replaces or adds an entry; the setters taking a location first
 * translate it to a name. apply makes the program current, sends the standard uniforms and then
 * the entries, refreshing each cached location when the program's generation has moved on. Entries
 * hold a reference to their texture from store until they are replaced or the state is destroyed.
 */
#include "engine/render/ShaderState.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace brisk {

ShaderState* ShaderState::create(ShaderProgram* program) { return createInitialised<ShaderState>(program); }

ShaderState* ShaderState::createOwned(ShaderProgram* program) {
    ShaderState* state = new (std::nothrow) ShaderState();
    if (state == nullptr) return nullptr;
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    return state;
}

bool ShaderState::init(ShaderProgram* program) {
    // Refusing null here lets the other methods use the program without checking it.
    if (program == nullptr) {
        BRISK_LOG_ERROR("shader state: no program");
        return false;
    }
    program_.reset(program);
    return true;
}

ShaderState::~ShaderState() {
    // Gives back the texture references taken in store.
    for (Entry& entry : entries_) {
        if (entry.value.texture != nullptr) entry.value.texture->release();
    }
}

bool ShaderState::store(const std::string& name, const UniformValue& value) {
    if (program_->uniformLocation(name) < 0) {
        BRISK_LOG_WARN("shader state: the program has no uniform '%s'", name.c_str());
        return false;
    }
    // Retained before the old texture is released: when the same texture is set again and this
    // entry holds its last reference, the other order would destroy it.
    if (value.texture != nullptr) value.texture->retain();
    for (Entry& entry : entries_) {
        if (entry.name == name) {
            if (entry.value.texture != nullptr) entry.value.texture->release();
            entry.value = value;
            // Goes up even when the new value equals the old one.
            ++version_;
            return true;
        }
    }
    entries_.push_back(Entry{name, value});
    ++version_;
    return true;
}

// Returns an empty string for an unknown location, which the setters by location take as failure.
std::string ShaderState::nameAt(GLint location) const {
    const ShaderProgram::UniformInfo* info = program_->uniformAt(location);
    if (info == nullptr) {
        BRISK_LOG_WARN("shader state: the program has no uniform at location %d", location);
        return {};
    }
    return info->name;
}

namespace {

// Copies count floats, at most 16, and leaves the rest at zero. drawsLike compares all 16, so a
// Vec2 fills elements 0 and 1 and relies on 2 to 15 being zero in both states.
UniformValue floats(UniformType type, const float* values, int count) {
    UniformValue v;
    v.type = type;
    std::memcpy(v.floats, values, sizeof(float) * static_cast<std::size_t>(count));
    return v;
}

}  // namespace

bool ShaderState::setInt(const std::string& name, int value) {
    UniformValue v;
    v.type = UniformType::Int;
    v.intValue = value;
    return store(name, v);
}

bool ShaderState::setFloat(const std::string& name, float value) {
    return store(name, floats(UniformType::Float, &value, 1));
}

bool ShaderState::setVec2(const std::string& name, Vec2 value) {
    const float f[2] = {value.x, value.y};
    return store(name, floats(UniformType::Vec2, f, 2));
}

bool ShaderState::setVec3(const std::string& name, Vec3 value) {
    const float f[3] = {value.x, value.y, value.z};
    return store(name, floats(UniformType::Vec3, f, 3));
}

bool ShaderState::setVec4(const std::string& name, Vec4 value) {
    const float f[4] = {value.x, value.y, value.z, value.w};
    return store(name, floats(UniformType::Vec4, f, 4));
}

bool ShaderState::setMat4(const std::string& name, const Mat4& value) {
    return store(name, floats(UniformType::Mat4, value.m, 16));
}

bool ShaderState::setTexture(const std::string& name, Texture* texture, int unit) {
    // apply points the program's own 'u_texture' at unit 0, so a unit below 1 is refused.
    if (texture == nullptr || unit < 1) {
        BRISK_LOG_WARN("shader state: texture uniform '%s' needs a texture and a unit from 1 up", name.c_str());
        return false;
    }
    UniformValue v;
    v.type = UniformType::Texture;
    v.texture = texture;
    v.textureUnit = unit;
    v.intValue = unit;
    return store(name, v);
}

bool ShaderState::setInt(GLint location, int value) {
    std::string name = nameAt(location);
    return !name.empty() && setInt(name, value);
}
bool ShaderState::setFloat(GLint location, float value) {
    std::string name = nameAt(location);
    return !name.empty() && setFloat(name, value);
}
bool ShaderState::setVec2(GLint location, Vec2 value) {
    std::string name = nameAt(location);
    return !name.empty() && setVec2(name, value);
}
bool ShaderState::setVec3(GLint location, Vec3 value) {
    std::string name = nameAt(location);
    return !name.empty() && setVec3(name, value);
}
bool ShaderState::setVec4(GLint location, Vec4 value) {
    std::string name = nameAt(location);
    return !name.empty() && setVec4(name, value);
}
bool ShaderState::setMat4(GLint location, const Mat4& value) {
    std::string name = nameAt(location);
    return !name.empty() && setMat4(name, value);
}
bool ShaderState::setTexture(GLint location, Texture* texture, int unit) {
    std::string name = nameAt(location);
    return !name.empty() && setTexture(name, texture, unit);
}

// The pointer leads into the entry list, so setting a further uniform can invalidate it; use it at
// once or copy the value.
const UniformValue* ShaderState::uniform(const std::string& name) const {
    for (const Entry& entry : entries_) {
        if (entry.name == name) return &entry.value;
    }
    return nullptr;
}

// Unlike nameAt, an unknown location gives null without a warning.
const UniformValue* ShaderState::uniform(GLint location) const {
    const ShaderProgram::UniformInfo* info = program_->uniformAt(location);
    return info != nullptr ? uniform(info->name) : nullptr;
}

bool ShaderState::drawsLike(const ShaderState& other) const {
    if (this == &other) return true;
    // Names are unique within a state because store replaces existing entries, so with equal
    // counts one pass over this side is enough. For example, {a, b} against {a, c} has two entries
    // each and fails when b is not found.
    if (program_.get() != other.program_.get() || entries_.size() != other.entries_.size()) return false;
    for (const Entry& entry : entries_) {
        const UniformValue* theirs = other.uniform(entry.name);
        if (theirs == nullptr) return false;
        const UniformValue& mine = entry.value;
        // Floats are compared by their bits, so 0.0 and -0.0 count as different; textures are
        // compared by identity, not content.
        if (mine.type != theirs->type || mine.intValue != theirs->intValue || mine.texture != theirs->texture ||
            mine.textureUnit != theirs->textureUnit || std::memcmp(mine.floats, theirs->floats, sizeof(mine.floats)) != 0) {
            return false;
        }
    }
    return true;
}

void ShaderState::apply(const Mat4& projection) const {
    const ShaderProgram& program = *program_.get();
    // glUniform calls write to the current program, so this has to come before all the uploads
    // below.
    program.use();
    if (program.projectionLocation() >= 0) glUniformMatrix4fv(program.projectionLocation(), 1, GL_FALSE, projection.m);
    if (program.mvpLocation() >= 0) glUniformMatrix4fv(program.mvpLocation(), 1, GL_FALSE, projection.m);
    if (program.textureLocation() >= 0) glUniform1i(program.textureLocation(), 0);
    // Sent after the standard uniforms, so an entry named 'u_projection' or 'u_mvp' overrides the
    // matrix passed in.
    for (const Entry& entry : entries_) {
        // A new entry starts at generation ~0u while programs start at 0, so its first apply looks
        // the location up. Later applies reuse it until a rebuild changes the generation; a
        // uniform that is gone then gets -1 and is skipped.
        if (entry.generation != program.generation()) {
            entry.location = program.uniformLocation(entry.name);
            entry.generation = program.generation();
        }
        if (entry.location < 0) continue;
        const UniformValue& v = entry.value;
        switch (v.type) {
            case UniformType::Int: glUniform1i(entry.location, v.intValue); break;
            case UniformType::Float: glUniform1f(entry.location, v.floats[0]); break;
            case UniformType::Vec2: glUniform2fv(entry.location, 1, v.floats); break;
            case UniformType::Vec3: glUniform3fv(entry.location, 1, v.floats); break;
            case UniformType::Vec4: glUniform4fv(entry.location, 1, v.floats); break;
            case UniformType::Mat4: glUniformMatrix4fv(entry.location, 1, GL_FALSE, v.floats); break;
            case UniformType::Texture:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(v.textureUnit));
                glBindTexture(GL_TEXTURE_2D, v.texture->id());
                // Back to unit 0, so that later texture binds do not land on this entry's unit.
                glActiveTexture(GL_TEXTURE0);
                glUniform1i(entry.location, v.textureUnit);
                break;
        }
    }
}

}  // namespace brisk
