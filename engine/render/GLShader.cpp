/*
 * Turns a vertex and a fragment source into one linked GL program and owns its id. Build puts the
 * current context's preamble before both sources, compiles each and links them, and replaces the
 * held program only once all of that has worked. Every call here that reaches GL needs a current
 * context, the destructor included when a program is held.
 */
#include "engine/render/GLShader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/platform/GLDialect.h"
#include "engine/render/GLApi.h"

namespace engine {
namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing null in the length, and reports 0 when there is no log. At least one
    // zeroed char is kept, so a length of 0 still reads back as an empty string.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

// The dialect of the context current now (the window made sure it is one the game draws with).
GLDialect CurrentDialect() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto parsed = GLContextVersion::Parse(version ? version : "");
    // A version that does not parse counts as Core.
    return parsed ? parsed->dialect : GLDialect::Core;
}

GLuint Compile(GLenum kind, const char* preamble, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    // GL joins the parts in order. The preamble goes first because GLSL wants the version line
    // before any other code.
    const char* parts[2] = {preamble, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(shader, false);
        // Nothing is left to free after a failure; 0 is never a valid shader id.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                          std::string& error) {
    std::string why;
    const char* preamble = ShaderPreamble(CurrentDialect());
    const GLuint vs = Compile(GL_VERTEX_SHADER, preamble, vertexSource, why);
    if (!vs) {
        error = std::string("the ") + name + " vertex shader does not compile: " + why;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, preamble, fragmentSource, why);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string("the ") + name + " fragment shader does not compile: " + why;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; they go when the program does, so both
    // outcomes below are covered.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string("the ") + name + " shaders do not link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    // The old program lives until here, so a failed Build leaves it usable. Uniform locations
    // fetched from it must be asked for again.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(id_);
}

int ShaderProgram::Uniform(const char* name) const {
    return glGetUniformLocation(id_, name);
}

} // namespace engine
