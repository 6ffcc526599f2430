/*
 * Turns a JSON document into a tree of SceneObjects, and writes the engine's scenes back out as
 * JSON. One Builder handles one document: it builds the objects depth first, queues references to
 * other objects while reading fields, resolves the queue once the roots exist, and then calls
 * OnBuilt down the tree. A nested template goes through the same stages in a Builder of its own
 * before its root is handed to the outer document. Content mistakes go into one shared error list
 * and the build carries on with the rest, so a result can hold both roots and errors.
 */
#include "engine/core/Template.h"

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/VectorMath.h"

namespace engine {
namespace {

// A function-local static exists from its first use on, so other static initializers may call this
// too. SetLayerName changes this same map for the whole process.
std::map<int, std::string>& LayerNames() {
    static std::map<int, std::string> names = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    return names;
}

constexpr int kMaxTemplateDepth = 8; // a template that includes itself stops here

// A reference field waiting for its target. It owns its texts because the Place chain they came
// from lives on the stack and is gone when Resolve runs.
struct PendingReference {
    std::string path;
    std::string where;
    std::function<bool(SceneObject*, std::string&)> assign;
};

// An object's place in the document being built, from its root: its path is put together only when a
// message names it.
struct Place {
    // Null for a root. The links point into BuildObject calls that are still running, so a Place
    // must not be kept beyond them.
    const Place* parent;
    const SceneObject* object;
};

// Goes up to the root first and adds names on the way back, so Fill inside Bar gives "Bar/Fill". A
// null place adds nothing.
void AppendPath(const Place* place, std::string& out) {
    if (!place) return;
    if (place->parent) {
        AppendPath(place->parent, out);
        out += '/';
    }
    out += place->object->name;
}

std::string PathOf(const Place* place) {
    std::string out;
    AppendPath(place, out);
    return out;
}

// Builds one document. The error list is only referenced and must outlive the builder; nested
// builders append to the same one.
class Builder {
public:
    Builder(std::string source, int depth, std::vector<std::string>& errors)
        : source_(std::move(source)), depth_(depth), errors_(errors) {}

    // Builds one object with everything below it. Null means it could not be started, and callers
    // then leave it out along with its children. A wrong value for a single key is reported and
    // the object is kept.
    std::unique_ptr<SceneObject> BuildObject(const json& j, const Place* parentPlace) {
        if (!j.is_object()) {
            Error(parentPlace, "an object must be a JSON object");
            return nullptr;
        }
        std::unique_ptr<SceneObject> o;
        std::size_t known = 0; // keys of the object this reads; any other is reported below
        if (auto t = j.find("template"); t != j.end()) {
            ++known;
            // The template comes first, so the keys read below override its values or add to it.
            o = BuildNested(*t, parentPlace);
            if (!o) return nullptr;
        } else {
            o = std::make_unique<SceneObject>("Object");
        }
        // Read before the other keys, so their messages already use the new name. An error here is
        // placed at the parent, since this object has no Place yet.
        if (auto n = j.find("name"); n != j.end()) {
            ++known;
            if (n->is_string())
                o->name = n->get<std::string>();
            else
                Error(parentPlace, "name: expected a text");
        }
        const Place here{parentPlace, o.get()};
        const Place* path = &here;
        if (auto v = j.find("tag"); v != j.end()) {
            ++known;
            if (v->is_string())
                o->tag = v->get<std::string>();
            else
                Error(path, "tag: expected a text");
        }
        if (auto v = j.find("layer"); v != j.end()) {
            ++known;
            ReadLayer(*v, *o, path);
        }
        if (auto v = j.find("active"); v != j.end()) {
            ++known;
            // The object is not live yet, so SetActive only stores the flag: RefreshActive sees no
            // change in the hierarchy flag and runs no hooks.
            if (v->is_boolean())
                o->SetActive(v->get<bool>());
            else
                Error(path, "active: expected true or false");
        }
        if (auto v = j.find("transform"); v != j.end()) {
            ++known;
            ReadTransform(*v, o->transform(), path);
        }
        if (auto v = j.find("components"); v != j.end()) {
            ++known;
            if (!v->is_array())
                Error(path, "components: expected a list");
            else
                for (const auto& c : *v) ReadComponent(c, *o, path);
        }
        if (auto v = j.find("children"); v != j.end()) {
            ++known;
            // A child is built completely before it is linked, which is why its path comes through
            // the Place chain and not from its parent pointer. Children from a template stay ahead
            // of those added here.
            if (!v->is_array())
                Error(path, "children: expected a list");
            else
                for (const auto& c : *v)
                    if (auto child = BuildObject(c, path)) o->AddChild(std::move(child));
        }
        if (known == j.size()) return o; // a JSON object holds each key once: none is unknown
        // With the keys name, tag and colour, known is 2 and the size is 3, so this pass runs and
        // reports colour. A known key with a wrong value was counted above and gets only its own
        // message.
        for (const auto& [key, value] : j.items()) {
            static const char* knownKeys[] = {"template", "name",      "tag",        "layer",
                                              "active",   "transform", "components", "children"};
            bool ok = false;
            for (const char* k : knownKeys) ok = ok || key == k;
            if (!ok) Error(path, "unknown key '" + key + "'");
        }
        return o;
    }

