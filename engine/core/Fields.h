#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Curve.h"
#include "engine/core/Ref.h"
#include "engine/core/VectorMath.h"

namespace engine {

using json = nlohmann::json;
class SceneObject;
class Transform;
class Component;

// A template named by its resource name ("Spawnables/Zombie"), checked to exist when content loads.
struct TemplateRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// What reading a field needs besides its value: where errors go and how references are resolved.
// A member's context (Member, Element) refers to its parent's and names only its own step; the
// whole place ("scenes/boot.json: Canvas/Bar:LoadFillBar.fillImage") is put together only when an error
// or a reference needs it, so reading a field that is fine costs no text. A context lives while the
// value is read; nothing keeps it.
struct ReadContext {
    std::string where; // a root's place: "scenes/boot.json: Canvas/Bar:LoadFillBar"
    // Or a root's place put together only when a message needs it: appendWhere(whereOf, out) appends
    // it. A builder reads thousands of fields whose places no message ever names.
    void (*appendWhere)(const void* whereOf, std::string& out) = nullptr;
    const void* whereOf = nullptr;
    std::vector<std::string>* errors = nullptr;
    // Asks for a hierarchy path to be resolved once the whole tree exists; null where no scene
    // objects exist (data assets), which makes references an error. Set on the root; members use it.
    std::function<void(const std::string& path, const std::string& where,
                       std::function<bool(SceneObject*, std::string& error)> assign)>
        deferReference;

    // The full place of this context.
    std::string Where() const {
        std::string out;
        AppendWhere(out);
        return out;
    }
    void Error(const std::string& message) const {
        if (errors) errors->push_back(Where() + ": " + message);
    }
    // The field `name` of this record: ".name"; the name must outlive the member's context.
    ReadContext Member(std::string_view name) const { return Child(name, Kind::Member, 0); }
    // The element `index` of this list: "[index]".
    ReadContext Element(std::size_t index) const { return Child({}, Kind::Element, index); }

    bool CanDefer() const { return Root().deferReference != nullptr; }
    void Defer(const std::string& path, std::function<bool(SceneObject*, std::string& error)> assign) const {
        Root().deferReference(path, Where(), std::move(assign));
    }

private:
    enum class Kind { Root, Member, Element };
    ReadContext Child(std::string_view step, Kind kind, std::size_t index) const {
        ReadContext c;
        c.errors = errors;
        c.parent_ = this;
        c.step_ = step;
        c.kind_ = kind;
        c.index_ = index;
        return c;
    }
    const ReadContext& Root() const { return parent_ ? parent_->Root() : *this; }
    void AppendWhere(std::string& out) const {
        if (!parent_) {
            if (appendWhere)
                appendWhere(whereOf, out);
            else
                out += where;
            return;
        }
        parent_->AppendWhere(out);
        if (kind_ == Kind::Member) out += '.';
        if (kind_ == Kind::Element)
            out += "[" + std::to_string(index_) + "]";
        else
            out += step_;
    }

    const ReadContext* parent_ = nullptr;
    std::string_view step_;
    Kind kind_ = Kind::Root;
    std::size_t index_ = 0;
};

// What writing a field needs: how to name an object (its hierarchy path).
struct WriteContext {
    std::function<std::string(const SceneObject&)> pathOf;
};

// Per-type read/write of field values. Specialised below for every kind of field content may hold.
template <class T, class Enable = void> struct FieldCodec;

// An enumeration read by name: the enum's namespace declares
//   constexpr auto EnumEntries(MyEnum) { return std::array{std::pair{"a", MyEnum::a}, ...}; }
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    EnumEntries(e);
};

template <class E> std::string EnumName(E value) {
    for (const auto& [name, v] : EnumEntries(E{}))
        if (v == value) return name;
    return std::to_string(static_cast<long long>(value));
}

class FieldSet;
template <class T> class FieldList;

// A record: a type that lists its designer-set fields with `static void Fields(FieldList<T>&)`.
template <class T>
concept FieldRecord = requires(FieldList<T>& f) {
    T::Fields(f);
};

template <FieldRecord T> const FieldSet& FieldsOf();

