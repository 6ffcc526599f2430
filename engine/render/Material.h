// Materials: a named colour shared by every renderer that uses it.
//
// A material is content: the resource "Materials/<name>" (content/resources/Materials/<name>.json):
//   {"asset": "Material", "fields": {"color": "#E53935"}}
// "color" takes any colour form of the content files ([r, g, b], [r, g, b, a] or "#RRGGBB[AA]").
// Components and models name materials by <name> ("Car/Red" is Materials/Car/Red.json). Every
// renderer that names the same material holds the same object, so changing its colour at run time
// changes all of them at once.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/VectorMath.h"

namespace engine {

class Material {
public:
    Material(std::string name, Color color) : color(color), name_(std::move(name)) {}

    Color color{1, 1, 1, 1};

    const std::string& Name() const { return name_; }

    // What drawing uses for a renderer without a material: opaque white.
    static const Material& Fallback();

    static void Fields(FieldList<Material>& f);

private:
    std::string name_;
};

// The shared materials of one engine, by name, loaded from their resources on first use.
class MaterialLibrary {
public:
    static constexpr std::string_view kFolder = "Materials/";

    // The library of the current engine's render world.
    static MaterialLibrary& Current();

    // The material of that name: already known, or read from its resource. Null when there is no
    // such material or its file is wrong; *error then says why (the same reason on every later ask).
    std::shared_ptr<Material> Find(std::string_view name, std::string* error = nullptr);
    // A material made in code. When the name is already known, that material takes the colour and
    // is returned, so everything holding it keeps sharing it.
    std::shared_ptr<Material> Add(std::string name, Color color);

private:
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
    std::map<std::string, std::string, std::less<>> failures_; // name -> why it could not be read
};

namespace detail {
void ReadMaterialField(const json& j, std::shared_ptr<Material>& out, const ReadContext& ctx);
} // namespace detail

// A material field in content: its name, or null for none.
template <> struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const json& j, std::shared_ptr<Material>& out, const ReadContext& ctx) {
        detail::ReadMaterialField(j, out, ctx);
    }
    static json Write(const std::shared_ptr<Material>& m, const WriteContext&) {
        return m ? json(m->Name()) : json(nullptr);
    }
};

} // namespace engine
