#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/canvas/Button.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "game/towers/FollowOnScreen.h"

namespace {

using engine::SceneObject;

constexpr double kThinkEvery = 0.25; // seconds of real time between looks at the screen
constexpr int kSwipeFrames = 6;      // a swipe is fed over this many frames, then the finger lifts
constexpr float kSwipeLength = 200;  // pixels
constexpr float kStopBefore = 2;     // the car stops one road cell (2 units) before what blocks it
constexpr float kSight = 100;        // nothing farther than this stops the car
constexpr float kReach = 1.3f;       // a zombie this near the car's path is run over
constexpr float kDanger = 8;         // a zombie this near the base is stopped before anything else
constexpr float kNearBase = 4; // road ends this much farther from the base than the nearest still reach it
constexpr double kStillFor =
    3; // seconds of real time that zombies stand still before the car goes anywhere for them
constexpr int kLookAhead = 4; // moves searched when no move sweeps a zombie
const char* const kUpgradeButtons[] = {"Health Button", "Damage Button", "Speed Button"};
const glm::vec2 kDirections[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}}; // world x, z: forward, back, left, right

// The nearest object named `name` below `root` (breadth first), inactive ones included.
SceneObject* Named(SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    std::vector<SceneObject*> level{root};
    while (!level.empty()) {
        std::vector<SceneObject*> next;
        for (SceneObject* o : level)
            for (const auto& child : o->Children()) {
                if (child->name == name) return child.get();
                next.push_back(child.get());
            }
        level = std::move(next);
    }
    return nullptr;
}

// Follows names down the hierarchy, each the nearest of its name below the last: a panel keeps its
// controls however deep its layout nests them.
SceneObject* Below(SceneObject* root, std::initializer_list<const char*> names) {
    SceneObject* o = root;
    for (const char* name : names) o = Named(o, name);
    return o;
}

bool Shown(const SceneObject* o) {
    return o && o->ActiveInHierarchy();
}

// The whole number written on a text, or -1 when it shows none ("MAX").
int NumberOn(const SceneObject* o) {
    const auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    if (!text) return -1;
    int n = -1;
    for (char c : text->text) {
        if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
        if (n > 100000000) return n;
    }
    return n;
}

SceneObject* Canvas() {
    return engine::EventSystem::FindObject("Canvas");
}

void Collect(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
    if (!o.ActiveInHierarchy()) return;
    visit(o);
    for (const auto& child : o.Children()) Collect(*child, visit);
}

void EachShown(const std::function<void(SceneObject&)>& visit) {
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots()) Collect(*root, visit);
}

// The first shown object at or below `o`, in the order EachShown visits them, that `match` accepts.
template <class Match> SceneObject* FirstShown(SceneObject& o, const Match& match) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (match(o)) return &o;
    for (const auto& child : o.Children())
        if (SceneObject* found = FirstShown(*child, match)) return found;
    return nullptr;
}

template <class Match> SceneObject* FirstShown(const Match& match) {
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots())
        if (SceneObject* found = FirstShown(*root, match)) return found;
    return nullptr;
}

std::pair<int, int> Cell(glm::vec2 p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

using Way = std::pair<std::pair<int, int>, std::pair<int, int>>; // a cell and a direction from it

Way WayFrom(glm::vec2 p, glm::vec2 dir) {
    return {Cell(p), {static_cast<int>(dir.x), static_cast<int>(dir.y)}};
}

bool MarketOpen() {
    return Shown(Below(Canvas(), {"Tower Market", "Dialog"}));
}

} // namespace

