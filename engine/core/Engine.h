#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class SceneObject;
class Transform;

// A service of another engine layer (physics, navigation, animation, drawing) living beside the core.
class Service {
public:
    virtual ~Service() = default;
};

// The world: clocks, scenes, every live component, the routines and delayed calls, and the frame.
// One engine is current at a time; components reach it through the static accessors.
class Engine {
public:
    // The moments of a frame where other engine layers hook in.
    enum class Stage {
        Input,       // 1: sample input, route pointer events to interface controls
        PhysicsStep, // 2: inside each physics step, after OnFixedUpdate: step, then trigger callbacks
        Animation,   // 5: state machines and clip players advance; clip events
        Draw,        // 7: drawing
        EndOfFrame,  // 8: after deferred destruction
    };

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    Clock& clock() { return clock_; }
    SceneManager& Scenes() { return *scenes_; }

    void AddStageHook(Stage stage, std::function<void()> hook);

    template <class T> T& GetService() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it == services_.end())
            it = services_.emplace(std::type_index(typeid(T)), std::make_unique<T>()).first;
        return static_cast<T&>(*it->second);
    }
    template <class T> T* FindService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // One frame of `realDelta` seconds of real time, in the engine's frame order.
    void RunFrame(double realDelta);

    // A new empty object in the active scene (under `parent` when given), live at once.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a template resource under `parent` (or as a root of the active scene) and runs its
    // creation hooks. Null, with the reason logged, when the template cannot be read.
    SceneObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
    // A template built but not placed yet: Instantiate in two steps, for a pool made ahead of the
    // moment its copies join the scene (what building allocates is then spent before play). The
    // messages building gave are logged when it is placed, as Instantiate logs them.
    struct Built {
        std::unique_ptr<SceneObject> object; // null when the template could not be built
        std::vector<std::string> errors;
    };
    static Built Build(std::string_view templateName);
    // Logs the errors of the building and places the object as Instantiate does; null without one.
    SceneObject* Place(Built built, Transform* parent = nullptr);
    // Places built objects in the active scene (or under `parent`) and runs their creation hooks.
    SceneObject* Place(std::unique_ptr<SceneObject> object, Transform* parent = nullptr);
    // Deferred to the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void KeepAcrossLoads(SceneObject& object) { scenes_->KeepAcrossLoads(object); }

    // ---- used by the core itself ----
    void Register(Component& component);
    void QueueStart(Component& component);
    // After a change of a component's started or active-and-enabled state: joins or leaves the lists
    // of the per-frame hooks it has. In the middle of a pass, a component that joins ahead of the one
    // running is visited in this pass, one that joins behind it is not, as with a walk over every
    // component that asks each one as it comes.
    void RefreshListed(Component& component);
    // Runs the destruction hooks of a whole subtree and forgets its components; the caller frees it.
    void TearDown(SceneObject& object);
    void ForgetDestroyed();
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(Component& owner);
    void AddDelayedCall(Component& owner, std::function<void()> call, float seconds);
    void AddDelayedCall(Component& owner, void (Component::*member)(), float seconds);
    void CancelDelayedCalls(Component& owner);

private:
    struct RunningRoutine {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct DelayedCall {
        Component* owner;
        double due;
        std::function<void()> call;
        bool cancelled = false;
        void (Component::*member)() = nullptr; // when set, called on the owner in place of `call`
    };

    // The components of one per-frame hook that may run it: started, active and enabled, in execution
    // order and then registration order. `cursor` is the index of the one running during a pass.
    struct HookList {
        std::vector<Component*> items;
        std::ptrdiff_t cursor = -1;
    };

    void RunPass(HookList& list, void (Component::*hook)());
    static bool RunsBefore(const Component* a, const Component* b);
    static void Insert(HookList& list, Component& c);
    static void Remove(HookList& list, Component& c);
    void RunStarts();
    void RunRoutines();
    void RunDelayedCalls();
    void EndOfFrame();
    void RunHooks(Stage stage);

    Clock clock_;
    std::unique_ptr<SceneManager> scenes_;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> services_;
    std::vector<std::pair<Stage, std::function<void()>>> hooks_;

    HookList fixedUpdates_, updates_, lateUpdates_;
    std::uint64_t nextSerial_ = 1;
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> startBatch_; // the storage of the batch being started, kept between frames
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    bool forgetPending_ = false;

    std::vector<RunningRoutine> routines_;
    std::vector<DelayedCall> delayed_;
    RoutineId nextRoutine_ = 1;
    Engine* previous_ = nullptr;
};

// Shorthands for the current engine.
inline SceneObject& CreateObject(std::string name, Transform* parent = nullptr) {
    return Engine::Current().CreateObject(std::move(name), parent);
}
inline SceneObject* Instantiate(std::string_view templateName, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(templateName, parent);
}
void Destroy(SceneObject& object);
void Destroy(Component& component);

} // namespace engine