// Metadata a class attaches to one of its fields for the tools that show fields (the developer
// inspector): derive a kind of its own and attach it with FieldList::With. Loading and saving ignore it.
struct FieldAttribute {
    virtual ~FieldAttribute() = default;
};

// One designer-set field: its name and how to read and write it on an object of the owning class.
struct FieldInfo {
    std::string name;
    std::function<void(void* object, const json& value, const ReadContext& ctx)> read;
    std::function<json(const void* object, const WriteContext& ctx)> write;
    std::vector<std::shared_ptr<const FieldAttribute>> attributes = {};

    // The first attribute of kind A, or null.
    template <class A> const A* FindAttribute() const {
        for (const auto& a : attributes)
            if (const auto* found = dynamic_cast<const A*>(a.get())) return found;
        return nullptr;
    }
};

// The fields of one class, in declared order; the single list that serves loading, saving and the
// developer inspector.
class FieldSet {
public:
    std::vector<FieldInfo> fields;

    const FieldInfo* Find(std::string_view name) const {
        for (const auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
    // Reads every member of a JSON object; unknown names and wrong types are errors, and the field
    // keeps its default.
    void Read(void* object, const json& value, const ReadContext& ctx) const {
        if (!value.is_object()) {
            ctx.Error("expected an object of fields");
            return;
        }
        for (const auto& [key, v] : value.items()) {
            const FieldInfo* f = Find(key);
            if (!f) {
                ctx.Error("unknown field '" + key + "'");
                continue;
            }
            f->read(object, v, ctx.Member(key));
        }
    }
    json Write(const void* object, const WriteContext& ctx) const {
        json out = json::object();
        for (const auto& f : fields) out[f.name] = f.write(object, ctx);
        return out;
    }
};

// The typed builder a class uses to list its fields once: f.Add("speed", &Car::speed).
template <class T> class FieldList {
public:
    explicit FieldList(FieldSet& set) : set_(set) {}

    template <class M, class B> FieldList& Add(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the member must belong to the class or a base");
        set_.fields.push_back(FieldInfo{name,
                                        [member](void* object, const json& value, const ReadContext& ctx) {
                                            FieldCodec<M>::Read(value, static_cast<T*>(object)->*member, ctx);
                                        },
                                        [member](const void* object, const WriteContext& ctx) {
                                            return FieldCodec<M>::Write(
                                                static_cast<const T*>(object)->*member, ctx);
                                        }});
        return *this;
    }
    // Attaches metadata to the field listed last: f.Add("delay", &X::delay).With(SomeAttribute(...)).
    template <class A> FieldList& With(A attribute) {
        static_assert(std::is_base_of_v<FieldAttribute, A>, "field metadata derives from FieldAttribute");
        if (!set_.fields.empty())
            set_.fields.back().attributes.push_back(std::make_shared<const A>(std::move(attribute)));
        return *this;
    }
    // Takes over the fields of a base class that lists its own.
    template <FieldRecord B> FieldList& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        for (const auto& f : FieldsOf<B>().fields) {
            set_.fields.push_back(
                FieldInfo{f.name,
                          [read = f.read](void* object, const json& value, const ReadContext& ctx) {
                              read(static_cast<B*>(static_cast<T*>(object)), value, ctx);
                          },
                          [write = f.write](const void* object, const WriteContext& ctx) {
                              return write(static_cast<const B*>(static_cast<const T*>(object)), ctx);
                          },
                          f.attributes});
        }
        return *this;
    }

private:
    FieldSet& set_;
};

template <FieldRecord T> const FieldSet& FieldsOf() {
    static const FieldSet set = [] {
        FieldSet s;
        FieldList<T> list(s);
        T::Fields(list);
        return s;
    }();
    return set;
}

// ---- codecs ----

template <> struct FieldCodec<bool> {
    static void Read(const json& j, bool& out, const ReadContext& ctx) {
        if (j.is_boolean())
            out = j.get<bool>();
        else
            ctx.Error("expected true or false");
    }
    static json Write(const bool& v, const WriteContext&) { return v; }
};

template <class I> struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void Read(const json& j, I& out, const ReadContext& ctx) {
        long double v;
        if (j.is_number_integer())
            v = static_cast<long double>(j.get<long long>());
        else if (j.is_number_unsigned())
            v = static_cast<long double>(j.get<unsigned long long>());
        else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>())
            v = j.get<double>();
        else {
            ctx.Error("expected a whole number");
            return;
        }
        if (v < static_cast<long double>(std::numeric_limits<I>::min()) ||
            v > static_cast<long double>(std::numeric_limits<I>::max())) {
            ctx.Error("number out of range");
            return;
        }
        out = static_cast<I>(v);
    }
    static json Write(const I& v, const WriteContext&) { return v; }
};

