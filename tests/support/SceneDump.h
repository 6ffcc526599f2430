#pragma once
// Reading the program's --dump from a test: objects by hierarchy path, their components, the interface
// layout, and the dumped main camera set up again to put world points on the screen.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/render/Camera.h"

namespace scene_dump {

using namespace engine;

// Every object of a scene dump, by hierarchy path.
inline void ForEachObject(const nlohmann::json& j, const std::function<void(const nlohmann::json&)>& visit) {
    if (j.is_object()) {
        if (j.contains("path") && j.contains("components")) visit(j);
        for (const auto& [key, value] : j.items()) ForEachObject(value, visit);
    } else if (j.is_array()) {
        for (const auto& value : j) ForEachObject(value, visit);
    }
}
inline const nlohmann::json* DumpedObject(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* found = nullptr;
    ForEachObject(dump["scenes"], [&](const nlohmann::json& o) {
        if (!found && o["path"] == path) found = &o;
    });
    return found;
}
inline const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type) {
    for (const auto& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}
inline glm::vec3 Vec3(const nlohmann::json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
inline glm::vec4 Vec4(const nlohmann::json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

// An interface object's screen rectangle (origin lower left) from the dump's layout.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};
inline std::optional<Rect> LayoutRect(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["layout"]["objects"])
        if (o["path"] == path) return Rect{o["rect"][0], o["rect"][1], o["rect"][2], o["rect"][3]};
    return std::nullopt;
}

// The main camera of a dump, set up in a world of this test, to put world points on the screen the
// way the game's camera did for the photographed frame.
class DumpedCamera {
public:
    DumpedCamera(const nlohmann::json& dump, const std::string& path) {
        const auto* object = DumpedObject(dump, path);
        if (!object) return;
        SceneObject& o = engine_.CreateObject("camera");
        o.transform().SetPosition(Vec3((*object)["position"]));
        o.transform().SetRotation(FromEulerDegrees(Vec3((*object)["rotation"])));
        camera_ = &o.AddComponent<Camera>();
        camera_->fieldOfView = (*ComponentOf(*object, "Camera"))["fields"]["fieldOfView"];
    }
    bool Found() const { return camera_ != nullptr; }
    glm::vec3 ToScreen(const glm::vec3& world) const { return camera_->WorldToScreenPoint(world); }

private:
    Engine engine_;
    Camera* camera_ = nullptr;
};

inline glm::vec4 HexColor(const std::string& hex) {
    const auto channel = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
    return {channel(0), channel(1), channel(2), 1.0f};
}
// A material's colour, from the shipped content.
inline glm::vec4 MaterialColor(const std::string& name) {
    const std::filesystem::path file =
        std::filesystem::path(VANTRO_CONTENT_DIR) / "resources/Materials" / (name + ".json");
    const auto j = nlohmann::json::parse(std::ifstream(file));
    return HexColor(j["fields"]["color"].get<std::string>());
}

} // namespace scene_dump
