#pragma once
/// Reflection: each component type registers its name, the fields that scene files and dumps
/// see, and the operations that scene data may call by name. One registration per type, in the
/// type's own `static void Describe(TypeBuilder<T>&)`, last in its source file.

#include <any>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"

namespace engine {

using Json = nlohmann::ordered_json;

class ReadContext;
class Routine;
struct SceneFile;

/// What a field's value is, where its JSON alone does not say (tools pick their controls by it).
enum class ValueKind { Plain, Enumeration, Color, Rotation, Reference, Curve, Event };

/// The values a float field takes: finite, from `min` to `max`. Anything else (NaN, an infinity,
/// a value the component cannot use) is a load error naming the field. Every float field of the
/// runtime's own components states its range (the README's table lists them).
struct Range {
    float min;
    float max;
};

namespace detail {
/// Fails `context` unless `value` is finite and within `range`.
void CheckRange(float value, Range range, ReadContext& context);
/// What CheckRange says of a value outside its range.
std::string RangeMessage(float value, Range range);
}  // namespace detail

/// One field: how to read it from scene data and write it to a dump.
struct FieldInfo {
    std::string name;
    std::function<void(void* owner, const Json& value, ReadContext& context)> read;
    std::function<Json(const void* owner)> write;
    /// State the runtime keeps and dumps show, which scene data cannot set.
    bool readOnly = false;
    /// The value as a scene file holds it, which `read` takes back (a reference as {"ref": ...}
    /// where a dump has its path).
    std::function<Json(const void* owner)> save;
    ValueKind kind = ValueKind::Plain;
    /// The field's C++ type (an enumeration's registered names are found by it).
    std::type_index valueType = typeid(void);

    /// The value in its scene form (what dumps show where a field has none).
    Json Save(const void* owner) const { return save ? save(owner) : write(owner); }
};

/// One operation callable by name, with no parameter or one.
struct OperationInfo {
    std::string name;
    /// The parameter's type, or nullopt for an operation without one.
    std::optional<std::type_index> parameter;
    std::string parameterName;  // for messages
    /// What the parameter's value is, and a default-made one in its scene form (none when it
    /// cannot be made): tools choose the argument's control by them.
    ValueKind parameterKind = ValueKind::Plain;
    std::function<Json()> defaultArgument;
    /// Reads a constant argument from scene data (listeners with "arg", scripted calls).
    std::function<std::shared_ptr<void>(const Json& value, ReadContext& context)> readArgument;
    /// Calls it; `argument` points at a value of the parameter's type (nullptr when none). An
    /// operation that returns a routine is started on the component.
    std::function<void(Component& self, const void* argument)> invoke;
    bool returnsRoutine = false;
};

/// The registered description of a component type.
class TypeInfo {
  public:
    std::string name;
    std::type_index type = typeid(void);
    /// Makes a default-constructed instance (nullptr for an abstract type).
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    /// How the per-frame, after-per-frame and physics-step passes call components of exactly
    /// this type, by Pass: through the type (see detail::RunPassOf), or nullptr for through the
    /// base (a handler the registration cannot name). Unused for the handlers in
    /// `defaultHandlers`, the HandlerBits of those the type leaves empty: its components join no
    /// pass for them.
    std::array<PassRunner, kPassCount> passRunners{};
    uint32_t defaultHandlers = 0;
    /// What a scene check (`tarvex check`, and `tarvex run` before its first frame) finds wrong
    /// with a scene that holds a component of this type beyond what its fields read: one message
    /// a problem. It sees the component and every object of the scene as built, before any
    /// handler has run. None for most types.
    std::function<std::vector<std::string>(const Component& self,
                                           const std::vector<SceneObject*>& sceneObjects)>
        sceneCheck;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
};

/// Which numbers scene data may give an enumeration.
enum class EnumNumbers {
    /// Only the registered values: the code that reads the field handles no other (a text
    /// anchor, a fill method), so any other number is a load error.
    Registered,
    /// Any number of the underlying type: the code says what an unlisted value does (a game
    /// code that "does nothing" for values other than the listed ones).
    Any,
};

/// The description of an enumeration: its registered name and its values by name.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    EnumNumbers numbers = EnumNumbers::Registered;
    std::optional<int> ValueOf(std::string_view valueName) const;
    /// The name of a value, or nullopt for a value without one.
    std::optional<std::string> NameOf(int value) const;
    /// The values as a scene writes them: "Name (number), ...".
    std::string Listing() const;
};

