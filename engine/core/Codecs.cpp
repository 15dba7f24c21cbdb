/*
 * Converts between JSON and the values of component fields: numbers, object and component
 * references, records of named fields, colours and curves. Readers check the JSON's shape first
 * and report a mistake through ReadContext::Fail, which throws; nested values are read inside
 * ReadContext::At, so that the error carries the path of the exact value. In the other direction
 * there are two forms: Write functions describe state for dumps, while Save functions produce JSON
 * that the readers here accept again.
 */
#include "engine/core/Codecs.h"

#include <cxxabi.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/scene/SceneLibrary.h"

namespace engine {

namespace {
/// Thrown by ReadContext::Fail; the loader turns it into a LoadProblem at the value's path.
}

// Never returns. Readers rely on this: after a Fail they go on as if the check had held, and
// ReadFloat and ReadComponentRef end in one without a return value.
void ReadContext::Fail(const std::string& message) const {
    throw LoadError({LoadProblem{"", Path(), 0, 0, message}});
}

namespace detail {

// JSON has no number for NaN or the infinities, so they become the strings that ReadFloat accepts.
Json FloatJson(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Dumps show single-precision values as their shortest decimal.
    float f = static_cast<float>(value);
    // Widening a float directly would expose its binary error: 0.1f would show as
    // 0.10000000149011612. Going through the float's shortest text and parsing that as a double
    // gives 0.1.
    return Json(static_cast<double>(std::stod(fmt::format("{}", f))));
}

float ReadFloat(const Json& value, ReadContext& context) {
    if (value.is_number()) {
        // Written infinities are the strings below; a number past float's range is a mistake.
        double number = value.get<double>();
        // Compared as a double, before the cast: 1e39 is reported here and never reaches the float
        // conversion, which cannot represent it.
        if (std::abs(number) > FLT_MAX)
            context.Fail(fmt::format("{} is beyond the range of a float", value.dump()));
        return static_cast<float>(number);
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s == "Infinity") return INFINITY;
        if (s == "-Infinity") return -INFINITY;
        if (s == "NaN") return NAN;
    }
    context.Fail("expected a number, found " + DescribeJson(value));
}

std::string RangeMessage(float value, Range range) {
    return fmt::format("expected a finite number from {} to {}, found {}", range.min, range.max,
                       FloatJson(value).dump());
}

// Both bounds are allowed values. The finite test is needed on its own because NaN compares false
// with either bound and would otherwise pass.
void CheckRange(float value, Range range, ReadContext& context) {
    if (!std::isfinite(value) || value < range.min || value > range.max)
        context.Fail(RangeMessage(value, range));
}

// Expects a JSON integer, since the type is not checked here. Unsigned values are compared as
// 64-bit unsigned first: 18446744073709551615 read as signed would become -1 and slip through the
// range test.
int ReadInt(const Json& integer, ReadContext& context) {
    bool inRange =
        integer.is_number_unsigned()
            ? integer.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
            : integer.get<std::int64_t>() >= INT32_MIN && integer.get<std::int64_t>() <= INT32_MAX;
    if (!inRange)
        context.Fail(fmt::format("{} is outside the range of an integer field ({}..{})",
                                 integer.dump(), INT32_MIN, INT32_MAX));
    return static_cast<int>(integer.get<std::int64_t>());
}

std::string DescribeJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::string:
            return "the string \"" + value.get<std::string>() + "\"";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return value.dump();
    }
}

std::string TypeDisplayName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer that the caller owns, hence std::free as the
    // deleter. The result is copied into the returned string before the buffer goes; if demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : type.name();
}

SceneObject* ReadObjectRef(const Json& value, ReadContext& context) {
    if (value.is_null()) return nullptr;
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
        context.Fail("expected a reference {\"ref\": \"Path/To/Object\"} or null, found " +
                     DescribeJson(value));
    }
    std::string path = value["ref"].get<std::string>();
    SceneObject* object = context.ResolveObject(path);
    // Failing inside At makes the error point at the "ref" value and not at the whole reference.
    if (!object)
        context.At("ref", [&]() -> void { context.Fail("no object at path '" + path + "'"); });
    return object;
}

// Finds the component a reference means; null gives nullptr. `accepts` decides whether a component
// fits the wanted type, while `wanted` only supplies the name for messages. With a "component" key
// the named type must be registered, present on the object and accepted, checked in that order so
// that each mistake gets its own message.
Component* ReadComponentRef(const Json& value, ReadContext& context, const std::type_info& wanted,
                            bool (*accepts)(Component*)) {
    SceneObject* object = ReadObjectRef(value, context);
    if (!object) return nullptr;
    const TypeInfo* wantedInfo = TypeRegistry::Global().Find(wanted);
    // An unregistered base (Renderer, Collider) reads by its own name, as a designer knows it.
    std::string wantedName = wantedInfo ? wantedInfo->name : TypeDisplayName(wanted);
    if (wantedName.starts_with("engine::")) wantedName.erase(0, 8);
    if (value.contains("component")) {
        return context.At("component", [&]() -> Component* {
            if (!value["component"].is_string()) context.Fail("expected a component type name");
            std::string typeName = value["component"].get<std::string>();
            if (!TypeRegistry::Global().Find(typeName))
                context.Fail("unknown type '" + typeName + "'");
            Component* c = object->GetComponent(typeName);
            if (!c) {
                context.Fail(fmt::format("object '{}' has no {}", object->Path(), typeName));
            }
            if (!accepts(c)) context.Fail(fmt::format("{} is not a {}", typeName, wantedName));
            return c;
        });
    }
    // Without a "component" key the first fitting component in the object's order wins, so on an
    // object with a box and a sphere collider the later one is reached only by naming its type.
    for (const auto& c : object->components()) {
        if (accepts(c.get())) return c.get();
    }
    context.Fail(fmt::format("object '{}' has no {}", object->Path(), wantedName));
}

