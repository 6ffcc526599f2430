/*
 * Gives each physics test an engine of its own and short helpers to fill it. GoogleTest builds a
 * new fixture for every test, so objects made in one don't reach the next. A helper makes a named
 * object, places it and then adds its collider, and Step() moves the whole engine on in equal
 * frames.
 */
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace physics_test {

// Writes down every trigger callback its object receives, as "enter Other" / "exit Other".
struct TriggerLog : engine::Component {
    std::vector<std::string> events;
    void OnTriggerEnter(engine::Collider& other) override {
        events.push_back("enter " + other.sceneObject().name);
    }
    void OnTriggerExit(engine::Collider& other) override {
        events.push_back("exit " + other.sceneObject().name);
    }
};

// A tiny world: objects are made with one collider each; Step() runs whole frames of one physics step.
class PhysicsTest : public ::testing::Test {
protected:
    engine::Engine engine;

    // The engine makes the object; callers hold only a reference to it. Box() and Sphere() build
    // on this, so their objects have a layer and a place before the collider is added.
    engine::SceneObject& Object(const std::string& name, glm::vec3 position, int layer = 0) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.layer = layer;
        o.transform().SetPosition(position);
        return o;
    }
    engine::BoxCollider& Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             bool trigger = false, int layer = 0) {
        engine::SceneObject& o = Object(name, position, layer);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        // The fields above are plain assignments made after AddComponent, so Refresh() comes last;
        // a test that changes them later calls it again.
        box.Refresh();
        return box;
    }
    engine::SphereCollider& Sphere(const std::string& name, glm::vec3 position, float radius,
                                   bool trigger = false) {
        engine::SceneObject& o = Object(name, position);
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.isTrigger = trigger;
        sphere.SetRadius(radius);
        return sphere;
    }
    TriggerLog& Log(engine::Component& c) { return c.sceneObject().AddComponent<TriggerLog>(); }
    // A frame is 0.02 s, so Step(50) plays one second.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(0.02);
    }
    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Get(); }
};

} // namespace physics_test
