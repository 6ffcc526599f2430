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
#include "game/enemies/ZombieBase.h"
#include "game/towers/FollowOnScreen.h"

namespace {

using engine::SceneObject;

constexpr double kThinkEvery = 0.25; // seconds of real time between looks at the screen
constexpr int kSwipeFrames = 6;      // a swipe is fed over this many frames, then the finger lifts
constexpr float kSwipeLength = 200;  // pixels
constexpr float kStopBefore = 2;     // the car stops one road cell (2 units) before what blocks it
constexpr float kSight = 100;        // nothing farther than this stops the car
constexpr float kReach = 1.05f;      // a zombie this near the car's path is run over: the car's and its radii
constexpr double kStandsAfter = 1;   // seconds a zombie is watched standing before it is taken to stand
constexpr float kDanger = 8;         // a zombie this near the base is stopped before anything else
constexpr float kNearBase = 4; // road ends this much farther from the base than the nearest still reach it
constexpr double kStillFor =
    3; // seconds of real time that zombies stand still before the car goes anywhere for them
constexpr int kLookAhead = 4;       // moves searched when no move sweeps a zombie
constexpr double kRetryAfter = 2;   // seconds a way found closed is let be, doubled at each new failure
constexpr double kDefendFor = 4;    // seconds after a hit on the base for which defending it comes first
constexpr float kBodyHeight = 0.9f; // a zombie's middle above its feet, the point looked for on the screen
constexpr float kLookInside = 40;   // pixels inside the screen's edge where an empty place is believed
constexpr double kGuessFor = 2;     // seconds a zombie out of sight is thought to walk on as it walked
constexpr double kRememberFor = 8;  // seconds a zombie out of sight is kept in mind
constexpr float kGuardAhead = 5;    // road cells out from the base the car waits at, at most
constexpr int kSettledFrames = 40;  // frames the car stands before the camera has come to rest behind it
constexpr double kStaleCap = 10;    // seconds of a route cell off the screen that count at most
constexpr double kPatrolAt = 8;     // seconds of route cells off the screen worth a drive to look at them
constexpr int kFruitlessAfter = 2;  // sweeps in a row from one place that run over nothing
constexpr double kFruitlessFor = 4; // seconds such a way is then let be
constexpr double kPatrolOverChase = 30; // the same, when a zombie in mind could be followed instead
constexpr float kSoldierReach = 4.5f;   // how far a soldier shoots, as its range ring shows, give or take
constexpr int kRoundsKept = 3; // rounds of the car's upgrades the coins are kept for before a soldier rises
constexpr int kGoodCover = 3;  // route cells in a soldier's reach that make a plot worth a tower
constexpr double kWatchFor = 2.5; // seconds the car stands watching zombies it cannot get yet
constexpr double kPursueFor = 15; // seconds the car drives for a plot before it gives the plot up
constexpr double kGiveUpFor = 30; // seconds a plot given up is let be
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

// The first shown object at or below `o`, in the order of a walk down the hierarchy, that `match` accepts.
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

// Whether the game camera shows a point of the world within the screen's safe area, `margin` pixels
// inside its edges.
bool OnScreen(const glm::vec3& world, float margin) {
    const engine::ScreenRect area = engine::Screen::SafeArea();
    glm::vec3 at;
    return FollowOnScreen::ToScreen(world, at) && at.x >= area.x + margin &&
           at.x <= area.x + area.width - margin && at.y >= area.y + margin &&
           at.y <= area.y + area.height - margin;
}

std::pair<int, int> Cell(glm::vec2 p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

using Way = std::pair<std::pair<int, int>, std::pair<int, int>>; // a cell and a direction from it

Way WayFrom(glm::vec2 p, glm::vec2 dir) {
    return {Cell(p), {static_cast<int>(dir.x), static_cast<int>(dir.y)}};
}

// Every object at or below `o`, shown or not, in the order of a walk down the hierarchy.
void EachBelow(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
    visit(o);
    for (const auto& child : o.Children()) EachBelow(*child, visit);
}

void EachInScene(const std::function<void(SceneObject&)>& visit) {
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots()) EachBelow(*root, visit);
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

std::vector<std::vector<glm::vec2>> AutoPlayer::Routes(const std::vector<Footprint>& blocks,
                                                       const std::vector<glm::vec2>& crypts, glm::vec2 base) {
    if (blocks.empty()) return {};
    // The road cells lie on the grid the walls are laid on: two units apart, centred where most walls'
    // centres are (in half units, modulo the cell).
    std::map<std::pair<int, int>, int> phases;
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Footprint& b : blocks) {
        ++phases[{static_cast<int>(std::lround(b.centre.x * 2)) & 3,
                  static_cast<int>(std::lround(b.centre.y * 2)) & 3}];
        low = glm::min(low, b.box - b.half);
        high = glm::max(high, b.box + b.half);
    }
    const auto phase = std::max_element(phases.begin(), phases.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    const glm::vec2 origin(phase.first * 0.5f, phase.second * 0.5f);
    const int x0 = static_cast<int>(std::floor((low.x - origin.x) / kStopBefore)),
              z0 = static_cast<int>(std::floor((low.y - origin.y) / kStopBefore));
    const int columns =
                  std::min(static_cast<int>(std::ceil((high.x - origin.x) / kStopBefore)) - x0 + 1, 400),
              rows = std::min(static_cast<int>(std::ceil((high.y - origin.y) / kStopBefore)) - z0 + 1, 400);
    auto at = [&](int c, int r) { return origin + kStopBefore * glm::vec2(x0 + c, z0 + r); };
    std::vector<char> open(static_cast<std::size_t>(columns * rows), 1);
    for (const Footprint& b : blocks)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const glm::vec2 d = glm::abs(at(c, r) - b.box);
                if (d.x < b.half.x - 0.1f && d.y < b.half.y - 0.1f) open[r * columns + c] = 0;
            }
    // Steps to the base from every open cell, from the open cells nearest the base.
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < columns * rows; ++i)
        if (open[i]) nearest = std::min(nearest, glm::length(at(i % columns, i / columns) - base));
    std::vector<int> steps(open.size(), -1), queue;
    for (int i = 0; i < columns * rows; ++i)
        if (open[i] && glm::length(at(i % columns, i / columns) - base) <= nearest + 1) {
            steps[i] = 0;
            queue.push_back(i);
        }
    const int offsets[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    auto next = [&](int i, int k) {
        const int c = i % columns + offsets[k][0], r = i / columns + offsets[k][1];
        return c < 0 || r < 0 || c >= columns || r >= rows ? -1 : r * columns + c;
    };
    for (std::size_t q = 0; q < queue.size(); ++q)
        for (int k = 0; k < 4; ++k)
            if (const int n = next(queue[q], k); n >= 0 && open[n] && steps[n] < 0) {
                steps[n] = steps[queue[q]] + 1;
                queue.push_back(n);
            }
    // From each crypt's door down the steps to the base.
    std::vector<std::vector<glm::vec2>> routes;
    for (glm::vec2 crypt : crypts) {
        int from = -1;
        for (int i = 0; i < columns * rows; ++i)
            if (steps[i] >= 0 && glm::length(at(i % columns, i / columns) - crypt) <= 2 * kStopBefore &&
                (from < 0 || glm::length(at(i % columns, i / columns) - crypt) <
                                 glm::length(at(from % columns, from / columns) - crypt)))
                from = i;
        if (from < 0) continue;
        std::vector<glm::vec2> route{at(from % columns, from / columns)};
        while (steps[from] > 0) {
            for (int k = 0; k < 4; ++k)
                if (const int n = next(from, k); n >= 0 && steps[n] == steps[from] - 1) {
                    from = n;
                    break;
                }
            route.push_back(at(from % columns, from / columns));
        }
        routes.push_back(std::move(route));
    }
    return routes;
}

glm::vec2 AutoPlayer::GuardPoint(const std::vector<std::vector<glm::vec2>>& routes, glm::vec2 base) {
    if (routes.empty() || routes[0].empty()) return base;
    // Back from the base along the first route while every route passes the same cell.
    const auto& first = routes[0];
    auto onAll = [&](glm::vec2 cell) {
        return std::all_of(routes.begin(), routes.end(), [&](const auto& route) {
            return std::any_of(route.begin(), route.end(),
                               [&](glm::vec2 p) { return glm::length(p - cell) < 0.1f; });
        });
    };
    std::size_t i = first.size() - 1;
    if (!onAll(first[i])) return base;
    const std::size_t last = i;
    while (i > 0 && last - (i - 1) <= static_cast<std::size_t>(kGuardAhead) && onAll(first[i - 1])) --i;
    return first[i];
}

void AutoPlayer::BeforeFrame(double realTime) {
    // Watch the car every frame, as a person keeps an eye on it; it is looked for again only when it
    // is gone from the screen (a new scene).
    SceneObject* car = car_.Get();
    if ((!car || !car->ActiveInHierarchy()) && realTime >= carLook_) {
        car = FirstShown([](SceneObject& o) { return o.CompareTag("Player"); });
        car_ = car;
        carLook_ = car ? -1 : realTime + kThinkEvery;
    }
    if (car && car->ActiveInHierarchy()) {
        const glm::vec3 p = car->transform().Position();
        const glm::vec2 now(p.x, p.z);
        const float moved = glm::length(now - know_.car);
        if (carSeen_ >= 0 && realTime > carSeen_ && moved > 0.05f && moved < 2)
            know_.carSpeed = std::max(know_.carSpeed * 0.9f, moved / static_cast<float>(realTime - carSeen_));
        if (moved < 1e-4f && !carStands_) stoppedAt_ = realTime;
        carStands_ = moved < 1e-4f;
        standingFrames_ = carStands_ ? standingFrames_ + 1 : 0;
        know_.car = now;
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
        if (inLevel_ && carStands_ && standingFrames_ >= 2 && framesSinceSwipe_ > kSwipeFrames + 4)
            Drive(realTime);
        return;
    }
    lastThink_ = realTime;
    if (!Think(realTime) && inLevel_ && carStands_ && standingFrames_ >= 2) Drive(realTime);
}

SceneObject* AutoPlayer::Ui(std::initializer_list<const char*> names) {
    std::string key;
    for (const char* name : names) (key += name) += '/';
    engine::Ref<SceneObject>& known = ui_[key];
    if (SceneObject* o = known.Get()) return o;
    SceneObject* o = Below(Canvas(), names);
    known = o;
    return o;
}

bool AutoPlayer::MarketOpen() {
    return Shown(Ui({"Tower Market", "Dialog"}));
}

bool AutoPlayer::Think(double realTime) {
    if (!Ui({})) return true; // no canvas
    coins_ = NumberOn(Ui({"Coins", "Coin Counter", "Value"}));

    SceneObject* win = Ui({"Win"});
    SceneObject* lose = Ui({"Lose"});
    if (Shown(win) || Shown(lose)) {
        if (inLevel_) towerReserve_ = towerReserveNext_;
        inLevel_ = false;
        triedFrom_ = glm::vec2(1e9f); // input is off once a level ends: no swipe since then tells a thing
        Tap(Shown(win) ? Ui({"Win", "Next Button"}) : Ui({"Lose", "Retry Button"}));
        return true;
    }
    if (PlayMenu()) {
        triedFrom_ = glm::vec2(1e9f);
        return true;
    }
    if (!Shown(Ui({"Level"}))) return true; // between scenes
    if (!inLevel_) {
        // A new level: what was learnt of the last one's map and plots is of no use.
        inLevel_ = true;
        know_.Forget();
        triedFrom_ = glm::vec2(1e9f);
        plots_.clear();
        givenUp_.clear();
        wantPlotPath_.clear();
        memory_.Forget();
        fruitless_.clear();
        routeSeen_.clear();
        know_.guard.reset();
        baseHealth_ = -1;
        baseHitAt_ = -1e9;
        towerReserveNext_ = 0;
        Survey();
    }
    // The zombies of a level are all made when it starts: a level surveyed before they were is
    // surveyed again.
    if (zombieSights_.empty()) Survey();
    LookAtMap();
    LookAtZombies(realTime);
    LookAtView(realTime);
    LookAtBase(realTime);
    if (PlayMarket()) return true;
    return OpenPlot(realTime);
}

bool AutoPlayer::PlayMenu() {
    if (!Shown(Ui({"Menu"}))) return false;
    if (inLevel_) towerReserve_ = towerReserveNext_;
    inLevel_ = false;
    SceneObject* start = Ui({"Menu", "Start Button"});
    // The cheapest upgrade that leaves a tower's price in the purse.
    SceneObject* best = nullptr;
    int bestCost = std::numeric_limits<int>::max();
    upgradeCosts_ = 0;
    for (const char* name : kUpgradeButtons) {
        if (!Shown(Ui({"Menu", "Upgrades", name})) || Shown(Ui({"Menu", "Upgrades", name, "Max"}))) continue;
        const int cost = NumberOn(Ui({"Menu", "Upgrades", name, "Frame", "Cost Row", "Cost"}));
        upgradeCosts_ += std::max(0, cost);
        if (cost < 0 || cost > coins_ - towerReserve_ || cost >= bestCost) continue;
        best = Ui({"Menu", "Upgrades", name, "Frame"});
        bestCost = cost;
    }
    if (best && Tap(best)) return true;
    Tap(start);
    return true;
}

bool AutoPlayer::PlayMarket() {
    if (!MarketOpen()) return false;
    SceneObject* buy = Ui({"Tower Market", "Dialog", "Buy Button"});
    Plot& plot = plots_[marketPlot_];
    plot.max = Shown(Ui({"Tower Market", "Dialog", "Max"}));
    plot.price = NumberOn(Shown(buy) ? Ui({"Tower Market", "Dialog", "Buy Button", "Price"})
                                     : Ui({"Tower Market", "Dialog", "Buy Disabled", "Price"}));
    // Is the plot of this market still unbought? The look of its plot tells.
    const bool otherUnbought = TowerWanted(Plots());
    bool unbought = false;
    glm::vec2 at(0);
    for (const PlotSight& p : plotSights_)
        if (p.path == marketPlot_ && p.root.Get()) {
            unbought = !Shown(p.tower.Get());
            at = p.position;
        }
    if (unbought && plot.price > 0 && (towerReserveNext_ == 0 || plot.price < towerReserveNext_))
        towerReserveNext_ = plot.price;
    // New towers first; a soldier rises once every plot worth a tower has one, and only when the towers
    // have not kept the base whole.
    const bool worth =
        WorthBuying({plot.price, coins_, CoverOf(at), !unbought, baseHitAt_ > -1e9, upgradeCosts_});
    if (Shown(buy) && !plot.max && worth && (unbought || !otherUnbought) && Tap(buy)) return true;
    Tap(Ui({"Tower Market", "Dialog", "Close Button"}));
    return true;
}

void AutoPlayer::Survey() {
    // What does not change within a level is read once, as a person remembers the map: the base, the
    // walls and obstacles (only whether each still stands is looked at again), the plots (whether each
    // is bought), and the zombies the level holds (which of them walk).
    obstacles_.clear();
    plotSights_.clear();
    zombieSights_.clear();
    crypts_.clear();
    know_.base = glm::vec2(0);
    for (const auto& root : engine::Engine::Current().Scenes().ActiveScene().Roots())
        if (root->name == "Player Base") {
            const glm::vec3 p = root->transform().Position();
            know_.base = {p.x, p.z};
            break;
        }
    const int obstacle = engine::TemplateBuilder::LayerFromName("Obstacle");
    EachInScene([&](SceneObject& o) {
        // A crypt stands on the map: the zombies come out at its door.
        if (const auto* crypt = o.GetComponent<ZombieBase>()) {
            const engine::Transform* door = crypt->spawnPoint.Get();
            const glm::vec3 p = door ? door->Position() : o.transform().Position();
            crypts_.push_back({p.x, p.z});
        }
        if (o.CompareTag("Zombie")) {
            ZombieSight z{&o, {}};
            EachBelow(o, [&](SceneObject& part) {
                if (part.name == "Body") z.bodies.emplace_back(&part);
            });
            zombieSights_.push_back(std::move(z));
        }
        if (o.GetComponent<FollowOnScreen>() && o.GetComponent<engine::Button>()) {
            SceneObject* root = o.Parent() ? o.Parent()->Parent() : nullptr; // button, its canvas, the plot
            if (root) {
                const glm::vec3 p = root->transform().Position();
                plotSights_.push_back(
                    {&o, Below(root, {"Tower"}), root, engine::HierarchyPath(*root), {p.x, p.z}});
            }
        }
        if (o.layer != obstacle) return;
        auto* box = o.GetComponent<engine::BoxCollider>();
        if (!box) return;
        const engine::Transform& t = o.transform();
        const glm::mat3 m = glm::mat3_cast(t.Rotation()) * glm::mat3(glm::vec3(t.LossyScale().x, 0, 0),
                                                                     glm::vec3(0, t.LossyScale().y, 0),
                                                                     glm::vec3(0, 0, t.LossyScale().z));
        const glm::vec3 half = box->size * 0.5f;
        glm::vec3 extent(0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) extent[r] += std::abs(m[c][r]) * half[c];
        const glm::vec3 centre = t.Position() + m * box->center;
        obstacles_.push_back(
            {&o, box, {{t.Position().x, t.Position().z}, {centre.x, centre.z}, {extent.x, extent.z}}});
    });
}

std::vector<AutoPlayer::PlotView> AutoPlayer::Plots() const {
    std::vector<PlotView> out;
    for (const PlotSight& p : plotSights_) {
        SceneObject* button = p.button.Get();
        if (!Shown(button) || !p.root.Get()) continue;
        out.push_back({button, p.path, !Shown(p.tower.Get()), p.position});
    }
    return out;
}

bool AutoPlayer::OpenPlot(double realTime) {
    know_.wantPlot.reset();
    const auto plots = Plots();
    const bool anyUnbought = TowerWanted(plots);
    // New towers before soldier levels; the cheapest first, and a price not seen yet is looked at first.
    std::vector<std::pair<int, const PlotView*>> candidates;
    for (const PlotView& p : plots) {
        if ((!p.unbought && anyUnbought) || (!p.unbought && baseHitAt_ <= -1e9)) continue;
        const auto known = plots_.find(p.path);
        const int price = known == plots_.end() ? -1 : known->second.price;
        if (known != plots_.end() && known->second.max) continue;
        if (price > coins_ || (price < 0 && coins_ <= 0)) continue;
        if (price >= 0 &&
            !WorthBuying({price, coins_, CoverOf(p.position), !p.unbought, baseHitAt_ > -1e9, upgradeCosts_}))
            continue;
        candidates.push_back({std::max(price, 0), &p});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [price, p] : candidates) {
        if (!Tap(p->button)) continue; // off the screen, or under a control
        marketPlot_ = p->path;
        return true;
    }
    // The plot to buy is not on the screen: the car goes there, and the camera with it, unless the car
    // found no way there lately or has driven for it too long (a plot beyond a barrier).
    for (const auto& [price, p] : candidates) {
        if (const auto g = givenUp_.find(p->path); g != givenUp_.end() && g->second > realTime) continue;
        if (p->path != wantPlotPath_) {
            wantPlotPath_ = p->path;
            wantSince_ = realTime;
        } else if (realTime - wantSince_ > kPursueFor) {
            givenUp_[p->path] = realTime + kGiveUpFor;
            wantPlotPath_.clear();
            continue;
        }
        know_.wantPlot = p->position;
        return false;
    }
    wantPlotPath_.clear();
    return false;
}

bool AutoPlayer::WorthBuying(const Offer& offer) {
    if (offer.price > offer.coins) return false;
    // A rise is for this level only: it takes only coins beyond a few rounds of the upgrades.
    const int left = offer.coins - offer.price;
    if (!offer.raise) return offer.cover >= kGoodCover || left >= offer.upgrades;
    return offer.baseHit && offer.cover >= kGoodCover && left >= kRoundsKept * offer.upgrades;
}

int AutoPlayer::Cover(glm::vec2 plot, const std::vector<glm::vec2>& cells) {
    return static_cast<int>(std::count_if(
        cells.begin(), cells.end(), [&](glm::vec2 c) { return glm::length(c - plot) <= kSoldierReach; }));
}

bool AutoPlayer::TowerWanted(const std::vector<PlotView>& plots) const {
    return std::any_of(plots.begin(), plots.end(),
                       [&](const PlotView& p) { return p.unbought && CoverOf(p.position) >= kGoodCover; });
}

int AutoPlayer::CoverOf(glm::vec2 plot) const {
    std::vector<glm::vec2> cells;
    cells.reserve(routeSeen_.size());
    for (const auto& [cell, seen] : routeSeen_)
        cells.emplace_back(static_cast<float>(cell.first), static_cast<float>(cell.second));
    return Cover(plot, cells);
}

void AutoPlayer::Knowledge::Refused(glm::vec2 at, glm::vec2 dir, double now) {
    Closure& c = closed_[WayFrom(at, dir)];
    c.times = std::min(c.times + 1, 5);
    c.until = now + kRetryAfter * (1 << (c.times - 1));
    ++version;
}

void AutoPlayer::Knowledge::Fruitless(glm::vec2 at, glm::vec2 dir, double now) {
    fruitless_[WayFrom(at, dir)] = now + kFruitlessFor;
}

bool AutoPlayer::Knowledge::IsFruitless(glm::vec2 at, glm::vec2 dir, double now) const {
    const auto f = fruitless_.find(WayFrom(at, dir));
    return f != fruitless_.end() && f->second > now;
}

bool AutoPlayer::Knowledge::Closed(glm::vec2 at, glm::vec2 dir, double now) const {
    const auto c = closed_.find(WayFrom(at, dir));
    return c != closed_.end() && c->second.until > now;
}

void AutoPlayer::Knowledge::Forget() {
    closed_.clear();
    fruitless_.clear();
    cache = {};
    ++version;
}

void AutoPlayer::LookAtMap() {
    // Of the walls and obstacles remembered, those that stand: as the map showed them when the level
    // began, and since then as the screen shows them (one knocked down out of sight is not known).
    std::vector<Footprint> blocks;
    blocks.reserve(obstacles_.size());
    for (ObstacleSight& o : obstacles_) {
        if (!o.seen || OnScreen({o.print.centre.x, 0, o.print.centre.y}, 0)) {
            const SceneObject* object = o.object.Get();
            const engine::BoxCollider* box = o.box.Get();
            o.stands = Shown(object) && box && box->Enabled() && !box->isTrigger;
            o.seen = true;
        }
        if (o.stands) blocks.push_back(o.print);
    }
    const bool same =
        blocks.size() == know_.blocks.size() &&
        std::equal(blocks.begin(), blocks.end(), know_.blocks.begin(), [](const auto& a, const auto& b) {
            return a.centre == b.centre && a.box == b.box && a.half == b.half;
        });
    if (same && know_.guard) return;
    know_.blocks = std::move(blocks);
    ++know_.version;
    // The ways from the crypts to the base, read off the map again whenever a barrier falls.
    const auto routes = Routes(know_.blocks, crypts_, know_.base);
    know_.guard = GuardPoint(routes, know_.base);
    std::map<std::pair<int, int>, double> seen;
    for (const auto& route : routes)
        for (glm::vec2 cell : route) {
            const auto old = routeSeen_.find(Cell(cell));
            seen[Cell(cell)] = old != routeSeen_.end() ? old->second : -1e9;
        }
    routeSeen_ = std::move(seen);
}

void AutoPlayer::LookAtZombies(double realTime) {
    // A zombie is seen while the middle of its body shows within the screen's safe area as the game
    // camera draws it; one behind the heads-up display's bars counts as seen, as they cover little of
    // the picture. Out of sight, only what was seen of it is kept in mind.
    std::map<const void*, glm::vec2> sighted;
    for (const ZombieSight& sight : zombieSights_) {
        SceneObject* object = sight.object.Get();
        if (!Shown(object)) continue;
        // A dead zombie falls apart: its body is gone.
        if (std::none_of(sight.bodies.begin(), sight.bodies.end(),
                         [](const auto& b) { return Shown(b.Get()); }))
            continue;
        const glm::vec3 p = object->transform().Position();
        if (OnScreen(p + glm::vec3(0, kBodyHeight, 0), 0)) sighted[object] = {p.x, p.z};
    }
    // The place a zombie out of sight should be at is looked at only well inside the screen: one that
    // just walked out over the edge is not there to be seen.
    memory_.Look(
        sighted,
        [&](glm::vec2 p) {
            return OnScreen({p.x, kBodyHeight, p.y}, kLookInside);
        },
        realTime);
    know_.zombies = memory_.Known(realTime);
    know_.zombiesStill = memory_.StillFor();
}

void AutoPlayer::Memory::Look(const std::map<const void*, glm::vec2>& sighted,
                              const std::function<bool(glm::vec2)>& onScreen, double now) {
    bool still = !sighted.empty();
    for (const auto& [who, p] : sighted) {
        auto [known, added] = known_.try_emplace(who);
        Seen& s = known->second;
        if (!added && now > s.at) s.velocity = (p - s.position) / static_cast<float>(now - s.at);
        if (added || s.at < lastLook_) s.since = now;
        s.position = p;
        s.at = now;
        // One just come into sight has no known walk yet: it does not count as standing.
        still = still && glm::length(s.velocity) < 0.05f && now > s.since;
    }
    stillFor_ = still ? stillFor_ + (lastLook_ >= 0 ? now - lastLook_ : 0) : 0;
    std::erase_if(known_, [&](const auto& entry) {
        const Seen& s = entry.second;
        return s.at < now && (now - s.at > kRememberFor || onScreen(s.At(now)));
    });
    lastLook_ = now;
}

glm::vec2 AutoPlayer::Memory::Seen::At(double now) const {
    return position + velocity * static_cast<float>(std::min(now - at, kGuessFor));
}

std::vector<AutoPlayer::Zombie> AutoPlayer::Memory::Known(double now) const {
    std::vector<Zombie> out;
    out.reserve(known_.size());
    for (const auto& [who, s] : known_) {
        const bool inSight = s.at >= now;
        const double since = now - s.at;
        Zombie z;
        z.position = s.At(now);
        z.velocity = since < kGuessFor ? s.velocity : glm::vec2(0);
        z.inSight = inSight;
        z.watchedFor = inSight ? now - s.since : 0;
        out.push_back(z);
    }
    return out;
}

void AutoPlayer::LookAtView(double realTime) {
    // Which cells of the routes the screen shows now.
    know_.watch.clear();
    for (auto& [cell, seen] : routeSeen_) {
        const glm::vec2 p(static_cast<float>(cell.first), static_cast<float>(cell.second));
        if (OnScreen({p.x, 0, p.y}, kLookInside)) seen = realTime;
        know_.watch.push_back({p, realTime - seen});
    }
    // How much ground the screen shows around the car, once the camera has come to rest behind it.
    if (!carStands_ || standingFrames_ < kSettledFrames) return;
    auto reach = [&](glm::vec2 dir) {
        float d = 0;
        while (d < 30) {
            const glm::vec2 p = know_.car + dir * (d + 0.5f);
            if (!OnScreen({p.x, 0, p.y}, kLookInside)) break;
            d += 0.5f;
        }
        return d;
    };
    know_.viewLow = {-reach({-1, 0}), -reach({0, -1})};
    know_.viewHigh = {reach({1, 0}), reach({0, 1})};
}

void AutoPlayer::LookAtBase(double realTime) {
    // The heads-up display's bar of the base's health, and the marker at the screen's edge that shows
    // hits on the base while it is out of sight.
    const int health = NumberOn(Ui({"Level", "Base Health", "Bar", "Value"}));
    if (health >= 0 && baseHealth_ >= 0 && health < baseHealth_) baseHitAt_ = realTime;
    if (health >= 0) baseHealth_ = health;
    if (Shown(Ui({"Level", "Base Hit Marker"}))) baseHitAt_ = realTime;
}

namespace {

using Knowledge = AutoPlayer::Knowledge;

double SweepScore(const Knowledge& k, glm::vec2 from, glm::vec2 to, double startIn) {
    const glm::vec2 path = to - from;
    const float length = glm::length(path);
    if (length < 0.5f) return 0;
    const glm::vec2 along = path / length;
    double score = 0;
    for (const AutoPlayer::Zombie& z : k.zombies) {
        // Where the zombie will be when the car passes it, walking on as it walks now.
        const float s = std::clamp(glm::dot(z.position - from, along), 0.0f, length);
        const glm::vec2 then = z.position + z.velocity * static_cast<float>(startIn + s / k.carSpeed);
        const float at = std::clamp(glm::dot(then - from, along), 0.0f, length);
        if (glm::length(then - (from + along * at)) > kReach) continue;
        score += 1 + 30 / (3 + glm::length(z.position - k.base));
    }
    return score;
}

template <class Moves>
std::set<std::pair<int, int>> Homeward(const Knowledge& k, const Moves& moves,
                                       std::map<std::pair<int, int>, glm::vec2>& stops) {
    // Every stop the car can reach from where it is, and the roads between them.
    stops = {{Cell(k.car), k.car}};
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> roads;
    std::vector<glm::vec2> frontier{k.car};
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
    float nearest = std::numeric_limits<float>::max();
    for (const auto& [from, to] : roads) nearest = std::min(nearest, glm::length(stops[to] - k.base));
    std::set<std::pair<int, int>> free;
    for (const auto& [from, to] : roads)
        if (glm::length(stops[to] - k.base) <= nearest + kNearBase) free.insert(to);
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [from, to] : roads)
            if (free.count(to) && free.insert(from).second) grew = true;
    }
    if (!free.count(Cell(k.car))) return {}; // caught already: anything goes
    return free;
}

} // namespace

