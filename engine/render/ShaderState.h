#pragma once

#include <string>
#include <vector>

#include "engine/base/Counted.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"
#include "engine/render/GL.h"
#include "engine/render/ShaderProgram.h"

namespace brisk {

class Texture;

// One kind of uniform value a state can hold.
enum class UniformType { Int, Float, Vec2, Vec3, Vec4, Mat4, Texture };

struct UniformValue {
    UniformType type = UniformType::Float;
    int intValue = 0;
    float floats[16] = {};
    Texture* texture = nullptr;  // held by the state while set
    int textureUnit = 0;

    float asFloat() const { return floats[0]; }
    Vec2 asVec2() const { return {floats[0], floats[1]}; }
    Vec3 asVec3() const { return {floats[0], floats[1], floats[2]}; }
    Vec4 asVec4() const { return {floats[0], floats[1], floats[2], floats[3]}; }
};

// A program together with the values of its own uniforms. Several states can share one program and
// keep separate values; the values are applied whenever a node drawing with the state is drawn (the
// values a state holds when the frame's draws are flushed are the ones used).
// Values are kept by uniform name, so they survive the program being rebuilt after a lost context.
class ShaderState : public Counted {
public:
    // Autoreleased.
    static ShaderState* create(ShaderProgram* program);
    // Not autoreleased: the caller holds the only reference.
    static ShaderState* createOwned(ShaderProgram* program);

    bool init(ShaderProgram* program);
    ~ShaderState() override;

    ShaderProgram* program() const { return program_.get(); }

    // By name: false (and a log line) when the program has no such uniform. By location: the location
    // must be one of the program's uniforms.
    bool setInt(const std::string& name, int value);
    bool setFloat(const std::string& name, float value);
    bool setVec2(const std::string& name, Vec2 value);
    bool setVec3(const std::string& name, Vec3 value);
    bool setVec4(const std::string& name, Vec4 value);
    bool setMat4(const std::string& name, const Mat4& value);
    // Samples `texture` on `unit` (1 and up; unit 0 is the node's own texture).
    bool setTexture(const std::string& name, Texture* texture, int unit = 1);

    bool setInt(GLint location, int value);
    bool setFloat(GLint location, float value);
    bool setVec2(GLint location, Vec2 value);
    bool setVec3(GLint location, Vec3 value);
    bool setVec4(GLint location, Vec4 value);
    bool setMat4(GLint location, const Mat4& value);
    bool setTexture(GLint location, Texture* texture, int unit = 1);

    // The value set for a uniform, or null when none was set.
    const UniformValue* uniform(const std::string& name) const;
    const UniformValue* uniform(GLint location) const;
    std::size_t uniformCount() const { return entries_.size(); }

    // Uses the program and uploads the standard uniforms and every value set here.
    void apply(const Mat4& projection) const;
    // Changes whenever a value changes.
    std::uint64_t version() const { return version_; }
    // Same program and the same values: draws with either look the same, so the renderer batches them.
    bool drawsLike(const ShaderState& other) const;

    ShaderState() = default;

private:
    struct Entry {
        std::string name;
        UniformValue value;
        mutable GLint location = -1;
        mutable unsigned generation = ~0u;
    };

    [[nodiscard]] bool store(const std::string& name, const UniformValue& value);
    std::string nameAt(GLint location) const;

    Retained<ShaderProgram> program_;
    std::vector<Entry> entries_;
    std::uint64_t version_ = 0;
};

}  // namespace brisk
