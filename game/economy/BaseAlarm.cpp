/*
 * Mirrors the base's health bar onto the HUD once a frame and compares its fill with the frame
 * before to notice a hit. A hit while EdgePoint finds the base out of view starts a countdown, and
 * the marker shows while that runs and the base stays unseen. OnEnable resets this state.
 */
#include "game/economy/BaseAlarm.h"

#include <algorithm>

#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "game/enemies/Healthbar.h"
#include "game/enemies/PlayerBase.h"
#include "game/towers/FollowOnScreen.h"

void BaseAlarm::Fields(engine::FieldList<BaseAlarm>& f) {
    f.Add("source", &BaseAlarm::source)
        .Add("front", &BaseAlarm::front)
        .Add("value", &BaseAlarm::value)
        .Add("marker", &BaseAlarm::marker)
        .Add("markerSeconds", &BaseAlarm::markerSeconds)
        .Add("edgeMargin", &BaseAlarm::edgeMargin);
}

bool BaseAlarm::MarkerShown() const {
    const engine::SceneObject* m = marker.Get();
    return m && m->ActiveSelf();
}

void BaseAlarm::OnEnable() {
    // Below any real fill, so the first frame after enabling never counts as a hit.
    lastFill = -1;
    shownFor = 0;
    if (engine::SceneObject* m = marker.Get()) m->SetActive(false);
}

bool BaseAlarm::EdgePoint(glm::vec2 screen, bool behind, glm::vec2& at) const {
    const float w = static_cast<float>(engine::Screen::Width()),
                h = static_cast<float>(engine::Screen::Height());
    const glm::vec2 centre(w / 2, h / 2);
    glm::vec2 d = screen - centre;
    if (behind) d = -d; // a point behind the camera projects mirrored
    const glm::vec2 half(w / 2 - edgeMargin, h / 2 - edgeMargin);
    if (!behind && std::abs(d.x) <= half.x && std::abs(d.y) <= half.y) return false;
    // Along the line from the centre toward the base, to where it leaves the inner frame.
    const float sx = d.x != 0 ? half.x / std::abs(d.x) : 1e9f;
    const float sy = d.y != 0 ? half.y / std::abs(d.y) : 1e9f;
    // The smaller scale meets the nearer frame side. On a 1920x1080 screen with margin 70, half is
    // (890, 470); an offset of (1780, 470) gives scales 0.5 and 1, so the marker lands at (1850,
    // 775).
    at = centre + d * std::min(sx, sy);
    return true;
}

void BaseAlarm::OnLateUpdate() {
    const Healthbar* bar = source.Get();
    if (!bar) return;
    const engine::Image* fill = bar->front.Get();
    const float now = fill ? fill->FillAmount() : 1.0f;
    if (engine::Image* own = front.Get()) own->SetFillAmount(now);
    if (engine::Text* own = value.Get(); own && bar->value) own->text = bar->value->text;
    const bool hit = lastFill >= 0 && now < lastFill;
    lastFill = now;

    engine::SceneObject* m = marker.Get();
    if (!m) return;
    const PlayerBase* base = PlayerBase::scr.Get();
    glm::vec3 screen{0.0f};
    glm::vec2 at;
    bool unseen = false;
    if (base && base->tr) {
        const bool inFront = FollowOnScreen::ToScreen(base->tr->Position(), screen);
        unseen = EdgePoint(glm::vec2(screen), !inFront, at);
    }
    // A further unseen hit restarts the full time rather than adding to it.
    if (hit && unseen)
        shownFor = markerSeconds;
    else
        shownFor -= engine::Time::UnscaledDeltaTime();
    // EdgePoint sets `at` only when it returns true, so `unseen` must hold before the position is
    // used.
    const bool show = shownFor > 0 && unseen;
    if (m->ActiveSelf() != show) m->SetActive(show);
    if (show) m->transform().SetPosition({at.x, at.y, m->transform().Position().z});
}