// A bare path for reading by eye; ReadObjectRef refuses a plain string, so saved scenes need
// SaveObjectRef.
Json WriteObjectRef(const SceneObject* object) {
    return object ? Json(object->Path()) : Json(nullptr);
}

Json SaveObjectRef(const SceneObject* object, const Component* component) {
    if (!object) return nullptr;
    Json ref{{"ref", object->Path()}};
    if (component) ref["component"] = component->TypeName();
    return ref;
}

// Fields absent from the JSON keep the value the record already has. Fields are written one at a
// time, so a failure partway leaves the earlier ones changed.
void ReadRecordFields(void* record, const std::vector<FieldInfo>& fields, const Json& value,
                      ReadContext& context) {
    if (!value.is_object())
        context.Fail("expected an object of fields, found " + DescribeJson(value));
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* field = nullptr;
        for (const auto& f : fields) {
            if (f.name == it.key()) field = &f;
        }
        // The unknown-field test sits inside At so that the error path includes the offending key.
        context.At(it.key(), [&] {
            if (!field) context.Fail("unknown field '" + it.key() + "'");
            field->read(record, it.value(), context);
        });
    }
}

Json WriteRecordFields(const void* record, const std::vector<FieldInfo>& fields) {
    Json out = Json::object();
    for (const auto& f : fields)
        out[f.name] = f.write(record);
    return out;
}

// Unlike WriteRecordFields, leaves out read-only fields and uses each field's Save form.
Json SaveRecordFields(const void* record, const std::vector<FieldInfo>& fields) {
    Json out = Json::object();
    for (const auto& f : fields) {
        if (!f.readOnly) out[f.name] = f.Save(record);
    }
    return out;
}

}  // namespace detail

void Codec<Color>::Read(Color& out, const Json& v, ReadContext& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Checking every digit up front matters because std::stoi would quietly stop at a bad
        // second digit, reading "1G" as 1.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) c.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
        auto channel = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        // "#FF8000" gives 255/255 = 1, 128/255 ≈ 0.502 and 0, with alpha 1 because no fourth pair
        // is present.
        out = Color(channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f);
        return;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        c.Fail("expected a colour [r, g, b] or [r, g, b, a], found " + detail::DescribeJson(v));
    }
    // Alpha starts at 1 for three-element arrays. Channels are not clamped, so values above 1
    // pass. `out` is assigned only once all channels have been read.
    Color color(0.0f, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        c.At(fmt::format("[{}]", i),
             [&] { color[static_cast<int>(i)] = detail::ReadFloat(v[i], c); });
    }
    out = color;
}

void Codec<Curve>::Read(Curve& out, const Json& v, ReadContext& c) {
    if (v.is_null()) {
        out = Curve{};
        return;
    }
    if (!v.is_object() || !v.contains("keys") || !v["keys"].is_array()) {
        c.Fail(
            "expected a curve {\"keys\": [{\"time\", \"value\", \"inTangent\", \"outTangent\"}]}");
    }
    std::vector<Keyframe> keys;
    c.At("keys", [&] {
        const Json& list = v["keys"];
        for (size_t i = 0; i < list.size(); ++i) {
            c.At(fmt::format("[{}]", i), [&] {
                const Json& key = list[i];
                if (!key.is_object()) c.Fail("expected a key object");
                Keyframe k;
                // Tangents are stated: leaving them out would silently make a smoothstep.
                for (const char* name : {"time", "value", "inTangent", "outTangent"}) {
                    if (!key.contains(name)) c.Fail(fmt::format("a key needs \"{}\"", name));
                }
                // With the presence check above, this leaves a key exactly four fields: none may
                // be missing and any other name fails.
                for (auto it = key.begin(); it != key.end(); ++it) {
                    c.At(it.key(), [&] {
                        float value = detail::ReadFloat(it.value(), c);
                        if (it.key() == "time")
                            k.time = value;
                        else if (it.key() == "value")
                            k.value = value;
                        else if (it.key() == "inTangent")
                            k.inTangent = value;
                        else if (it.key() == "outTangent")
                            k.outTangent = value;
                        else
                            c.Fail("unknown key field '" + it.key() + "'");
                    });
                }
                keys.push_back(k);
            });
        }
    });
    out = Curve(std::move(keys));
}

// Emits the same four fields per key that Read demands; an infinite tangent goes out as a string.
Json Codec<Curve>::Write(const Curve& v) {
    Json keys = Json::array();
    for (const auto& k : v.keys) {
        keys.push_back({{"time", detail::FloatJson(k.time)},
                        {"value", detail::FloatJson(k.value)},
                        {"inTangent", detail::FloatJson(k.inTangent)},
                        {"outTangent", detail::FloatJson(k.outTangent)}});
    }
    return Json{{"keys", keys}};
}

}  // namespace engine