/// Every registered component and enumeration type of the process.
class TypeRegistry {
  public:
    static TypeRegistry& Global();

    /// Registers T by calling T::Describe; registering twice is harmless.
    template <class T>
    const TypeInfo& Register();
    template <class E>
    void RegisterEnum(std::string name, std::vector<std::pair<std::string, int>> values,
                      EnumNumbers numbers = EnumNumbers::Registered);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

/// How a value type is read from scene data and written to dumps. Specialised for each field
/// type the runtime supports; a field of any other type does not compile.
template <class T, class Enable = void>
struct Codec;

namespace detail {
/// A value as a scene file holds it: the codec's Save where it has one, else what dumps show.
template <class V>
Json SaveValue(const V& value) {
    if constexpr (requires { Codec<V>::Save(value); }) {
        return Codec<V>::Save(value);
    } else {
        return Codec<V>::Write(value);
    }
}
template <class V>
constexpr ValueKind KindOf() {
    if constexpr (requires { Codec<V>::kKind; }) {
        return Codec<V>::kKind;
    } else {
        return ValueKind::Plain;
    }
}
}  // namespace detail

/// Where a value being read sits, and how references and templates in it are resolved. Reading
/// fails with a load error that names the file and the JSON path.
class ReadContext {
  public:
    virtual ~ReadContext() = default;

    /// Fails reading the current value.
    [[noreturn]] void Fail(const std::string& message) const;
    /// The JSON path of the current value, e.g. "objects[0].components[1].fields.Radius".
    std::string Path() const;

    /// Runs `read` with `key` (an object key or an "[index]") appended to the path.
    template <class F>
    decltype(auto) At(const std::string& key, F&& read) {
        path_.push_back(key);
        struct Pop {
            std::vector<std::string>& p;
            ~Pop() { p.pop_back(); }
        } pop{path_};
        return read();
    }

    /// The object at a reference path ("Root/Child"), or nullptr when there is none.
    virtual SceneObject* ResolveObject(std::string_view path) = 0;
    /// The named template file; fails when there is none.
    virtual std::shared_ptr<const SceneFile> FindTemplate(std::string_view name) = 0;
    /// The directory that asset paths in scene data are relative to (the scenes directory).
    virtual std::filesystem::path AssetDirectory() const = 0;
    /// Whether the library holds a scene of this name (engine::SceneName reads check it).
    virtual bool HasScene(std::string_view name) = 0;

  protected:
    std::vector<std::string> path_;
};

/// Reads values on their own, outside any scene (a tool's look at a curve): references,
/// templates and scenes name nothing, asset paths are relative to the working directory.
class DetachedReadContext final : public ReadContext {
  public:
    SceneObject* ResolveObject(std::string_view) override { return nullptr; }
    std::shared_ptr<const SceneFile> FindTemplate(std::string_view) override { return nullptr; }
    std::filesystem::path AssetDirectory() const override { return {}; }
    bool HasScene(std::string_view) override { return false; }
};

/// Fields of a plain record nested in a component (a struct with
/// `static void Describe(RecordBuilder<R>&)`).
template <class R>
class RecordBuilder {
  public:
    explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