template <class F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void Read(const json& j, F& out, const ReadContext& ctx) {
        if (j.is_number())
            out = j.get<F>();
        else
            ctx.Error("expected a number");
    }
    static json Write(const F& v, const WriteContext&) { return v; }
};

template <> struct FieldCodec<std::string> {
    static void Read(const json& j, std::string& out, const ReadContext& ctx) {
        if (j.is_string())
            out = j.get<std::string>();
        else if (j.is_null())
            out.clear();
        else
            ctx.Error("expected a text");
    }
    static json Write(const std::string& v, const WriteContext&) { return v; }
};

template <NamedEnum E> struct FieldCodec<E> {
    static void Read(const json& j, E& out, const ReadContext& ctx) {
        if (j.is_string()) {
            const auto name = j.get<std::string>();
            for (const auto& [n, v] : EnumEntries(E{}))
                if (name == n) {
                    out = v;
                    return;
                }
            std::string known;
            for (const auto& [n, v] : EnumEntries(E{})) known += (known.empty() ? "" : ", ") + std::string(n);
            ctx.Error("unknown value '" + name + "' (one of: " + known + ")");
        } else if (j.is_number_integer()) {
            const auto raw = j.get<long long>();
            for (const auto& [n, v] : EnumEntries(E{}))
                if (static_cast<long long>(v) == raw) {
                    out = v;
                    return;
                }
            ctx.Error("unknown value " + std::to_string(raw));
        } else {
            ctx.Error("expected a name");
        }
    }
    static json Write(const E& v, const WriteContext&) { return EnumName(v); }
};

namespace detail {
template <int N> bool ReadFloats(const json& j, float* out, const ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
        ctx.Error("expected an array of " + std::to_string(N) + " numbers");
        return false;
    }
    for (int i = 0; i < N; ++i)
        if (!j[i].is_number()) {
            ctx.Error("expected an array of " + std::to_string(N) + " numbers");
            return false;
        }
    for (int i = 0; i < N; ++i) out[i] = j[i].get<float>();
    return true;
}
bool ReadHexColor(const std::string& text, glm::vec4& out);
} // namespace detail

template <> struct FieldCodec<glm::vec2> {
    static void Read(const json& j, glm::vec2& out, const ReadContext& ctx) {
        float v[2];
        if (detail::ReadFloats<2>(j, v, ctx)) out = {v[0], v[1]};
    }
    static json Write(const glm::vec2& v, const WriteContext&) { return json::array({v.x, v.y}); }
};

template <> struct FieldCodec<glm::vec3> {
    static void Read(const json& j, glm::vec3& out, const ReadContext& ctx) {
        float v[3];
        if (detail::ReadFloats<3>(j, v, ctx)) out = {v[0], v[1], v[2]};
    }
    static json Write(const glm::vec3& v, const WriteContext&) { return json::array({v.x, v.y, v.z}); }
};

// Colours: [r, g, b, a], [r, g, b] (opaque) or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldCodec<glm::vec4> {
    static void Read(const json& j, glm::vec4& out, const ReadContext& ctx) {
        if (j.is_string()) {
            if (!detail::ReadHexColor(j.get<std::string>(), out))
                ctx.Error("expected a colour like \"#FF8800\"");
            return;
        }
        if (j.is_array() && j.size() == 3) {
            float v[3];
            if (detail::ReadFloats<3>(j, v, ctx)) out = {v[0], v[1], v[2], 1.0f};
            return;
        }
        float v[4];
        if (detail::ReadFloats<4>(j, v, ctx)) out = {v[0], v[1], v[2], v[3]};
    }
    static json Write(const glm::vec4& v, const WriteContext&) { return json::array({v.x, v.y, v.z, v.w}); }
};