glm::vec2 AutoPlayer::StopFrom(glm::vec2 from, glm::vec2 dir, const std::vector<Footprint>& blocks) {
    const int along = dir.x != 0 ? 0 : 1;
    const int across = 1 - along;
    const float sign = dir[along] > 0 ? 1.0f : -1.0f;
    const Footprint* first = nullptr;
    float nearest = kSight;
    for (const Footprint& b : blocks) {
        if (std::abs(from[across] - b.box[across]) >= b.half[across] - 0.01f) continue; // the ray passes by
        const float entry = sign * (b.box[along] - from[along]) - b.half[along];
        if (entry < -0.01f || entry > nearest) continue; // behind, or farther than one already found
        nearest = entry;
        first = &b;
    }
    if (!first) return from;
    return first->centre - dir * kStopBefore;
}

void AutoPlayer::BeforeFrame(double realTime) {
    // Watch the car every frame, as a person keeps an eye on it.
    SceneObject* car = FirstShown([](SceneObject& o) { return o.CompareTag("Player"); });
    if (car) {
        const glm::vec3 p = car->transform().Position();
        const glm::vec2 now(p.x, p.z);
        const float moved = glm::length(now - car_);
        if (carSeen_ >= 0 && realTime > carSeen_ && moved > 0.05f && moved < 2)
            carSpeed_ = std::max(carSpeed_ * 0.9f, moved / static_cast<float>(realTime - carSeen_));
        carStands_ = moved < 1e-4f;
        standingFrames_ = carStands_ ? standingFrames_ + 1 : 0;
        car_ = now;
        carSeen_ = realTime;
    }
    ++framesSinceSwipe_;
    ++framesSinceTap_;

    if (swipeFrames_ > 0) {
        // The finger of the swipe under way moves on, then lifts.
        --swipeFrames_;
        const float f = static_cast<float>(kSwipeFrames - swipeFrames_) / kSwipeFrames;
        const glm::vec2 p = swipeAt_ + swipeDrag_ * f;
        if (swipeFrames_ == 0)
            engine::Input::FeedPointerUp(p);
        else
            engine::Input::FeedPointerMove(p);
        return;
    }
    if (realTime < lastThink_ + kThinkEvery - 1e-9) {
        // Between looks at the panels, a standing car is still sent on at once.
        if (inLevel_ && carStands_ && standingFrames_ >= 2 && framesSinceSwipe_ > kSwipeFrames + 4) Drive();
        return;
    }
    lastThink_ = realTime;
    if (!Think(realTime) && inLevel_ && carStands_ && standingFrames_ >= 2) Drive();
}

bool AutoPlayer::Think(double realTime) {
    SceneObject* canvas = Canvas();
    if (!canvas) return true;
    coins_ = NumberOn(Below(canvas, {"Coins", "Coin Counter", "Value"}));

    SceneObject* win = Below(canvas, {"Win"});
    SceneObject* lose = Below(canvas, {"Lose"});
    if (Shown(win) || Shown(lose)) {
        if (inLevel_) towerReserve_ = towerReserveNext_;
        inLevel_ = false;
        Tap(Shown(win) ? Below(win, {"Next Button"}) : Below(lose, {"Retry Button"}));
        return true;
    }
    if (PlayMenu()) return true;
    SceneObject* level = Below(canvas, {"Level"});
    if (!Shown(level)) return true; // between scenes
    if (!inLevel_) {
        // A new level: what was learnt of the last one's map and plots is of no use.
        inLevel_ = true;
        refused_.clear();
        plots_.clear();
        zombies_.clear();
        towerReserveNext_ = 0;
    }
    LookAtMap();
    LookAtZombies(realTime);
    if (PlayMarket()) return true;
    return OpenPlot();
}

bool AutoPlayer::PlayMenu() {
    SceneObject* menu = Below(Canvas(), {"Menu"});
    if (!Shown(menu)) return false;
    if (inLevel_) towerReserve_ = towerReserveNext_;
    inLevel_ = false;
    SceneObject* start = Below(menu, {"Start Button"});
    // The cheapest upgrade that leaves a tower's price in the purse.
    SceneObject* best = nullptr;
    int bestCost = std::numeric_limits<int>::max();
    for (const char* name : kUpgradeButtons) {
        SceneObject* button = Below(menu, {"Upgrades", name});
        if (!Shown(button) || Shown(Below(button, {"Max"}))) continue;
        SceneObject* frame = Below(button, {"Frame"});
        const int cost = NumberOn(Below(frame, {"Cost Row", "Cost"}));
        if (cost < 0 || cost > coins_ - towerReserve_ || cost >= bestCost) continue;
        best = frame;
        bestCost = cost;
    }
    if (best && Tap(best)) return true;
    Tap(start);
    return true;
}