AutoPlayer::Choice AutoPlayer::Decide(Knowledge& k, double now) {
    Choice choice;
    const glm::vec2 car = k.car;
    if (k.cache.stopsOf != k.version) {
        k.cache.stops.clear();
        k.cache.stopsOf = k.version;
    }
    auto stopFrom = [&](glm::vec2 from, glm::vec2 dir) {
        const std::array<int, 4> key{static_cast<int>(std::lround(from.x * 100)),
                                     static_cast<int>(std::lround(from.y * 100)), static_cast<int>(dir.x),
                                     static_cast<int>(dir.y)};
        const auto [at, added] = k.cache.stops.try_emplace(key);
        if (added) at->second = StopFrom(from, dir, k.blocks);
        return at->second;
    };
    auto allMoves = [&](glm::vec2 from) {
        std::vector<std::pair<glm::vec2, glm::vec2>> out; // direction, stop
        for (glm::vec2 dir : kDirections) {
            if (k.Closed(from, dir, now)) continue;
            const glm::vec2 stop = stopFrom(from, dir);
            if (glm::length(stop - from) > 0.5f) out.push_back({dir, stop});
        }
        return out;
    };
    // Some roads are dead ends for the car: once there, no swipe brings it back to the base. Only stops
    // that lead back are driven to, unless the car is caught already or the only zombie left to get is
    // in there. Worked out again when the car or the map changed, or after a look's time.
    if (k.cache.at != Cell(car) || k.cache.version != k.version || now - k.cache.when >= kThinkEvery) {
        std::map<std::pair<int, int>, glm::vec2> stops;
        k.cache.free = Homeward(k, allMoves, stops);
        // The guard spot: the stop nearest the guard point that leads back to the base, the nearer the
        // base the better between equals.
        k.cache.guard.reset();
        k.cache.reach.clear();
        if (k.guard) {
            float best = std::numeric_limits<float>::max();
            for (const auto& [cell, stop] : stops) {
                if (!k.cache.free.empty() && !k.cache.free.count(cell)) continue;
                k.cache.reach.push_back(stop);
                const float cost = glm::length(stop - *k.guard) + 0.01f * glm::length(stop - k.base);
                if (cost < best) {
                    best = cost;
                    k.cache.guard = stop;
                }
            }
        }
        k.cache.at = Cell(car);
        k.cache.version = k.version;
        k.cache.when = now;
    }
    const auto& free = k.cache.free;
    // Defending the base comes first: a zombie near it, or hits seen on it (its bar falling, the marker
    // at the screen's edge). Otherwise a tower to buy comes first: it fights on while the car drives.
    bool danger = k.baseHit;
    for (const Zombie& z : k.zombies) danger = danger || glm::length(z.position - k.base) < kDanger;
    // Zombies that stand still far from the base (caught on the way) are got wherever they are; those
    // standing at the base are biting it, and a car caught on a road with no way back is no help there.
    bool anyRoad = free.empty() || (k.zombiesStill > kStillFor && !danger);
    auto moves = [&](glm::vec2 from) {
        auto out = allMoves(from);
        if (!anyRoad) std::erase_if(out, [&](const auto& m) { return !free.count(Cell(m.second)); });
        return out;
    };
    const bool forPlot = k.wantPlot && !danger;

    auto sweep = [&] {
        // The move that, with the best move after it, runs over the most zombies, those near the base
        // counting most.
        glm::vec2 bestDir(0);
        double best = 0;
        for (const auto& [dir1, stop1] : moves(car)) {
            if (k.IsFruitless(car, dir1, now)) continue;
            const double first = SweepScore(k, car, stop1, 0);
            double second = 0;
            const double then = glm::length(stop1 - car) / k.carSpeed + 0.2;
            for (const auto& [dir2, stop2] : moves(stop1))
                second = std::max(second, SweepScore(k, stop1, stop2, then));
            const double score = first + 0.7 * second - 0.01 * glm::length(stop1 - car);
            if (score > best) {
                best = score;
                bestDir = dir1;
            }
        }
        return bestDir;
    };
    // The first move of the shortest drive (at most a few moves) that brings `goal` well into view, or
    // none. The camera looks ahead of the car, so what lies behind it leaves the screen sooner. A plot or
    // a zombie counts when the road passes by it (`passBy`); the base, when the car ends there.
    auto seek = [&](glm::vec2 goal, bool passBy) {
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
        struct Node {
            glm::vec2 at, firstDir;
            int depth;
        };
        glm::vec2 bestDir(0);
        std::vector<Node> frontier{{car, {0, 0}, 0}};
        std::set<std::pair<int, int>> visited{Cell(car)};
        float closest = away(car) - 0.5f; // only a clear gain is worth a move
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
        return bestDir;
    };

    if (!forPlot) choice.dir = sweep();
    choice.sweep = choice.dir != glm::vec2(0);
    if (choice.sweep) return choice;
    if (forPlot) {
        choice.dir = seek(*k.wantPlot, true);
        if (choice.dir != glm::vec2(0)) return choice;
        // No drive of a few moves brings the plot nearer: it is given up, and the zombies come first.
        choice.plotOutOfReach = true;
        choice.dir = sweep();
        choice.sweep = choice.dir != glm::vec2(0);
        if (choice.sweep) return choice;
    }
    // Zombies in sight that no two moves run over: the car first stands a moment and watches them come,
    // as they may walk into its reach, rather than drive about.
    const bool inSight =
        std::any_of(k.zombies.begin(), k.zombies.end(), [](const Zombie& z) { return z.inSight; });
    if (!danger && inSight && k.standingFor < kWatchFor) return choice;
    // Nothing in reach of two moves. While the base is in danger the car goes home first: the zombies
    // come to it there, and a zombie walking across open ground cannot be chased down from afar. Else it
    // goes to look at approaches long out of sight, or toward the zombie nearest the base, or back to the
    // guard spot.
    const Zombie* zombie = nullptr;
    for (const Zombie& z : k.zombies)
        if (!zombie || glm::length(z.position - k.base) < glm::length(zombie->position - k.base)) zombie = &z;
    if (danger) choice.dir = seek(k.base, false);
    // Where to wait: the guard spot, unless the routes hold cells out of sight for long enough that a
    // drive to a stop that shows them is worth it (the camera does not show every approach from one
    // place). The cells are weighed by how long they have been out of sight, the drive by its length.
    auto unseenFrom = [&](glm::vec2 stop) {
        double sum = 0;
        for (const auto& w : k.watch) {
            const glm::vec2 d = w.cell - stop;
            if (d.x >= k.viewLow.x && d.x <= k.viewHigh.x && d.y >= k.viewLow.y && d.y <= k.viewHigh.y)
                sum += std::min(w.unseenFor, kStaleCap);
        }
        return sum;
    };
    // A zombie in mind that no two moves get is followed only while no approach has been out of sight
    // for much longer: it may stand where the car cannot get it, while others come unseen.
    const glm::vec2 guard = k.cache.guard ? *k.cache.guard : k.base;
    std::optional<glm::vec2> look;
    double bestLook = zombie ? kPatrolOverChase : kPatrolAt;
    for (glm::vec2 stop : k.cache.reach) {
        const double value = unseenFrom(stop) - glm::length(stop - car) / k.carSpeed;
        if (value > bestLook) {
            bestLook = value;
            look = stop;
        }
    }
    if (choice.dir == glm::vec2(0) && look) choice.dir = seek(*look, false);
    if (choice.dir == glm::vec2(0)) choice.dir = zombie ? seek(zombie->position, true) : seek(guard, false);
    if (choice.dir == glm::vec2(0) && !anyRoad && zombie && zombie->inSight &&
        zombie->watchedFor >= kStandsAfter && !danger && glm::length(zombie->velocity) < 0.05f) {
        // The zombie to get is seen standing where the car could be caught: go all the same. One that walks
        // comes out to the base by itself, while a car caught on a road with no way back could never again
        // get to what bites the base.
        anyRoad = true;
        choice.dir = seek(zombie->position, true);
    }
    if (choice.dir == glm::vec2(0) && zombie && !danger) choice.dir = seek(guard, false);
    if (choice.dir == glm::vec2(0) && danger) {
        // The base is being hit and no drive leads to what hits it: anywhere near the base rather than
        // stand, as a new road gives a new view.
        float nearest = std::numeric_limits<float>::max();
        for (const auto& [dir, stop] : moves(car).empty() ? allMoves(car) : moves(car))
            if (glm::length(stop - k.base) < nearest) {
                nearest = glm::length(stop - k.base);
                choice.dir = dir;
            }
    }
    return choice;
}