    // Runs after the whole document is built, so a reference may name an object that comes later
    // in it. A failed one is reported and the others still resolve.
    void Resolve(const std::vector<std::unique_ptr<SceneObject>>& roots) {
        for (auto& p : pending_) {
            SceneObject* target = Find(roots, p.path);
            if (!target) {
                errors_.push_back(p.where + ": no object at '" + p.path + "'");
                continue;
            }
            std::string error;
            if (!p.assign(target, error)) errors_.push_back(p.where + ": " + error);
        }
        pending_.clear();
    }

private:
    // Paths start at a root of this document: "Canvas/Bar/Fill" picks the root Canvas and looks
    // for "Bar/Fill" below it. A nested template therefore resolves only within itself, not in the
    // document that includes it.
    static SceneObject* Find(const std::vector<std::unique_ptr<SceneObject>>& roots, std::string_view path) {
        const auto slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (const auto& r : roots)
            if (r->name == rootName) {
                if (slash == std::string_view::npos) return r.get();
                Transform* t = r->transform().Find(path.substr(slash + 1));
                // When nothing matches below this root, the loop goes on, as another root may have
                // the same name.
                if (t) return &t->Owner();
            }
        return nullptr;
    }

    // Without a place the message follows the source directly, as for a document that has no
    // object list.
    void Error(const Place* place, const std::string& message) {
        const std::string path = PathOf(place);
        errors_.push_back(source_ + ": " + (path.empty() ? std::string() : path + ": ") + message);
    }

    // A field's context names its root as "source: path:suffix".
    struct RootWhere {
        // Borrowed pointers; the text is put together only if a message needs it, so reading
        // correct fields builds no path.
        const std::string* source;
        const Place* place;
        std::string_view suffix;
        static void Append(const void* whereOf, std::string& out) {
            // The context carries an untyped pointer, so this function must be paired only with a
            // RootWhere, as NameRoot does.
            const auto& w = *static_cast<const RootWhere*>(whereOf);
            out += *w.source;
            out += ": ";
            AppendPath(w.place, out);
            out += ':';
            out += w.suffix;
        }
    };
    // Keeps the address of where, so the caller must hold it in a variable that lives as long as
    // ctx is used.
    static void NameRoot(ReadContext& ctx, const RootWhere& where) {
        ctx.appendWhere = &RootWhere::Append;
        ctx.whereOf = &where;
    }

