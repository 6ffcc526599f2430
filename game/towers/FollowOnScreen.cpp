#include "game/towers/FollowOnScreen.h"

#include <algorithm>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/player/CameraController.h"

namespace {

// The rectangles of the buttons placed in the current frame, one list per engine.
class PlacedThisFrame : public engine::Service {
public:
    struct Placed {
        glm::vec2 min, max;
    };
    // Room for every button there is, made as each is built (before play), so that a frame with more
    // plots in view than before allocates nothing.
    void MakeRoom(std::size_t buttons) { placed_.reserve(buttons); }

    // The engine's list, emptied when its frame has moved on since it was last asked.
    static std::vector<Placed>& Of(engine::Engine& engine) {
        PlacedThisFrame& self = engine.GetService<PlacedThisFrame>();
        if (self.frame_ != engine.clock().frame) {
            self.placed_.clear();
            self.frame_ = engine.clock().frame;
        }
        return self.placed_;
    }

private:
    std::vector<Placed> placed_;
    long long frame_ = -1;
};

} // namespace

void FollowOnScreen::Fields(engine::FieldList<FollowOnScreen>& f) {
    f.Add("target", &FollowOnScreen::target)
        .Add("offset", &FollowOnScreen::offset)
        .Add("keepInside", &FollowOnScreen::keepInside)
        .Add("insetMin", &FollowOnScreen::insetMin)
        .Add("insetMax", &FollowOnScreen::insetMax)
        .Add("viewMargin", &FollowOnScreen::viewMargin);
}

void FollowOnScreen::OnBuilt() {
    if (engine::Engine::HasCurrent())
        engine::Engine::Current().GetService<PlacedThisFrame>().MakeRoom(FollowOnScreen::Existing());
}

void FollowOnScreen::OnCreate() {
    OnBuilt();
}

engine::Camera* FollowOnScreen::GameCamera() {
    if (CameraController* rig = CameraController::scr.Get())
        if (engine::Camera* cam = rig->cam.Get()) return cam;
    return engine::Camera::Main();
}

bool FollowOnScreen::ToScreen(const glm::vec3& world, glm::vec3& screen) {
    const engine::Camera* cam = GameCamera();
    if (!cam) return false;
    screen = cam->WorldToScreenPoint(world);
    return screen.z > 0;
}

void FollowOnScreen::OnLateUpdate() {
    const engine::Transform* followed = target.Get();
    if (!followed) return;
    glm::vec3 screen;
    // Behind the camera the object keeps its last place rather than showing mirrored.
    if (!ToScreen(followed->Position() + offset, screen)) return;
    if (keepInside) KeepInside(followed->Position(), screen);
    // On a screen-space canvas world positions are pixels; the object's own depth stays.
    transform().SetPosition({screen.x, screen.y, transform().Position().z});
}

void FollowOnScreen::KeepInside(const glm::vec3& targetWorld, glm::vec3& screen) {
    const engine::Canvas* canvas = engine::RootCanvasOf(sceneObject());
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    const float margin = viewMargin * scale;
    glm::vec3 at;
    if (!ToScreen(targetWorld, at) || at.x < -margin || at.y < -margin ||
        at.x > static_cast<float>(engine::Screen::Width()) + margin ||
        at.y > static_cast<float>(engine::Screen::Height()) + margin)
        return;
    const engine::ScreenRect area = engine::Screen::SafeArea();
    const auto* rt = sceneObject().GetComponent<engine::RectTransform>();
    const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
    const engine::ScreenRect own = engine::ScreenRectOf(sceneObject());
    // Where the pivot may go so that the whole rectangle stays in; a rectangle wider than the room
    // is centred in it.
    auto clampAxis = [](float v, float low, float high) {
        return low <= high ? std::clamp(v, low, high) : 0.5f * (low + high);
    };
    screen.x = clampAxis(screen.x, area.x + insetMin.x * scale + pivot.x * own.width,
                         area.x + area.width - insetMax.x * scale - (1.0f - pivot.x) * own.width);
    const float lowY = area.y + insetMin.y * scale + pivot.y * own.height;
    const float highY = area.y + area.height - insetMax.y * scale - (1.0f - pivot.y) * own.height;
    screen.y = clampAxis(screen.y, lowY, highY);
    if (lowY > highY) return;

    // Two plots near the same corner would be pressed onto one spot, the later button hiding the
    // earlier: each one placed this frame steps out of the way of those placed before it, up or down,
    // whichever is the shorter way that stays inside.
    std::vector<PlacedThisFrame::Placed>& placed = PlacedThisFrame::Of(engine::Engine::Current());
    using Placed = PlacedThisFrame::Placed;
    auto rectAt = [&](glm::vec2 p) {
        const glm::vec2 min = p - pivot * glm::vec2(own.width, own.height);
        return Placed{min, min + glm::vec2(own.width, own.height)};
    };
    for (std::size_t tries = 0; tries <= placed.size(); ++tries) {
        const Placed mine = rectAt(screen);
        const Placed* hit = nullptr;
        for (const Placed& other : placed)
            if (mine.min.x < other.max.x && other.min.x < mine.max.x && mine.min.y < other.max.y &&
                other.min.y < mine.max.y)
                hit = &other;
        if (!hit) break;
        const float down = screen.y - (hit->min.y - (1.0f - pivot.y) * own.height);
        const float up = (hit->max.y + pivot.y * own.height) - screen.y;
        const bool downFits = screen.y - down >= lowY, upFits = screen.y + up <= highY;
        if (!downFits && !upFits) break;
        screen.y = (downFits && (!upFits || down <= up)) ? screen.y - down : screen.y + up;
    }
    placed.push_back(rectAt(screen));
}