bool AutoPlayer::PlayMarket() {
    SceneObject* dialog = Below(Canvas(), {"Tower Market", "Dialog"});
    if (!Shown(dialog)) return false;
    SceneObject* buy = Below(dialog, {"Buy Button"});
    SceneObject* greyed = Below(dialog, {"Buy Disabled"});
    Plot& plot = plots_[marketPlot_];
    plot.max = Shown(Below(dialog, {"Max"}));
    plot.price = NumberOn(Below(Shown(buy) ? buy : greyed, {"Price"}));
    // Is the plot of this market still unbought? The look of its plot tells.
    bool unbought = false, otherUnbought = false;
    EachShown([&](SceneObject& o) {
        if (!o.GetComponent<FollowOnScreen>() || !o.GetComponent<engine::Button>()) return;
        SceneObject* root = o.Parent() ? o.Parent()->Parent() : nullptr;
        if (root && !Shown(Below(root, {"Tower"}))) otherUnbought = true;
    });
    if (SceneObject* plotRoot = engine::EventSystem::FindObject(marketPlot_))
        unbought = !Shown(Below(plotRoot, {"Tower"}));
    if (unbought && plot.price > 0 && (towerReserveNext_ == 0 || plot.price < towerReserveNext_))
        towerReserveNext_ = plot.price;
    // New towers first; a soldier rises once every plot has its tower.
    if (Shown(buy) && !plot.max && (unbought || !otherUnbought) && Tap(buy)) return true;
    Tap(Below(dialog, {"Close Button"}));
    return true;
}

std::vector<AutoPlayer::PlotView> AutoPlayer::Plots() const {
    std::vector<PlotView> out;
    EachShown([&](SceneObject& o) {
        if (!o.GetComponent<FollowOnScreen>() || !o.GetComponent<engine::Button>()) return;
        SceneObject* root = o.Parent() ? o.Parent()->Parent() : nullptr; // button, its canvas, the plot
        if (!root) return;
        const glm::vec3 p = root->transform().Position();
        out.push_back({&o, engine::HierarchyPath(*root), !Shown(Below(root, {"Tower"})), {p.x, p.z}});
    });
    return out;
}

bool AutoPlayer::OpenPlot() {
    wantPlot_.reset();
    const auto plots = Plots();
    const bool anyUnbought =
        std::any_of(plots.begin(), plots.end(), [](const PlotView& p) { return p.unbought; });
    // New towers before soldier levels; the cheapest first, and a price not seen yet is looked at first.
    std::vector<std::pair<int, const PlotView*>> candidates;
    for (const PlotView& p : plots) {
        if (p.unbought != anyUnbought) continue;
        const auto known = plots_.find(p.path);
        const int price = known == plots_.end() ? -1 : known->second.price;
        if (known != plots_.end() && known->second.max) continue;
        if (price > coins_ || (price < 0 && coins_ <= 0)) continue;
        candidates.push_back({std::max(price, 0), &p});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [price, p] : candidates) {
        if (!Tap(p->button)) continue; // off the screen, or under a control
        marketPlot_ = p->path;
        return true;
    }
    // The plot to buy is not on the screen: the car goes there, and the camera with it.
    if (!candidates.empty()) wantPlot_ = candidates.front().second->position;
    return false;
}