    std::unique_ptr<SceneObject> BuildNested(const json& name, const Place* path) {
        if (!name.is_string()) {
            Error(path, "template: expected a resource name");
            return nullptr;
        }
        const std::string templateName = name.get<std::string>();
        // The document given to Build has depth 0, so templates can nest eight levels below it;
        // the builder at depth 8 refuses the next one. This is what ends a cycle of templates
        // including each other.
        if (depth_ >= kMaxTemplateDepth) {
            Error(path, "template '" + templateName + "' nests too deep (does it include itself?)");
            return nullptr;
        }
        std::string error;
        auto doc = Resources::LoadJson(templateName, &error);
        if (!doc) {
            Error(path, error);
            return nullptr;
        }
        // Takes the template's name as its source, so errors inside it point to that document and
        // not to the one including it.
        Builder nested(templateName, depth_ + 1, errors_);
        auto roots = nested.BuildDocument(*doc);
        // With several roots the error is reported but the first root is still used, and the rest
        // are destroyed with the list. With none there is nothing to return.
        if (roots.size() != 1) {
            Error(path, "template '" + templateName + "' must have exactly one root object");
            if (roots.empty()) return nullptr;
        }
        return std::move(roots.front());
    }

public:
    // The order matters: build the roots, resolve references, then call OnBuilt, so that hook
    // finds the references already assigned.
    std::vector<std::unique_ptr<SceneObject>> BuildDocument(const json& doc) {
        std::vector<std::unique_ptr<SceneObject>> roots;
        const json* objects = nullptr;
        if (doc.is_object()) {
            if (auto it = doc.find("objects"); it != doc.end()) objects = &*it;
        }
        if (!objects || !objects->is_array()) {
            Error(nullptr, "expected {\"objects\": [...]}");
            return roots;
        }
        for (const auto& o : *objects)
            if (auto built = BuildObject(o, nullptr)) roots.push_back(std::move(built));
        Resolve(roots);
        for (const auto& root : roots) Built(*root);
        return roots;
    }

private:
    // Parents come before children. A nested template's components are visited at the end of their
    // own document and again with the outer one, so OnBuilt can run more than once on a component.
    static void Built(SceneObject& o) {
        for (const auto& c : o.Components()) c->OnBuilt();
        for (const auto& child : o.Children()) Built(*child);
    }

    // Accepts a number even if no name is registered for it. Text is looked up as a name only, so
    // "5" in quotes does not mean layer 5. On an error the object keeps the layer it had.
    void ReadLayer(const json& v, SceneObject& o, const Place* path) {
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32)
            o.layer = v.get<int>();
        else if (v.is_string() && TemplateBuilder::LayerFromName(v.get<std::string>()) >= 0)
            o.layer = TemplateBuilder::LayerFromName(v.get<std::string>());
        else
            Error(path, "layer: expected 0..31 or a known layer name");
    }

    void ReadTransform(const json& v, Transform& t, const Place* path) {
        ReadContext ctx;
        const RootWhere where{&source_, path, "transform"};
        NameRoot(ctx, where);
        ctx.errors = &errors_;
        if (!v.is_object()) {
            ctx.Error("expected an object");
            return;
        }
        // Starts from the current values, so a key left out keeps what the template set. With only
        // a position given, the template's rotation and scale survive.
        glm::vec3 position = t.LocalPosition(), scale = t.LocalScale();
        glm::quat rotation = t.LocalRotation();
        for (const auto& [key, value] : v.items()) {
            if (key == "position")
                FieldCodec<glm::vec3>::Read(value, position, ctx.Member("position"));
            else if (key == "rotation")
                FieldCodec<glm::quat>::Read(value, rotation, ctx.Member("rotation"));
            else if (key == "scale") {
                // A single number scales the three axes alike: 2 becomes (2, 2, 2).
                if (value.is_number())
                    scale = glm::vec3(value.get<float>());
                else
                    FieldCodec<glm::vec3>::Read(value, scale, ctx.Member("scale"));
            } else
                ctx.Error("unknown key '" + key + "'");
        }
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        t.SetLocalScale(scale);
    }

    void ReadComponent(const json& v, SceneObject& o, const Place* path) {
        // The checks depend on their order: indexing a const JSON object by a key it lacks is
        // undefined, so contains must come before v["type"].
        if (!v.is_object() || !v.contains("type") || !v["type"].is_string()) {
            Error(path, "a component needs {\"type\": name}");
            return;
        }
        const std::string typeName = v["type"].get<std::string>();
        const ComponentType* type = TypeRegistry::Get().Find(typeName);
        if (!type) {
            Error(path, "unknown component type '" + typeName + "'");
            return;
        }
        auto component = type->create();
        // Taken before ownership moves to the object; the component itself stays at the same
        // address.
        Component* c = component.get();
        // Attached before its fields are read, so its owner is already set by then.
        o.AddComponent(std::move(component));
        if (auto e = v.find("enabled"); e != v.end()) {
            if (e->is_boolean())
                c->SetEnabled(e->get<bool>());
            else
                Error(path, typeName + ".enabled: expected true or false");
        }
        if (auto f = v.find("fields"); f != v.end()) {
            ReadContext ctx;
            const RootWhere where{&source_, path, typeName};
            NameRoot(ctx, where);
            ctx.errors = &errors_;
            // Only queues the reference, since its target may not be built yet. The lambda holds
            // this builder and is used within this call's Read.
            ctx.deferReference = [this](const std::string& refPath, const std::string& where,
                                        std::function<bool(SceneObject*, std::string&)> assign) {
                pending_.push_back(PendingReference{refPath, where, std::move(assign)});
            };
            type->fields->Read(type->fieldsObject(c), *f, ctx);
        }
    }