    template <class C, class M>
    RecordBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, R>, "the field must belong to the described type");
        fields_.push_back(FieldInfo{
            std::move(name),
            [member](void* owner, const Json& value, ReadContext& context) {
                Codec<M>::Read(Self(owner)->*member, value, context);
            },
            [member](const void* owner) { return Codec<M>::Write(Self(owner)->*member); }, false,
            [member](const void* owner) { return detail::SaveValue<M>(Self(owner)->*member); },
            detail::KindOf<M>(), typeid(M)});
        return *this;
    }

    /// A float field that takes only the values in `range`.
    template <class C, class M>
    RecordBuilder& Field(std::string name, M C::*member, Range range) {
        static_assert(std::is_base_of_v<C, R>, "the field must belong to the described type");
        static_assert(std::is_same_v<M, float>, "a range is for float fields");
        fields_.push_back(FieldInfo{
            std::move(name),
            [member, range](void* owner, const Json& value, ReadContext& context) {
                M v{};
                Codec<M>::Read(v, value, context);
                detail::CheckRange(v, range, context);
                Self(owner)->*member = v;
            },
            [member](const void* owner) { return Codec<M>::Write(Self(owner)->*member); }, false,
            [member](const void* owner) { return detail::SaveValue<M>(Self(owner)->*member); },
            detail::KindOf<M>(), typeid(M)});
        return *this;
    }

    /// A float property that takes only the values in `range` (then its setter's own checks).
    template <class V>
    RecordBuilder& Property(std::string name, std::function<V(const R&)> get,
                            std::function<void(R&, V)> set, Range range) {
        static_assert(std::is_same_v<V, float>, "a range is for float properties");
        return Property<V>(std::move(name), std::move(get),
                           [set = std::move(set), range](R& owner, V v) {
                               if (!std::isfinite(v) || v < range.min || v > range.max)
                                   throw std::invalid_argument(detail::RangeMessage(v, range));
                               set(owner, v);
                           });
    }

    /// A value reached through a getter and a setter (a property). A setter that refuses a value
    /// with std::invalid_argument makes reading it fail with the setter's message.
    template <class V>
    RecordBuilder& Property(std::string name, std::function<V(const R&)> get,
                            std::function<void(R&, V)> set) {
        fields_.push_back(FieldInfo{
            std::move(name),
            [set](void* owner, const Json& value, ReadContext& context) {
                V v{};
                Codec<V>::Read(v, value, context);
                try {
                    set(*Self(owner), std::move(v));
                } catch (const std::invalid_argument& refused) {
                    context.Fail(refused.what());
                }
            },
            [get](const void* owner) { return Codec<V>::Write(get(*Self(owner))); }, false,
            [get](const void* owner) { return detail::SaveValue<V>(get(*Self(owner))); },
            detail::KindOf<V>(), typeid(V)});
        return *this;
    }

    /// State that dumps show and scene data cannot set (reading it fails, naming the field).
    template <class V>
    RecordBuilder& ReadOnly(std::string name, std::function<V(const R&)> get) {
        std::string field = name;
        fields_.push_back(
            FieldInfo{std::move(name),
                      [field](void*, const Json&, ReadContext& context) {
                          context.Fail("'" + field + "' is kept by the runtime and cannot be set");
                      },
                      [get](const void* owner) { return Codec<V>::Write(get(*Self(owner))); }, true,
                      [get](const void* owner) { return Codec<V>::Write(get(*Self(owner))); },
                      detail::KindOf<V>(), typeid(V)});
        return *this;
    }

    /// A working field: state the component keeps as it runs (a cue counter, a pause flag).
    /// Dumps show it; neither scene data nor a scripted `set` step may set it (reading it fails,
    /// naming the field), so that no outside value can break the component's own bookkeeping.
    template <class C, class M>
    RecordBuilder& Working(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, R>, "the field must belong to the described type");
        std::string field = name;
        fields_.push_back(FieldInfo{
            std::move(name),
            [field](void*, const Json&, ReadContext& context) {
                context.Fail("'" + field +
                             "' is a working field, kept by the component as it runs: scene data "
                             "and scripted input cannot set it");
            },
            [member](const void* owner) { return Codec<M>::Write(Self(owner)->*member); }, true,
            [member](const void* owner) { return Codec<M>::Write(Self(owner)->*member); },
            detail::KindOf<M>(), typeid(M)});
        return *this;
    }

    /// The described object behind a field's owner pointer: components are passed as
    /// Component*, records as themselves.
    static R* Self(const void* owner) {
        void* p = const_cast<void*>(owner);
        if constexpr (std::is_base_of_v<Component, R>) {
            return static_cast<R*>(static_cast<Component*>(p));
        } else {
            return static_cast<R*>(p);
        }
    }

  private:
    std::vector<FieldInfo>& fields_;
};