void AutoPlayer::LookAtMap() {
    blocks_.clear();
    const int obstacle = engine::TemplateBuilder::LayerFromName("Obstacle");
    EachShown([&](SceneObject& o) {
        if (o.layer != obstacle) return;
        auto* box = o.GetComponent<engine::BoxCollider>();
        if (!box || !box->Enabled() || box->isTrigger) return;
        const engine::Transform& t = o.transform();
        const glm::mat3 m = glm::mat3_cast(t.Rotation()) * glm::mat3(glm::vec3(t.LossyScale().x, 0, 0),
                                                                     glm::vec3(0, t.LossyScale().y, 0),
                                                                     glm::vec3(0, 0, t.LossyScale().z));
        const glm::vec3 half = box->size * 0.5f;
        glm::vec3 extent(0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) extent[r] += std::abs(m[c][r]) * half[c];
        const glm::vec3 centre = t.Position() + m * box->center;
        blocks_.push_back({{t.Position().x, t.Position().z}, {centre.x, centre.z}, {extent.x, extent.z}});
    });
}

void AutoPlayer::LookAtZombies(double realTime) {
    std::map<const SceneObject*, Zombie> seen;
    EachShown([&](SceneObject& o) {
        if (!o.CompareTag("Zombie")) return;
        // A dead zombie falls apart: its body is gone.
        if (!FirstShown(o, [](SceneObject& part) { return part.name == "Body"; })) return;
        const glm::vec3 p = o.transform().Position();
        Zombie z;
        z.position = {p.x, p.z};
        if (auto old = zombies_.find(&o); old != zombies_.end() && realTime > zombiesSeen_)
            z.velocity = (z.position - old->second.position) / static_cast<float>(realTime - zombiesSeen_);
        seen[&o] = z;
    });
    bool still = !seen.empty();
    for (const auto& [object, z] : seen) still = still && glm::length(z.velocity) < 0.05f;
    zombiesStill_ = still ? zombiesStill_ + (zombiesSeen_ >= 0 ? realTime - zombiesSeen_ : 0) : 0;
    zombies_ = std::move(seen);
    zombiesSeen_ = realTime;
}

glm::vec2 AutoPlayer::Base() const {
    SceneObject* base = nullptr;
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots())
        if (!base && root->name == "Player Base") base = root.get();
    if (!base) return {0, 0};
    const glm::vec3 p = base->transform().Position();
    return {p.x, p.z};
}

double AutoPlayer::SweepScore(glm::vec2 from, glm::vec2 to, double startIn) const {
    const glm::vec2 base = Base();
    const glm::vec2 path = to - from;
    const float length = glm::length(path);
    if (length < 0.5f) return 0;
    const glm::vec2 along = path / length;
    double score = 0;
    for (const auto& [object, z] : zombies_) {
        // Where the zombie will be when the car passes it, walking on as it walks now.
        const float s = std::clamp(glm::dot(z.position - from, along), 0.0f, length);
        const glm::vec2 then = z.position + z.velocity * static_cast<float>(startIn + s / carSpeed_);
        const float at = std::clamp(glm::dot(then - from, along), 0.0f, length);
        if (glm::length(then - (from + along * at)) > kReach) continue;
        score += 1 + 30 / (3 + glm::length(z.position - base));
    }
    return score;
}

