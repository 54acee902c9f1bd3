/*
 * Compiles a vertex and a fragment source, links them into a GL program and records its active
 * uniforms, so later lookups by name or location search a stored list instead of asking GL. init
 * keeps both sources and calls build, which does the GL work. Because the sources are kept,
 * rebuild can repeat it in a new context: it drops the old program and list, raises the generation
 * and builds again. A GL name of 0 means there is no program.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/ShaderCache.h"

namespace brisk {

namespace {

// The length GL reports counts the closing zero, which the loop strips together with trailing line
// breaks. A length of 0 gives an empty string.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// Returns 0 on failure, a value GL never gives a real shader, after logging the message and
// deleting the shader. On success the caller has to delete it.
GLuint compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        BRISK_LOG_ERROR("shader program: %s shader does not compile: %s",
                        kind == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderLog(shader).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

std::string withPrecision(const std::string& fragmentSource) {
    if (fragmentSource.find("precision ") != std::string::npos) return fragmentSource;
    return "precision mediump float;\n" + fragmentSource;
}

}  // namespace

ShaderProgram* ShaderProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    return createInitialised<ShaderProgram>(vertexSource, fragmentSource);
}

ShaderProgram* ShaderProgram::createOwned(const std::string& vertexSource, const std::string& fragmentSource) {
    ShaderProgram* program = new (std::nothrow) ShaderProgram();
    if (program == nullptr) return nullptr;
    if (!program->init(vertexSource, fragmentSource)) {
        program->release();
        return nullptr;
    }
    return program;
}

ShaderProgram* ShaderProgram::createOwnedFromFiles(const std::string& vertexName, const std::string& fragmentName) {
    std::string vertex = vertexName.empty() ? std::string(ShaderCache::standardVertexSource()) : Files::shared().readText(vertexName);
    std::string fragment = Files::shared().readText(fragmentName);
    // Empty text counts as a failed read, so an empty file is refused too.
    if (vertex.empty() || fragment.empty()) {
        BRISK_LOG_ERROR("shader program: cannot read '%s'", (vertex.empty() ? vertexName : fragmentName).c_str());
        return nullptr;
    }
    return createOwned(vertex, fragment);
}

bool ShaderProgram::init(const std::string& vertexSource, const std::string& fragmentSource) {
    vertexSource_ = vertexSource;
    fragmentSource_ = withPrecision(fragmentSource);
    return build();
}

ShaderProgram::ShaderProgram() = default;

ShaderProgram::~ShaderProgram() { destroy(); }

void ShaderProgram::destroy() {
    // After forgetContext the name is already 0, so no name from a former context is deleted in
    // the current one.
    if (program_ != 0) glDeleteProgram(program_);
    program_ = 0;
    uniforms_.clear();
}

std::uint64_t ShaderProgram::builds_ = 0;

bool ShaderProgram::build() {
    // Counted before compiling, so failed attempts are included.
    ++builds_;
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource_);
    if (vertex == 0) return false;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource_);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute bindings take effect at the next link, so they must come before glLinkProgram.
    glBindAttribLocation(program, kAttributePosition, "a_position");
    glBindAttribLocation(program, kAttributeTexCoord, "a_texCoord");
    glBindAttribLocation(program, kAttributeColor, "a_color");
    glLinkProgram(program);
    // Attached shaders live on until the program is deleted; this only marks them to go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        BRISK_LOG_ERROR("shader program: does not link: %s", programLog(program).c_str());
        glDeleteProgram(program);
        return false;
    }
    program_ = program;

    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> nameBuffer(static_cast<std::size_t>(longest > 0 ? longest : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(nameBuffer.size()), &length, &size,
                           &type, nameBuffer.data());
        std::string name(nameBuffer.data(), static_cast<std::size_t>(length));
        // Arrays report "name[0]"; they are set through their first element's name.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        // An array reported as 'u_lights[0]' is listed as 'u_lights', which GL resolves to the
        // location of its first element.
        uniforms_.push_back({name, glGetUniformLocation(program, name.c_str()), type});
    }
    projectionLocation_ = uniformLocation("u_projection");
    mvpLocation_ = uniformLocation("u_mvp");
    textureLocation_ = uniformLocation("u_texture");
    return true;
}

void ShaderProgram::use() const { glUseProgram(program_); }

// Reads the stored list, so it still answers between losing a context and rebuilding. Location 0
// is a valid result.
GLint ShaderProgram::uniformLocation(const std::string& name) const {
    for (const UniformInfo& info : uniforms_) {
        if (info.name == name) return info.location;
    }
    return -1;
}

const ShaderProgram::UniformInfo* ShaderProgram::uniformAt(GLint location) const {
    // GL gives -1 to active uniforms that have no location, such as members of uniform blocks;
    // without this check, -1 would match one of them.
    if (location < 0) return nullptr;
    for (const UniformInfo& info : uniforms_) {
        if (info.location == location) return &info;
    }
    return nullptr;
}

bool ShaderProgram::rebuild() {
    // A name still held belongs to the current context (a changed context made every program forget it).
    destroy();
    // Raised even when the build then fails, so states look their locations up again instead of
    // using the old ones. build appends to the uniform list, so destroy has to empty it first.
    ++generation_;
    return build();
}

}  // namespace brisk
