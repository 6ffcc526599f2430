#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/canvas/PointerHandler.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class Scene;

// Routes the primary pointer to interface controls, once per frame at the engine's input stage, right
// after the input is latched:
//  1. every canvas is laid out;
//  2. a press goes to the topmost touch target under the pointer: canvases by sort order (higher first),
//     within a canvas the later object in hierarchy order. Its object, or the nearest ancestor with a
//     PointerHandler, receives OnPointerDown; a touch target without any handler above it swallows the
//     press, which is how a full-screen fade keeps touches from the buttons below it;
//  3. a release sends OnPointerUp to the object that received the press, and OnPointerClick as well
//     when the release lands on that same object;
//  4. the focused input field takes the typed text and keys; a press elsewhere ends its editing.
// Only screen-space canvases take touches, and world-space ones once the drawing layer sets a projection.
class EventSystem : public Service {
public:
    // Screen pixels of a world point seen by the camera of a world-space canvas; false when the point
    // cannot be seen (behind the camera, no camera).
    using WorldToScreen =
        std::function<bool(const Canvas& canvas, const glm::vec3& world, glm::vec2& screen)>;

    EventSystem();

    // The event system of the current engine (made on first use).
    static EventSystem& Get();

    // True when the pointer is over a touch target of an active canvas: a touch there would reach the
    // interface, not the game world behind it.
    static bool IsPointerOverControl();
    // The topmost touch target at a screen point, or null.
    Graphic* Raycast(glm::vec2 screen);

    // Feeds a press and a release at the centre of the interface object at a hierarchy path (the press
    // is seen in the next frame, the release and the click in the one after). False, with the reason in
    // `error`, when there is no such active object on a canvas or its rectangle is off the screen.
    static bool Tap(std::string_view path, std::string* error = nullptr);
    // The screen centre of the interface object at a hierarchy path (active scene first, then the
    // objects kept across loads); nothing, with the reason, when it cannot be tapped.
    static std::optional<glm::vec2> ScreenCentreOf(std::string_view path, std::string* error = nullptr);
    // The live object at a hierarchy path, active scene first.
    static SceneObject* FindObject(std::string_view path);

    // Enabled canvases that sort on their own, bottom (drawn first) to top. Equal sort orders keep the
    // active scene's canvases below the ones kept across loads, then hierarchy order. Sorted again only
    // when a canvas, its sort order or the hierarchy changed since the last call.
    const std::vector<Canvas*>& SortedCanvases();

    // The object that received the press of the pointer now held, if any.
    SceneObject* PressedObject() const { return pressed_.Get(); }

    // The input field being edited; focusing another ends the editing of the previous one.
    InputField* FocusedField() const;
    void Focus(InputField* field);

    void SetWorldToScreen(WorldToScreen projection) { worldToScreen_ = std::move(projection); }
    const WorldToScreen& WorldToScreenProjection() const { return worldToScreen_; }

    // One frame of routing (the input stage calls it).
    void ProcessFrame();

private:
    friend class Canvas;
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void Send(SceneObject& target, void (PointerHandler::*call)(const PointerEvent&), const PointerEvent& e);

    // What the sorted list was made from, canvas by canvas in the order of canvases_.
    struct SortInput {
        Canvas* canvas;
        int sortOrder;
        bool listed; // active, enabled and sorting on its own
        const Scene* scene;
        bool operator==(const SortInput&) const = default;
    };
    bool SortInputsChanged() const;
    SortInput InputOf(Canvas& canvas) const;
    // Room in the lists for every canvas that exists, enabled or not, and in the sort keys for them
    // at the depth of the deepest; the depth is looked at again only after something was built (a
    // level's start), so in play this only compares sizes.
    void MakeRoom();

    std::vector<Canvas*> canvases_; // enabled, in the order they were enabled
    std::vector<Canvas*> sorted_;
    std::vector<SortInput> sortedFrom_;
    std::uint64_t sortedHierarchy_ = 0;
    const Scene* sortedPersistent_ = nullptr;
    bool sortedValid_ = false;
    // Sorting's working lists, kept so that sorting again allocates nothing.
    struct SortEntry {
        Canvas* canvas;
        int rank;                        // the active scene below the objects kept across loads
        std::size_t keyStart, keyLength; // its sibling indices from the root down, in sortKeys_
    };
    std::vector<SortEntry> sortEntries_;
    std::vector<int> sortKeys_;
    std::uint64_t depthFor_ = 0; // the builds the deepest canvas was found after (TemplateBuilder::Builds)
    std::size_t deepest_ = 0;    // objects from a scene root down to the deepest canvas, itself included
    std::vector<Ref<Component>> sendSpare_; // Send's list of handlers, kept from call to call
    std::size_t mostHandlers_ = 0;          // the most pointer handlers one built object has
    Ref<SceneObject> pressed_;
    glm::vec2 pressPosition_{0.0f};
    Ref<Component> focused_;
    WorldToScreen worldToScreen_;
};

// The object of a touch target, or the nearest ancestor, that has an enabled PointerHandler; null when
// none has (the touch is swallowed).
SceneObject* PointerHandlerObject(SceneObject& hit);

} // namespace engine