template <class Moves> std::set<std::pair<int, int>> AutoPlayer::Homeward(const Moves& moves) const {
    // Every stop the car can reach from where it is, and the roads between them.
    std::map<std::pair<int, int>, glm::vec2> stops{{Cell(car_), car_}};
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> roads;
    std::vector<glm::vec2> frontier{car_};
    for (std::size_t i = 0; i < frontier.size() && stops.size() < 400; ++i) {
        const glm::vec2 from = frontier[i];
        for (const auto& [dir, stop] : moves(from)) {
            roads.push_back({Cell(from), Cell(stop)});
            if (stops.emplace(Cell(stop), stop).second) frontier.push_back(stop);
        }
    }
    // A stop is a trap when no road from it leads back to the base: the car would be caught there. The
    // base is reached at the road ends nearest it (the car may stand where no road ends, as at the
    // start); the free stops are those that lead there, walking the roads backwards.
    const glm::vec2 base = Base();
    float nearest = std::numeric_limits<float>::max();
    for (const auto& [from, to] : roads) nearest = std::min(nearest, glm::length(stops[to] - base));
    std::set<std::pair<int, int>> free;
    for (const auto& [from, to] : roads)
        if (glm::length(stops[to] - base) <= nearest + kNearBase) free.insert(to);
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [from, to] : roads)
            if (free.count(to) && free.insert(from).second) grew = true;
    }
    if (!free.count(Cell(car_))) return {}; // caught already: anything goes
    return free;
}

void AutoPlayer::Drive() {
    // No swipe while a tap is under way or the market is open (it keeps swipes from the car).
    if (swipeFrames_ > 0 || framesSinceSwipe_ < kSwipeFrames + 4 || framesSinceTap_ < 3 || MarketOpen())
        return;
    // The last swipe from here did not move the car: this way is closed to it (the first level allows
    // only forward and back).
    if (glm::length(triedFrom_ - car_) < 0.01f) refused_.insert(WayFrom(car_, triedDir_));
    triedFrom_ = glm::vec2(1e9f);

    auto allMoves = [&](glm::vec2 from) {
        std::vector<std::pair<glm::vec2, glm::vec2>> out; // direction, stop
        for (glm::vec2 dir : kDirections) {
            if (refused_.count(WayFrom(from, dir))) continue;
            const glm::vec2 stop = StopFrom(from, dir, blocks_);
            if (glm::length(stop - from) > 0.5f) out.push_back({dir, stop});
        }
        return out;
    };
    // Some roads are dead ends for the car: once there, no swipe brings it back to the base. Only stops
    // that lead back are driven to, unless the car is caught already or the only zombie left to get is
    // in there. The map and the car's place change only between looks: worked out once a look.
    if (freeSeen_ != lastThink_) {
        free_ = Homeward(allMoves);
        freeSeen_ = lastThink_;
    }
    // Zombies that stand still far from the base (caught on the way) are got wherever they are.
    bool anyRoad = free_.empty() || zombiesStill_ > kStillFor;
    auto moves = [&](glm::vec2 from) {
        auto out = allMoves(from);
        if (!anyRoad) std::erase_if(out, [&](const auto& m) { return !free_.count(Cell(m.second)); });
        return out;
    };
    const glm::vec2 base = Base();
    glm::vec2 bestDir(0);
    double best = 0;
    // A tower to buy comes first while no zombie is near the base: it fights on while the car drives.
    bool danger = false;
    for (const auto& [object, z] : zombies_) danger = danger || glm::length(z.position - base) < kDanger;
    if (!wantPlot_ || danger) {
        // The move that, with the best move after it, runs over the most zombies, those near the base
        // counting most.
        for (const auto& [dir1, stop1] : moves(car_)) {
            const double first = SweepScore(car_, stop1, 0);
            double second = 0;
            const double then = glm::length(stop1 - car_) / carSpeed_ + 0.2;
            for (const auto& [dir2, stop2] : moves(stop1))
                second = std::max(second, SweepScore(stop1, stop2, then));
            const double score = first + 0.7 * second - 0.01 * glm::length(stop1 - car_);
            if (score > best) {
                best = score;
                bestDir = dir1;
            }
        }
    }
    if (best > 0) {
        Swipe(bestDir);
        return;
    }
    // Nothing in reach of two moves: toward a plot to buy that is off the screen, else the zombie
    // nearest the base, or the base itself.
    glm::vec2 goal = base;
    if (wantPlot_) {
        goal = *wantPlot_;
    } else {
        float nearest = std::numeric_limits<float>::max();
        for (const auto& [object, z] : zombies_)
            if (glm::length(z.position - base) < nearest) {
                nearest = glm::length(z.position - base);
                goal = z.position;
            }
    }
    // How far the goal is from being well in view from a point: the camera looks ahead of the car, so
    // what lies behind it leaves the screen sooner. A plot or a zombie counts when the road passes by
    // it; the base, when the car ends there.
    const bool passBy = goal != base;
    auto away = [&](glm::vec2 from) {
        const glm::vec2 d = goal - from;
        return glm::length(glm::vec2(d.x, d.y < 0 ? d.y * 2 : d.y * 0.6f));
    };
    auto awayOnRoad = [&](glm::vec2 from, glm::vec2 to) {
        if (!passBy) return away(to);
        const float length = glm::length(to - from);
        float least = away(to);
        for (float s = 0; s < length; s += 1)
            least = std::min(least, away(from + (to - from) * (s / length)));
        return least;
    };
    auto seek = [&] {
        struct Node {
            glm::vec2 at, firstDir;
            int depth;
        };
        std::vector<Node> frontier{{car_, {0, 0}, 0}};
        std::set<std::pair<int, int>> visited{Cell(car_)};
        float closest = away(car_) - 0.5f; // only a clear gain is worth a move
        for (std::size_t i = 0; i < frontier.size(); ++i) {
            const Node n = frontier[i];
            if (n.depth >= kLookAhead) continue;
            for (const auto& [dir, stop] : moves(n.at)) {
                const glm::vec2 first = n.depth == 0 ? dir : n.firstDir;
                const float d = awayOnRoad(n.at, stop);
                if (d < closest - 0.01f * n.depth) {
                    closest = d;
                    bestDir = first;
                }
                if (visited.insert(Cell(stop)).second) frontier.push_back({stop, first, n.depth + 1});
            }
        }
    };
    seek();
    if (bestDir == glm::vec2(0) && !anyRoad && passBy && !wantPlot_ && !danger) {
        anyRoad = true; // the zombie to get is where the car could be caught: go all the same
        seek();
    }
    if (bestDir != glm::vec2(0)) Swipe(bestDir);
}

