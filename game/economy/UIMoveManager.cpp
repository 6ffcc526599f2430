/*
 * Lends a fixed set of icon copies to flights across the interface, round robin. A request to
 * StartMove goes to HandOut at once or through a routine that first waits in real time, and
 * HandOut gives it to the next mover in the pool. OnUpdate then steps the movers once per frame.
 * The pool is built by whichever comes first, OnStart or the first flight.
 */
#include "game/economy/UIMoveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/economy/UIMover.h"

engine::Ref<UIMoveManager> UIMoveManager::scr;

void UIMoveManager::Fields(engine::FieldList<UIMoveManager>& f) {
    f.Add("prefObject", &UIMoveManager::prefObject).Add("count", &UIMoveManager::count);
}

void UIMoveManager::OnCreate() {
    scr = this;
}

void UIMoveManager::OnStart() {
    BuildPool();
}

void UIMoveManager::BuildPool() {
    // The flag is set before the checks below, so a build that fails is not tried again and its
    // warning is logged once.
    if (built) return;
    built = true;
    if (count < 1) {
        engine::Log::Warning("UIMoveManager on '" + sceneObject().name + "': count " + std::to_string(count) +
                             " is below 1; no icon can fly");
        return;
    }
    if (prefObject.Empty()) {
        engine::Log::Warning("UIMoveManager on '" + sceneObject().name + "': no prefObject; no icon can fly");
        return;
    }
    movers.reserve(static_cast<std::size_t>(count));
    for (std::int32_t j = 0; j < count; ++j) {
        engine::SceneObject* icon = engine::Instantiate(prefObject.name, &transform());
        if (!icon) return; // the reason is logged; a missing template fails the same way every time
        UIMover* mover = icon->GetComponent<UIMover>();
        if (!mover) {
            engine::Log::Warning("UIMoveManager on '" + sceneObject().name + "': template '" +
                                 prefObject.name + "' has no UIMover; no icon can fly");
            engine::Destroy(*icon);
            return;
        }
        mover->Init();
        icon->transform().SetLocalScale(glm::vec3(1.0f));
        // The icon stays hidden until UIMover::StartMove activates it, and it is hidden again on
        // arrival.
        icon->SetActive(false);
        movers.emplace_back(mover);
    }
}

void UIMoveManager::OnUpdate() {
    for (const auto& m : movers)
        if (UIMover* mover = m.Get()) mover->Move();
}

void UIMoveManager::StartMove(const glm::vec3& start, const glm::vec3& end, float duration, float delay,
                              const engine::Event& onReached) {
    if (delay != 0) {
        StartRoutine(DelayedMove(start, end, duration, delay, onReached));
        return;
    }
    HandOut(start, end, duration, onReached);
}

// Takes its arguments by value because the routine resumes after StartMove has returned, when
// references to the caller's objects could dangle. The icon is picked after the wait, so delayed
// flights take their turn when the delay ends.
engine::Routine UIMoveManager::DelayedMove(glm::vec3 start, glm::vec3 end, float duration, float delay,
                                           engine::Event onReached) {
    co_await engine::WaitRealSeconds{delay};
    HandOut(start, end, duration, onReached);
}

void UIMoveManager::HandOut(const glm::vec3& start, const glm::vec3& end, float duration,
                            const engine::Event& onReached) {
    BuildPool(); // a flight asked for before this manager's first frame
    if (movers.empty()) return;
    // Strictly in turn, whether or not that icon is still flying.
    UIMover* mover = movers[static_cast<std::size_t>(index % static_cast<std::int64_t>(movers.size()))].Get();
    // The turn passes on even if this slot's icon is gone. With 10 movers, the flight at index 10
    // takes slot 0 again.
    ++index;
    if (mover) mover->StartMove(start, end, duration, onReached);
}

std::vector<int> UIMoveManager::SplitValue(int count, int value) {
    std::vector<int> shares(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
    // A count below 1 gives an empty list, which also keeps the divisions below away from zero. A
    // value of 0 or less gives all zeros.
    if (shares.empty() || value <= 0) return shares;
    const int each = value / count;
    const int rest = value % count;
    // The first `rest` shares take one extra each, so the sum is exactly `value`: 10 over 4 gives
    // each 2, rest 2, and shares 3, 3, 2, 2.
    for (int i = 0; i < count; ++i) shares[static_cast<std::size_t>(i)] = each + (i < rest ? 1 : 0);
    return shares;
}