namespace detail {
template <class P>
using Bare = std::remove_cvref_t<P>;

template <class T>
concept HasCodec = requires(T& value, const Json& json, ReadContext& context) {
    Codec<T>::Read(value, json, context);
};

template <class P>
std::shared_ptr<void> ReadArgument(const Json& value, ReadContext& context) {
    auto argument = std::make_shared<Bare<P>>();
    Codec<Bare<P>>::Read(*argument, value, context);
    return argument;
}
}  // namespace detail

/// Builds a component type's registration.
template <class T>
class TypeBuilder : public RecordBuilder<T> {
  public:
    explicit TypeBuilder(TypeInfo& info) : RecordBuilder<T>(info.fields), info_(info) {}

    /// The registered name: the one spelling used by scene files, dumps, events and delayed calls.
    TypeBuilder& Name(std::string name) {
        info_.name = std::move(name);
        return *this;
    }

    /// A check of the scene the component is placed in (see TypeInfo::sceneCheck): `check` is
    /// called as check(const T&, const std::vector<SceneObject*>&) and returns the problems.
    template <class F>
    TypeBuilder& SceneCheck(F check) {
        info_.sceneCheck = [check](const Component& self,
                                   const std::vector<SceneObject*>& sceneObjects) {
            return check(static_cast<const T&>(self), sceneObjects);
        };
        return *this;
    }

    /// An operation callable by name: no parameter, or one whose value comes from scene data or
    /// from the event that calls it. An operation returning a Routine starts it.
    template <class C, class R, class... A>
    TypeBuilder& Operation(std::string name, R (C::*method)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the described type");
        OperationInfo op;
        op.name = std::move(name);
        op.returnsRoutine = std::is_same_v<R, Routine>;
        if constexpr (sizeof...(A) == 0) {
            op.invoke = [method](Component& self, const void*) {
                Call(static_cast<T&>(self), method);
            };
        } else {
            using P = std::tuple_element_t<0, std::tuple<A...>>;
            using B = detail::Bare<P>;
            op.parameter = std::type_index(typeid(B));
            op.parameterName = typeid(B).name();
            op.parameterKind = detail::KindOf<B>();
            if constexpr (detail::HasCodec<B>) {
                op.readArgument = &detail::ReadArgument<B>;
                if constexpr (std::is_default_constructible_v<B>)
                    op.defaultArgument = [] { return detail::SaveValue<B>(B{}); };
            }
            op.invoke = [method](Component& self, const void* argument) {
                B& value = *static_cast<B*>(const_cast<void*>(argument));
                Call(static_cast<T&>(self), method, value);
            };
        }
        info_.operations.push_back(std::move(op));
        return *this;
    }

  private:
    template <class C, class R, class... A, class... V>
    static void Call(T& self, R (C::*method)(A...), V&... values) {
        if constexpr (std::is_same_v<R, Routine>) {
            self.StartRoutine((self.*method)(values...));
        } else {
            (self.*method)(values...);
        }
    }

    TypeInfo& info_;
};

// ---- registry templates ----

template <class T>
const TypeInfo& TypeRegistry::Register() {
    static_assert(std::is_base_of_v<Component, T>, "only components register as types");
    if (auto found = byType_.find(typeid(T)); found != byType_.end()) return *found->second;
    auto info = std::make_unique<TypeInfo>();
    info->type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    [&]<size_t... P>(std::index_sequence<P...>) {
        ((info->passRunners[P] = detail::RunnerOf<T, static_cast<Pass>(P)>()), ...);
        ((info->defaultHandlers |= detail::KeepsDefaultHandler<T, static_cast<Pass>(P)>()
                                       ? PassBit(static_cast<Pass>(P))
                                       : 0u),
         ...);
    }
    (std::make_index_sequence<kPassCount>{});
    TypeBuilder<T> builder(*info);
    T::Describe(builder);
    if (info->name.empty()) info->name = typeid(T).name();
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    return *raw;
}

template <class E>
void TypeRegistry::RegisterEnum(std::string name, std::vector<std::pair<std::string, int>> values,
                                EnumNumbers numbers) {
    static_assert(std::is_enum_v<E>);
    enums_[typeid(E)] = EnumInfo{std::move(name), std::move(values), numbers};
}

}  // namespace engine
