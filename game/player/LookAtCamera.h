#pragma once
#include <array>
#include <cstdint>
#include <utility>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// When LookAtCamera turns.
enum class UpdateTypes : std::int32_t {
    EveryFrame = 0,
    EveryPhysicsStep = 1,
    EveryFrameLate = 2, // after all per-frame work
};

constexpr auto EnumEntries(UpdateTypes) {
    return std::array{std::pair{"EveryFrame", UpdateTypes::EveryFrame},
                      std::pair{"EveryPhysicsStep", UpdateTypes::EveryPhysicsStep},
                      std::pair{"EveryFrameLate", UpdateTypes::EveryFrameLate}};
}

// Turns its object (a label or a bar above something in the world) so that its forward runs along the
// line from the game camera to it, on the chosen axes only. With `y` off it turns about the vertical only.
class LookAtCamera : public engine::Component {
public:
    UpdateTypes updateType = UpdateTypes::EveryFrame;
    bool x = true; // keep the x part of the direction
    bool y = true;
    bool z = true;
    bool smooth = false; // turn gradually
    float speed = 0;     // turning rate per second when smooth

    static void Fields(engine::FieldList<LookAtCamera>& f);

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;

private:
    void Look();

    engine::Transform* tr = nullptr;
    engine::Ref<engine::Transform> cam; // the game camera's
    glm::vec3 dir{0.0f};
};
