// Finding components by class: the remembered casts give what dynamic_cast gives, for every class.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Engine.h"

namespace {

struct Base : engine::Component {};
struct Derived : Base {};
struct Other : engine::Component {};
// An interface beside Component, first in the list, so its part and the component's sit apart.
struct Handler {
    virtual ~Handler() = default;
    int handled = 0;
};
struct Both : Handler, Base {
    double padding = 0;
};
// More classes than a table keeps, so that some of them start in one slot and some are not kept at all.
template <int N> struct Many : Derived {};

template <int... N>
void AddMany(std::vector<std::unique_ptr<engine::Component>>& out, std::integer_sequence<int, N...>) {
    (out.push_back(std::make_unique<Many<N>>()), ...);
}

template <class T> void ExpectSameAsDynamicCast(const std::vector<std::unique_ptr<engine::Component>>& all) {
    for (const auto& c : all) {
        EXPECT_EQ(engine::ComponentCast<T>(c.get()), dynamic_cast<T*>(c.get())) << typeid(*c).name();
        const engine::Component* constant = c.get();
        EXPECT_EQ(engine::ComponentCast<const T>(constant), dynamic_cast<const T*>(constant));
    }
}

TEST(ComponentCast, GivesWhatDynamicCastGivesForEveryClassAskedInAnyOrder) {
    std::vector<std::unique_ptr<engine::Component>> all;
    all.push_back(std::make_unique<Base>());
    all.push_back(std::make_unique<Derived>());
    all.push_back(std::make_unique<Other>());
    all.push_back(std::make_unique<Both>());
    AddMany(all, std::make_integer_sequence<int, 250>{});
    // Asked three times over: first answers are cast, later ones remembered (or cast again for the
    // classes met once the table was full).
    for (int round = 0; round < 3; ++round) {
        ExpectSameAsDynamicCast<Base>(all);
        ExpectSameAsDynamicCast<Derived>(all);
        ExpectSameAsDynamicCast<Other>(all);
        ExpectSameAsDynamicCast<Handler>(all);
        ExpectSameAsDynamicCast<Both>(all);
        ExpectSameAsDynamicCast<Many<7>>(all);
    }
    engine::Component* none = nullptr;
    EXPECT_EQ(engine::ComponentCast<Base>(none), nullptr);
}

TEST(ComponentCast, ACrossCastReachesTheInterfacesOwnPart) {
    Both both;
    engine::Component* c = &both;
    for (int i = 0; i < 2; ++i) {
        Handler* h = engine::ComponentCast<Handler>(c);
        ASSERT_EQ(h, static_cast<Handler*>(&both));
        h->handled = i + 1;
    }
    EXPECT_EQ(both.handled, 2);
}

TEST(ComponentCast, GetComponentFindsTheFirstOfTheClassInOrder) {
    engine::Engine engine;
    auto& o = engine.CreateObject("o");
    auto& other = o.AddComponent<Other>();
    auto& derived = o.AddComponent<Derived>();
    auto& both = o.AddComponent<Both>();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o.GetComponent<Other>(), &other);
        EXPECT_EQ(o.GetComponent<Base>(), &derived);
        EXPECT_EQ(o.GetComponent<Handler>(), static_cast<Handler*>(&both));
        EXPECT_EQ(o.GetComponents<Base>(), (std::vector<Base*>{&derived, &both}));
        EXPECT_EQ(o.GetComponent<Many<3>>(), nullptr);
    }
}

} // namespace
