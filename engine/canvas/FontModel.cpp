/*
 * Estimates how wide characters are, from fixed widths or a replacement function, and keeps one
 * shared table of models by font name that Find consults before deriving a model from the name
 * itself.
 */
#include "engine/canvas/FontModel.h"

#include <map>

namespace engine {
namespace {

// The transparent comparator lets Find search with a string_view without building a std::string.
std::map<std::string, FontModel, std::less<>>& Models() {
    static std::map<std::string, FontModel, std::less<>> models;
    return models;
}

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

float FontModel::Advance(char32_t c) const {
    // The function takes precedence over the monospace flag, and its result is still multiplied by
    // widthScale.
    if (advance) return advance(c) * widthScale;
    if (monospace) return monospaceAdvance * widthScale;
    float em;
    switch (c) {
    case ' ':
        em = 0.32f;
        break;
    case 'i':
    case 'j':
    case 'l':
    case '.':
    case ',':
    case ':':
    case ';':
    case '!':
    case '|':
    case '\'':
    case 'I':
    case '`':
        em = 0.29f;
        break;
    case 'f':
    case 't':
    case 'r':
    case '(':
    case ')':
    case '[':
    case ']':
    case '-':
        em = 0.39f;
        break;
    case 'm':
    case 'w':
    case 'M':
    case 'W':
    case '@':
    case '%':
        em = 0.9f;
        break;
    default:
        if (c >= '0' && c <= '9')
            em = 0.64f;
        else if (c >= 'A' && c <= 'Z')
            em = 0.7f;
        else if (c >= 'a' && c <= 'z')
            em = 0.58f;
        else if (c < 0x20)
            em = 0; // control characters take no room
        else
            em = 0.62f; // other signs and letters of other scripts
    }
    return em * widthScale;
}

FontModel FontModels::Find(std::string_view fontName) {
    if (auto it = Models().find(fontName); it != Models().end()) return it->second;
    FontModel m;
    // Matching is case-sensitive and the parts combine: a name with both "Bold" and "Condensed"
    // gets 1.1 * 0.9 = 0.99. The derived model is not stored, so a later Set for the same name
    // takes effect at the next Find.
    if (Has(fontName, "Mono")) m.monospace = true;
    if (Has(fontName, "Bold")) m.widthScale *= 1.1f;
    if (Has(fontName, "Condensed")) m.widthScale *= 0.9f;
    return m;
}

void FontModels::Set(std::string fontName, FontModel model) {
    Models()[std::move(fontName)] = std::move(model);
}

void FontModels::Clear() {
    Models().clear();
}

} // namespace engine
