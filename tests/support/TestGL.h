#pragma once
// The OpenGL the drawing and windowed tests draw with. CTest runs them twice: as they are (desktop
// OpenGL 3.3 core) and with VANTRO_TEST_GL=es on OpenGL ES 3.0, the phones' dialect.
#include <cstdlib>
#include <string>

#include "engine/platform/GLDialect.h"

namespace test_gl {

inline engine::GLDialect Dialect() {
    const char* chosen = std::getenv("VANTRO_TEST_GL");
    const auto parsed = engine::ParseGLDialect(chosen ? chosen : "core");
    return parsed ? *parsed : engine::GLDialect::Core;
}

// The program's option for it, with a space in front, to add to a command line.
inline std::string Option() {
    return std::string(" --gl ") + engine::GLDialectName(Dialect());
}

} // namespace test_gl
