#pragma once
/// How field values of the common types are read from scene data and written to dumps.
/// Scene data: numbers, booleans, strings, vectors and colours as arrays, enumerations by name or
/// number, records as objects, lists as arrays, references as {"ref": "Path", "component"?: "T"}.

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace detail {
/// A float as written to dumps: finite numbers as numbers, others as strings.
Json FloatJson(double value);
float ReadFloat(const Json& value, ReadContext& context);
/// A JSON integer as an int; one beyond int's range is a load error, never a wrapped value.
int ReadInt(const Json& integer, ReadContext& context);
std::string DescribeJson(const Json& value);
std::string TypeDisplayName(const std::type_info& type);
Component* ReadComponentRef(const Json& value, ReadContext& context, const std::type_info& wanted,
                            bool (*accepts)(Component*));
SceneObject* ReadObjectRef(const Json& value, ReadContext& context);
Json WriteObjectRef(const SceneObject* object);
/// A reference as a scene file holds it: {"ref": "Path"} (with "component" naming the target's
/// type when `component` is given), or null.
Json SaveObjectRef(const SceneObject* object, const Component* component = nullptr);
}  // namespace detail

template <>
struct Codec<bool> {
    static void Read(bool& out, const Json& v, ReadContext& c) {
        if (!v.is_boolean()) c.Fail("expected true or false, found " + detail::DescribeJson(v));
        out = v.get<bool>();
    }
    static Json Write(bool v) { return v; }
};

template <>
struct Codec<int> {
    static void Read(int& out, const Json& v, ReadContext& c) {
        if (v.is_number_integer()) {
            out = detail::ReadInt(v, c);
            return;
        }
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (d == std::floor(d) && std::abs(d) < 2147483647.0) {
                out = static_cast<int>(d);
                return;
            }
        }
        c.Fail("expected an integer, found " + detail::DescribeJson(v));
    }
    static Json Write(int v) { return v; }
};

template <>
struct Codec<float> {
    static void Read(float& out, const Json& v, ReadContext& c) { out = detail::ReadFloat(v, c); }
    static Json Write(float v) { return detail::FloatJson(v); }
};

template <>
struct Codec<double> {
    static void Read(double& out, const Json& v, ReadContext& c) { out = detail::ReadFloat(v, c); }
    static Json Write(double v) { return detail::FloatJson(v); }
};

template <>
struct Codec<std::string> {
    static void Read(std::string& out, const Json& v, ReadContext& c) {
        if (!v.is_string()) c.Fail("expected a string, found " + detail::DescribeJson(v));
        out = v.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
};

template <>
struct Codec<Vector2> {
    static void Read(Vector2& out, const Json& v, ReadContext& c) {
        if (!v.is_array() || v.size() != 2) c.Fail("expected [x, y]");
        for (int i = 0; i < 2; ++i)
            c.At(fmt::format("[{}]", i), [&] { out[i] = detail::ReadFloat(v[i], c); });
    }
    static Json Write(const Vector2& v) {
        return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y)});
    }
};

template <>
struct Codec<Vector3> {
    static void Read(Vector3& out, const Json& v, ReadContext& c) {
        if (!v.is_array() || v.size() != 3)
            c.Fail("expected [x, y, z], found " + detail::DescribeJson(v));
        for (int i = 0; i < 3; ++i)
            c.At(fmt::format("[{}]", i), [&] { out[i] = detail::ReadFloat(v[i], c); });
    }
    static Json Write(const Vector3& v) {
        return Json::array(
            {detail::FloatJson(v.x), detail::FloatJson(v.y), detail::FloatJson(v.z)});
    }
};

/// Rotations: Euler angles in degrees [x, y, z] in scene data; quaternions [x, y, z, w] in dumps
/// (and accepted in scene data).
template <>
struct Codec<Quaternion> {
    static void Read(Quaternion& out, const Json& v, ReadContext& c) {
        if (v.is_array() && v.size() == 3) {
            Vector3 e;
            Codec<Vector3>::Read(e, v, c);
            out = Euler(e);
            return;
        }
        if (v.is_array() && v.size() == 4) {
            float q[4];
            for (int i = 0; i < 4; ++i)
                c.At(fmt::format("[{}]", i), [&] { q[i] = detail::ReadFloat(v[i], c); });
            // One already of unit length (as dumps and saved scenes write one) is kept to the
            // bit; normalising it again would move its last bits.
            const Quaternion read(q[3], q[0], q[1], q[2]);
            const float lengthSquared = glm::dot(read, read);
            out = std::abs(lengthSquared - 1.0f) <= 4.0f * std::numeric_limits<float>::epsilon()
                      ? read
                      : glm::normalize(read);
            return;
        }
        c.Fail("expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    }
    static constexpr ValueKind kKind = ValueKind::Rotation;
    static Json Write(const Quaternion& q) {
        return Json::array({detail::FloatJson(q.x), detail::FloatJson(q.y), detail::FloatJson(q.z),
                            detail::FloatJson(q.w)});
    }
};

/// Colours: [r, g, b] or [r, g, b, a], each 0..1, or "#RRGGBB[AA]".
template <>
struct Codec<Color> {
    static constexpr ValueKind kKind = ValueKind::Color;
    static void Read(Color& out, const Json& v, ReadContext& c);
    static Json Write(const Color& v) {
        return Json::array({detail::FloatJson(v.r), detail::FloatJson(v.g), detail::FloatJson(v.b),
                            detail::FloatJson(v.a)});
    }
};

/// Enumerations: by registered value name or by number (one of the registered values, when the
/// enumeration is registered with EnumNumbers::Registered; any number of the underlying type when
/// it is registered with EnumNumbers::Any); dumped by name where it has one, else by number.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr ValueKind kKind = ValueKind::Enumeration;
    static void Read(E& out, const Json& v, ReadContext& c) {
        const EnumInfo* info = TypeRegistry::Global().FindEnum(typeid(E));
        if (v.is_number_integer()) {
            const int number = detail::ReadInt(v, c);
            if (info && info->numbers == EnumNumbers::Registered && !info->NameOf(number)) {
                c.Fail(fmt::format("{} is not a {} value (one of: {})", number, info->name,
                                   info->Listing()));
            }
            out = static_cast<E>(number);
            return;
        }
        if (v.is_string() && info) {
            if (auto value = info->ValueOf(v.get<std::string>())) {
                out = static_cast<E>(*value);
                return;
            }
            c.Fail(fmt::format("unknown {} value '{}' (one of: {})", info->name,
                               v.get<std::string>(), info->Listing()));
        }
        c.Fail("expected an enumeration name or number, found " + detail::DescribeJson(v));
    }
    static Json Write(E v) {
        const EnumInfo* info = TypeRegistry::Global().FindEnum(typeid(E));
        if (info) {
            if (auto name = info->NameOf(static_cast<int>(v))) return *name;
        }
        return static_cast<int>(v);
    }
};

namespace detail {
template <class R>
concept DescribedRecord = requires(RecordBuilder<R>& builder) {
    R::Describe(builder);
}
&&!std::is_base_of_v<Component, R>;

template <class R>
const std::vector<FieldInfo>& RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> list;
        RecordBuilder<R> builder(list);
        R::Describe(builder);
        return list;
    }();
    return fields;
}

