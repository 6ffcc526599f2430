// Which OpenGL the game draws with: desktop OpenGL 3.3 core, or OpenGL ES 3.0 as phones (and WebGL 2)
// speak it. The drawing code is the same for both; only the context asked for and the first lines of
// every shader differ.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class GLDialect { Core, ES };

// "core" or "es", as the command line names them.
std::optional<GLDialect> ParseGLDialect(std::string_view name);
const char* GLDialectName(GLDialect dialect);
// The least each dialect must give: "OpenGL 3.3 core", "OpenGL ES 3.0".
std::string GLDialectRequirement(GLDialect dialect);

// What a context says of itself (its GL_VERSION string): desktop "4.5 (Core Profile) Mesa 22.3.6" or
// "OpenGL ES 3.2 Mesa 22.3.6".
struct GLContextVersion {
    GLDialect dialect = GLDialect::Core;
    int major = 0, minor = 0;
    std::string text; // the string as the driver gave it

    // Nothing when the string does not start with a version number as GL drivers write it.
    static std::optional<GLContextVersion> Parse(std::string_view versionString);
    // How the log names it: "OpenGL ES 3.2 Mesa 22.3.6", "OpenGL 4.5 (Core Profile) Mesa 22.3.6".
    std::string Describe() const;
};

// Whether a context's GL_RENDERER names a renderer that draws on the processor ("llvmpipe (LLVM
// 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", SwiftShader): multisampling there costs
// about as much as the rest of the frame.
bool IsSoftwareRenderer(std::string_view rendererString);

// The samples of multisampling to draw with on a renderer: those asked for (0 for none), or, when
// none were asked for (below 0), 4 where a GPU draws and none on a software renderer.
int MultisamplingFor(int asked, std::string_view rendererString);

// Whether a context the driver made is of the dialect asked for and at least its version; the reason
// when it is not ("OpenGL ES 3.0 is not available: the driver made OpenGL ES 2.0 Mesa 22.3.6").
bool ContextServes(GLDialect wanted, const GLContextVersion& got, std::string& error);

// The first lines of every shader in a dialect: the version line, and for ES the precision every
// float, int and texture read has: high in both stages, so that a uniform seen by both has the same
// precision and a texture read (low by default in ES) is as exact as on the desktop.
const char* ShaderPreamble(GLDialect dialect);

} // namespace engine
