/*
 * Builds JSON snapshots by reading each object through const accessors: identity, flags and
 * placement first, then its components through their reflected type information. DumpObjects calls
 * DumpObject for the objects in the order that AllObjects gives, so that order is also the order
 * of the array.
 */
#include "engine/scene/StateDump.h"

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

Json DumpObject(const SceneObject& object) {
    Json out = Json::object();
    out["path"] = object.Path();
    out["active"] = object.activeSelf();
    out["activeInHierarchy"] = object.activeInHierarchy();
    out["layer"] = object.layer();
    out["tag"] = object.tag();
    const Transform& t = object.transform();
    out["position"] = Codec<Vector3>::Write(t.position());
    out["rotation"] = Codec<Quaternion>::Write(t.rotation());
    out["localScale"] = Codec<Vector3>::Write(t.localScale());
    Json components = Json::array();
    for (const auto& c : object.components()) {
        if (c.get() == &t) continue;  // the placement is above
        Json entry = Json::object();
        entry["type"] = c->TypeName();
        entry["enabled"] = c->enabled();
        Json fields = Json::object();
        // A component without type information still gets an entry, with an empty "fields" object,
        // so a reader can rely on the key being there.
        if (const TypeInfo* type = c->Type()) {
            for (const auto& field : type->fields)
                fields[field.name] = field.write(static_cast<const Component*>(c.get()));
        }
        entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
    return out;
}

Json DumpObjects(const Runtime& runtime) {
    Json objects = Json::array();
    for (const SceneObject* object : runtime.AllObjects())
        objects.push_back(DumpObject(*object));
    return objects;
}

}  // namespace engine