bool AutoPlayer::Tap(SceneObject* control) {
    if (!Shown(control)) return false;
    const auto centre = engine::EventSystem::ScreenCentreOf(engine::HierarchyPath(*control));
    if (!centre) return false;
    // Only what the finger would really touch: not a control under a fade, a dialog or a popup.
    engine::Graphic* hit = engine::EventSystem::Get().Raycast(*centre);
    if (!hit || engine::PointerHandlerObject(hit->sceneObject()) != control) return false;
    engine::Input::FeedPointerDown(*centre);
    engine::Input::FeedPointerUp(*centre);
    framesSinceTap_ = 0;
    return true;
}

glm::vec2 AutoPlayer::SwipeStart() const {
    // A patch of the game world, not a control: the swipe must not press a button.
    const float w = static_cast<float>(engine::Screen::Width()),
                h = static_cast<float>(engine::Screen::Height());
    const glm::vec2 candidates[] = {{0.5f * w, 0.35f * h},
                                    {0.5f * w, 0.55f * h},
                                    {0.3f * w, 0.45f * h},
                                    {0.7f * w, 0.45f * h},
                                    {0.5f * w, 0.25f * h}};
    auto& events = engine::EventSystem::Get();
    for (glm::vec2 c : candidates)
        if (!events.Raycast(c)) return c;
    return candidates[0];
}

void AutoPlayer::Swipe(glm::vec2 dir) {
    // World forward (+z) is a swipe up the screen, right (+x) a swipe to the right.
    swipeAt_ = SwipeStart();
    swipeDrag_ = dir * kSwipeLength;
    engine::Input::FeedPointerDown(swipeAt_);
    swipeFrames_ = kSwipeFrames;
    framesSinceSwipe_ = 0;
    triedFrom_ = car_;
    triedDir_ = dir;
}