    std::string source_;
    int depth_;
    std::vector<std::string>& errors_;
    std::vector<PendingReference> pending_;
};

// Adds the object and then its descendants to one flat list; the path in each entry is what shows
// the nesting.
void DumpObject(const SceneObject& o, const WriteContext& ctx, json& out) {
    json entry;
    entry["path"] = HierarchyPath(o);
    entry["active"] = o.ActiveSelf();
    entry["activeInHierarchy"] = o.ActiveInHierarchy();
    entry["tag"] = o.tag;
    entry["layer"] = o.layer;
    const glm::vec3 p = o.transform().Position();
    const glm::vec3 r = EulerDegrees(o.transform().Rotation());
    entry["position"] = json::array({p.x, p.y, p.z});
    entry["rotation"] = json::array({r.x, r.y, r.z});
    json components = json::array();
    for (const auto& c : o.Components()) {
        json jc;
        // Looks up the component's actual class, not the base. An unregistered class still gets a
        // name and its enabled flag, but no fields.
        const ComponentType* type = TypeRegistry::Get().Find(typeid(*c));
        jc["type"] = type ? type->name : TypeRegistry::Get().NameOf(typeid(*c));
        jc["enabled"] = c->Enabled();
        if (type) jc["fields"] = type->fields->Write(type->fieldsObject(c.get()), ctx);
        components.push_back(std::move(jc));
    }
    entry["components"] = std::move(components);
    out.push_back(std::move(entry));
    for (const auto& child : o.Children()) DumpObject(*child, ctx, out);
}

} // namespace

namespace {
std::uint64_t builds = 0;
}

TemplateBuilder::Result TemplateBuilder::Build(const json& document, std::string_view source) {
    // Nested templates go straight to a Builder, so one call counts once, however many templates
    // it includes and even if it ends in errors.
    ++builds;
    Result result;
    Builder builder(std::string(source), 0, result.errors);
    result.roots = builder.BuildDocument(document);
    return result;
}

std::uint64_t TemplateBuilder::Builds() {
    return builds;
}

void TemplateBuilder::SetLayerName(int layer, std::string name) {
    LayerNames()[layer] = std::move(name);
}

// The map is ordered by number, so if two layers share a name the lowest number wins.
int TemplateBuilder::LayerFromName(std::string_view name) {
    for (const auto& [index, n] : LayerNames())
        if (n == name) return index;
    return -1;
}

// A layer without a name gives its number as text, so 3 gives "3" until a name is set for it.
std::string TemplateBuilder::LayerName(int layer) {
    auto it = LayerNames().find(layer);
    return it == LayerNames().end() ? std::to_string(layer) : it->second;
}

// Siblings may share a name and then have the same path, so a path does not always identify one
// object.
std::string HierarchyPath(const SceneObject& object) {
    const Transform* parent = object.transform().Parent();
    return parent ? HierarchyPath(parent->Owner()) + "/" + object.name : object.name;
}

json DumpScenes() {
    Engine& engine = Engine::Current();
    WriteContext ctx;
    ctx.pathOf = [](const SceneObject& o) { return HierarchyPath(o); };
    json out;
    out["frame"] = engine.clock().frame;
    out["realTime"] = engine.clock().realTime;
    json scenes = json::array();
    for (Scene* scene : {&engine.Scenes().PersistentScene(), &engine.Scenes().ActiveScene()}) {
        json s;
        s["name"] = scene->Name();
        s["buildIndex"] = scene->BuildIndex();
        // Starts as an array because a default JSON value is null; a scene without roots thus
        // writes an empty list.
        json objects = json::array();
        for (const auto& root : scene->Roots()) DumpObject(*root, ctx, objects);
        s["objects"] = std::move(objects);
        scenes.push_back(std::move(s));
    }
    out["scenes"] = std::move(scenes);
    return out;
}

} // namespace engine