void AutoPlayer::Drive(double realTime) {
    // No swipe while a tap is under way or the market is open (it keeps swipes from the car).
    if (swipeFrames_ > 0 || framesSinceSwipe_ < kSwipeFrames + 4 || framesSinceTap_ < 3 || MarketOpen())
        return;
    // The last swipe did not move the car: that way is closed to it for now. A tap since (a market
    // opened and closed) makes it no fair trial.
    if (glm::length(triedFrom_ - know_.car) < 0.01f && framesSinceTap_ > framesSinceSwipe_)
        know_.Refused(know_.car, triedDir_, realTime);
    const auto inSight = static_cast<std::size_t>(
        std::count_if(know_.zombies.begin(), know_.zombies.end(), [](const Zombie& z) { return z.inSight; }));
    if (triedSweep_ && glm::length(triedFrom_ - know_.car) >= 0.01f && triedFrom_.x < 1e8f) {
        // The sweep ended: did it run any over? Fewer zombies in sight says it did.
        int& times = fruitless_[Cell(triedFrom_)];
        times = inSight < sightedBefore_ ? 0 : times + 1;
        if (times >= kFruitlessAfter) {
            know_.Fruitless(triedFrom_, triedDir_, realTime);
            times = 0;
        }
    }
    triedFrom_ = glm::vec2(1e9f);
    know_.baseHit = realTime - baseHitAt_ < kDefendFor;
    know_.standingFor = realTime - stoppedAt_;
    const Choice choice = Decide(know_, realTime);
    triedSweep_ = choice.sweep;
    sightedBefore_ = inSight;
    if (choice.plotOutOfReach && !wantPlotPath_.empty()) {
        givenUp_[wantPlotPath_] = realTime + kGiveUpFor;
        wantPlotPath_.clear();
        know_.wantPlot.reset();
    }
    if (choice.dir != glm::vec2(0)) Swipe(choice.dir);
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
    triedFrom_ = know_.car;
    triedDir_ = dir;
}
