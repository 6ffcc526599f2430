/*
 * Turns a driver's version string into a dialect and number, checks these against what the game
 * needs, and supplies the matching shader header and sample count. A context is meant to go
 * through GLContextVersion::Parse first and ContextServes next, which also words the refusal. The
 * functions keep no state.
 */
#include "engine/platform/GLDialect.h"

#include <cctype>
#include <charconv>

namespace engine {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr shortens its count to what is left, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// "3.2" at the start of `text`; the rest is the vendor's.
bool ReadVersion(std::string_view text, int& major, int& minor) {
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars works within the two pointers, so the view needs no terminating zero.
    auto [afterMajor, ec] = std::from_chars(b, e, major);
    if (ec != std::errc() || afterMajor == e || *afterMajor != '.') return false;
    auto [afterMinor, ec2] = std::from_chars(afterMajor + 1, e, minor);
    // The minor number must end the text or be followed by a space or dot: "4.5 (Core Profile)"
    // and "4.6.0" pass, "3.2x" does not.
    return ec2 == std::errc() && (afterMinor == e || *afterMinor == ' ' || *afterMinor == '.');
}

} // namespace

std::optional<GLDialect> ParseGLDialect(std::string_view name) {
    if (name == "core") return GLDialect::Core;
    if (name == "es") return GLDialect::ES;
    return std::nullopt;
}

const char* GLDialectName(GLDialect dialect) {
    return dialect == GLDialect::ES ? "es" : "core";
}

std::string GLDialectRequirement(GLDialect dialect) {
    return dialect == GLDialect::ES ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

std::optional<GLContextVersion> GLContextVersion::Parse(std::string_view versionString) {
    GLContextVersion v;
    v.text = std::string(versionString);
    std::string_view rest = versionString;
    // ES drivers write "OpenGL ES 3.2 ..." (ES 1 wrote "OpenGL ES-CM 1.1"); desktop ones begin with
    // the number itself.
    if (StartsWith(rest, "OpenGL ES")) {
        v.dialect = GLDialect::ES;
        // 9 is the length of "OpenGL ES"; the optional profile suffix and one required space come
        // off next, leaving the number in front.
        rest.remove_prefix(9);
        if (StartsWith(rest, "-CM") || StartsWith(rest, "-CL")) rest.remove_prefix(3);
        if (!StartsWith(rest, " ")) return std::nullopt;
        rest.remove_prefix(1);
    }
    if (!ReadVersion(rest, v.major, v.minor)) return std::nullopt;
    return v;
}

std::string GLContextVersion::Describe() const {
    // An ES string already carries its "OpenGL ES" prefix, while a desktop one starts at the
    // number.
    return dialect == GLDialect::ES ? text : "OpenGL " + text;
}

bool ContextServes(GLDialect wanted, const GLContextVersion& got, std::string& error) {
    // The minor number counts only when the major is exactly 3: desktop 4.1 serves Core, desktop
    // 3.2 does not, and ES 3.2 never serves Core because the dialects must match.
    const int needMajor = 3, needMinor = wanted == GLDialect::ES ? 0 : 3;
    if (got.dialect == wanted &&
        (got.major > needMajor || (got.major == needMajor && got.minor >= needMinor)))
        return true;
    error = GLDialectRequirement(wanted) + " is not available: the driver made " + got.Describe();
    return false;
}

bool IsSoftwareRenderer(std::string_view rendererString) {
    std::string lower(rendererString);
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

int MultisamplingFor(int asked, std::string_view rendererString) {
    // An explicit 0 is kept as asked; -1 gives 0 on "llvmpipe" and 4 on a name not in the list.
    if (asked >= 0) return asked;
    return IsSoftwareRenderer(rendererString) ? 0 : 4;
}

const char* ShaderPreamble(GLDialect dialect) {
    // GLSL wants #version ahead of any other code, so this text has to come before the shader's
    // source.
    if (dialect == GLDialect::ES)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    return "#version 330 core\n";
}

} // namespace engine
