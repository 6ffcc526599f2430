#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class UIMover;

// Owns the pool of flying icons of the interface (the coins of a kill) and hands out flights in turn.
// When more flights overlap than there are icons, the oldest flight is taken over and never arrives.
class UIMoveManager : public engine::Component {
public:
    static engine::Ref<UIMoveManager> scr;

    engine::TemplateRef prefObject; // the flying icon; carries a UIMover
    std::int32_t count = 10;        // pool size, at least 1

    // Starts a flight now (delay 0) or after `delay` seconds of real time.
    void StartMove(const glm::vec3& start, const glm::vec3& end, float duration, float delay,
                   const engine::Event& onReached);
    // `count` integers that share `value` as evenly as possible, the larger shares first.
    static std::vector<int> SplitValue(int count, int value);

    // The pool, in hand-out order; empty until it is built before the first frame.
    const std::vector<engine::Ref<UIMover>>& Movers() const { return movers; }

    static void Fields(engine::FieldList<UIMoveManager>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void BuildPool();
    void HandOut(const glm::vec3& start, const glm::vec3& end, float duration,
                 const engine::Event& onReached);
    engine::Routine DelayedMove(glm::vec3 start, glm::vec3 end, float duration, float delay,
                                engine::Event onReached);

    std::vector<engine::Ref<UIMover>> movers;
    std::int64_t index = 0; // flights handed out so far
    bool built = false;
};