// Rotations: Euler angles in degrees [x, y, z], or a quaternion [x, y, z, w].
template <> struct FieldCodec<glm::quat> {
    static void Read(const json& j, glm::quat& out, const ReadContext& ctx) {
        if (j.is_array() && j.size() == 4) {
            float v[4];
            if (detail::ReadFloats<4>(j, v, ctx)) out = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
            return;
        }
        float v[3];
        if (detail::ReadFloats<3>(j, v, ctx)) out = FromEulerDegrees({v[0], v[1], v[2]});
    }
    static json Write(const glm::quat& q, const WriteContext&) {
        const glm::vec3 e = EulerDegrees(q);
        return json::array({e.x, e.y, e.z});
    }
};

template <> struct FieldCodec<Curve> {
    static void Read(const json& j, Curve& out, const ReadContext& ctx) {
        std::string error;
        if (auto c = Curve::FromJson(j, error))
            out = std::move(*c);
        else
            ctx.Error(error);
    }
    static json Write(const Curve& c, const WriteContext&) { return c.ToJson(); }
};

template <> struct FieldCodec<TemplateRef> {
    static void Read(const json& j, TemplateRef& out, const ReadContext& ctx);
    static json Write(const TemplateRef& v, const WriteContext&) {
        return v.name.empty() ? json(nullptr) : json(v.name);
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void Read(const json& j, std::vector<T>& out, const ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected a list");
            return;
        }
        // Sized first: deferred references keep pointers into the elements.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(j[i], out[i], ctx.Element(i));
    }
    static json Write(const std::vector<T>& v, const WriteContext& ctx) {
        json out = json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::Write(e, ctx));
        return out;
    }
};

template <FieldRecord T> struct FieldCodec<T> {
    static void Read(const json& j, T& out, const ReadContext& ctx) { FieldsOf<T>().Read(&out, j, ctx); }
    static json Write(const T& v, const WriteContext& ctx) { return FieldsOf<T>().Write(&v, ctx); }
};

namespace detail {
// Resolves a reference target on the object found at the path; defined with the scene object.
bool AssignReference(SceneObject* object, Ref<SceneObject>& out, std::string& error);
bool AssignReference(SceneObject* object, Ref<Transform>& out, std::string& error);
template <class T> bool AssignReference(SceneObject* object, Ref<T>& out, std::string& error);
std::string PathForWrite(const Object* target, const WriteContext& ctx);
} // namespace detail

// References to objects and components inside the same template or scene, by hierarchy path
// ("Canvas/Bar/Fill"); null for none.
template <class T> struct FieldCodec<Ref<T>> {
    static void Read(const json& j, Ref<T>& out, const ReadContext& ctx) {
        if (j.is_null()) {
            out.Reset();
            return;
        }
        if (!j.is_string()) {
            ctx.Error("expected a hierarchy path or null");
            return;
        }
        if (!ctx.CanDefer()) {
            ctx.Error("references to scene objects are not allowed here");
            return;
        }
        Ref<T>* target = &out;
        ctx.Defer(j.get<std::string>(), [target](SceneObject* object, std::string& error) {
            return detail::AssignReference(object, *target, error);
        });
    }
    static json Write(const Ref<T>& v, const WriteContext& ctx) {
        if (!v) return nullptr;
        return detail::PathForWrite(v.Get(), ctx);
    }
};

// Reads a data asset's record from its "fields" object; errors name the source and the field.
template <FieldRecord T>
void ReadRecord(const json& fields, T& out, std::string_view source, std::vector<std::string>& errors) {
    ReadContext ctx;
    ctx.where = std::string(source); // errors read "SettingsData.loadSettings.fadeTime: expected a number"
    ctx.errors = &errors;
    FieldsOf<T>().Read(&out, fields, ctx);
}

} // namespace engine