void ReadRecordFields(void* record, const std::vector<FieldInfo>& fields, const Json& value,
                      ReadContext& context);
Json WriteRecordFields(const void* record, const std::vector<FieldInfo>& fields);
/// As a scene file holds the record (every field but the runtime's own).
Json SaveRecordFields(const void* record, const std::vector<FieldInfo>& fields);
}  // namespace detail

/// Records nested in components: objects of their fields; fields left out keep their defaults.
template <class R>
struct Codec<R, std::enable_if_t<detail::DescribedRecord<R>>> {
    static void Read(R& out, const Json& v, ReadContext& c) {
        detail::ReadRecordFields(&out, detail::RecordFields<R>(), v, c);
    }
    static Json Write(const R& v) {
        return detail::WriteRecordFields(&v, detail::RecordFields<R>());
    }
    static Json Save(const R& v) { return detail::SaveRecordFields(&v, detail::RecordFields<R>()); }
};

/// Records held by pointer (lists of owned records): null or an object.
template <class R>
struct Codec<std::shared_ptr<R>, std::enable_if_t<detail::DescribedRecord<R>>> {
    static void Read(std::shared_ptr<R>& out, const Json& v, ReadContext& c) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        out = std::make_shared<R>();
        Codec<R>::Read(*out, v, c);
    }
    static Json Write(const std::shared_ptr<R>& v) {
        return v ? Codec<R>::Write(*v) : Json(nullptr);
    }
    static Json Save(const std::shared_ptr<R>& v) { return v ? Codec<R>::Save(*v) : Json(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(std::vector<T>& out, const Json& v, ReadContext& c) {
        if (v.is_null()) {
            out.clear();
            return;
        }
        if (!v.is_array()) c.Fail("expected an array, found " + detail::DescribeJson(v));
        std::vector<T> items(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            c.At(fmt::format("[{}]", i), [&] { Codec<T>::Read(items[i], v[i], c); });
        }
        out = std::move(items);
    }
    static Json Write(const std::vector<T>& v) {
        Json array = Json::array();
        for (const auto& item : v)
            array.push_back(Codec<T>::Write(item));
        return array;
    }
    static Json Save(const std::vector<T>& v) {
        Json array = Json::array();
        for (const auto& item : v)
            array.push_back(detail::SaveValue<T>(item));
        return array;
    }
};

template <>
struct Codec<Ref<SceneObject>> {
    static constexpr ValueKind kKind = ValueKind::Reference;
    static void Read(Ref<SceneObject>& out, const Json& v, ReadContext& c) {
        out = detail::ReadObjectRef(v, c);
    }
    static Json Write(const Ref<SceneObject>& v) { return detail::WriteObjectRef(v.Get()); }
    static Json Save(const Ref<SceneObject>& v) { return detail::SaveObjectRef(v.Get()); }
};

/// References to components: the object's first component that is a T, or the one named by
/// "component".
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr ValueKind kKind = ValueKind::Reference;
    static void Read(Ref<T>& out, const Json& v, ReadContext& c) {
        Component* found = detail::ReadComponentRef(v, c, typeid(T), [](Component* candidate) {
            return dynamic_cast<T*>(candidate) != nullptr;
        });
        out = found ? dynamic_cast<T*>(found) : nullptr;
    }
    static Json Write(const Ref<T>& v) {
        T* target = v.Get();
        return detail::WriteObjectRef(target ? &static_cast<Component*>(target)->gameObject()
                                             : nullptr);
    }
    static Json Save(const Ref<T>& v) {
        const Component* target = v.Get();
        return detail::SaveObjectRef(target ? &target->gameObject() : nullptr, target);
    }
};

/// Curves: {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]}.
template <>
struct Codec<Curve> {
    static constexpr ValueKind kKind = ValueKind::Curve;
    static void Read(Curve& out, const Json& v, ReadContext& c);
    static Json Write(const Curve& v);
};

}  // namespace engine
