// A linked GLSL program, made from a vertex and a fragment shader's source. The sources are written
// once, in the language OpenGL 3.3 core and OpenGL ES 3.0 share, without a version line: the program
// gives them the version line and precisions of the context current when it is built.
#pragma once
#include <string>

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the driver's message (naming the shader) when it cannot.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    unsigned Id() const { return id_; }
    void Use() const;
    // The location of a uniform; -1 when the program has none of that name (setting it does nothing).
    int Uniform(const char* name) const;

private:
    unsigned id_ = 0;
};

} // namespace engine
