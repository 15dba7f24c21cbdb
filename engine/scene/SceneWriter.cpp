/*
 * Turns live objects back into the JSON that the loader reads, leaving out values that equal the
 * defaults. Writing takes two steps: the objects to be written are first marked, then turned into
 * JSON one tree at a time, so a reference can be judged even if its target comes later. References
 * to unmarked objects are written as none or dropped with their listener, and a note tells the
 * caller. Saving goes through a partial file that replaces the old one only when complete.
 */
#include "engine/scene/SceneWriter.h"

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/render/Environment.h"

namespace engine {

namespace {

/// Writes objects and keeps the references in them to what is written.
class Writer {
  public:
    Writer(Runtime& runtime, std::vector<std::string>* notes) : runtime_(runtime), notes_(notes) {}

    /// Marks `object` and everything below it as written (references to them are kept).
    void Include(const SceneObject& object) {
        // Has to run over the full set before the first call of Object; a target not yet marked
        // would be treated as lying outside and its reference lost.
        written_.insert(&object);
        for (const Transform* child : object.transform().children())
            Include(child->gameObject());
    }
    /// References are written from `root`'s name (a template's own form).
    void SetTemplateRoot(const SceneObject& root) { templateRoot_ = &root; }

    // Writes one object and, by recursion, its children. The name is written even when it is
    // ordinary, since the loader demands one; the other keys appear only when they differ from the
    // value tested here.
    Json Object(const SceneObject& object) {
        Json out = Json::object();
        out["name"] = object.name();
        if (object.tag() != "Untagged") out["tag"] = object.tag();
        if (object.layer() != 0) out["layer"] = object.layer();
        if (!object.activeSelf()) out["active"] = false;
        const Transform& t = object.transform();
        if (t.localPosition() != Vector3(0.0f))
            out["position"] = Codec<Vector3>::Write(t.localPosition());
        if (t.localRotation() != kIdentity)
            out["rotation"] = Codec<Quaternion>::Write(t.localRotation());
        if (t.localScale() != Vector3(1.0f)) out["scale"] = Codec<Vector3>::Write(t.localScale());
        Json components = Json::array();
        for (const auto& c : object.components()) {
            // The Transform is in the component list too, but the loader refuses it as a component
            // entry.
            if (c.get() == &t) continue;  // the placement is above
            const TypeInfo* type = c->Type();
            if (!type || !type->create) {
                Note(fmt::format("'{}': its {} is not a type scene data can place; left out",
                                 object.Path(), c->TypeName()));
                continue;
            }
            Json entry = Json::object();
            entry["type"] = type->name;
            if (!c->enabled()) entry["enabled"] = false;
            const Json& defaults = Defaults(*type);
            for (const FieldInfo& field : type->fields) {
                if (field.readOnly) continue;
                std::string where =
                    fmt::format("'{}' {}.{}", object.Path(), type->name, field.name);
                // References are rewritten before the comparison with the default, so one that
                // turns into null is left out when null is also the default.
                Json value = KeepReferences(field.Save(c.get()), where);
                // A field at its default is left out, as a designer's file leaves it.
                if (auto d = defaults.find(field.name); d != defaults.end() && *d == value)
                    continue;
                entry[field.name] = std::move(value);
            }
            components.push_back(std::move(entry));
        }
        if (!components.empty()) out["components"] = std::move(components);
        Json children = Json::array();
        for (const Transform* child : t.children())
            children.push_back(Object(child->gameObject()));
        if (!children.empty()) out["children"] = std::move(children);
        return out;
    }

  private:
    /// A new component's fields, as a scene file would hold them.
    const Json& Defaults(const TypeInfo& type) {
        // Built once per type and then reused: try_emplace reports `added` only on the first
        // request. References to the map's elements stay valid as it grows, so the result can be
        // returned by reference.
        auto [it, added] = defaults_.try_emplace(&type, Json::object());
        if (added) {
            // A field read through its object (a property of the placement) has no default
            // apart from one: it is always written.
            std::unique_ptr<Component> fresh = type.create();
            for (const FieldInfo& field : type.fields) {
                if (field.readOnly) continue;
                try {
                    it->second[field.name] = field.Save(fresh.get());
                } catch (const std::exception&) {
                    // No entry may remain for a field that threw, because Object takes a missing
                    // default to mean that the value must be written.
                    it->second.erase(field.name);
                }
            }
        }
        return it->second;
    }

    /// Rewrites the references in a value to what is written; those to anything else become
    /// null (listeners are dropped) and are noted.
    Json KeepReferences(Json value, const std::string& where) {
        if (value.is_array()) {
            Json kept = Json::array();
            for (auto& item : value) {
                // Must be decided before the item is moved into the recursive call, which leaves
                // it without its keys.
                const bool listener = item.is_object() && item.contains("method");
                Json rewritten = KeepReferences(std::move(item), where);
                // A listener without a target is removed from the array. A plain reference that
                // became null stays, so the elements after it keep their positions.
                if (listener && rewritten.is_object() && rewritten["ref"].is_null()) continue;
                kept.push_back(std::move(rewritten));
            }
            return kept;
        }
        if (!value.is_object()) return value;
        if (value.contains("ref") && value["ref"].is_string()) {
            const std::string path = value["ref"].get<std::string>();
            const SceneObject* target = runtime_.FindObject(path);
            if (!target || !written_.contains(target)) {
                Note(
                    fmt::format("{}: the reference to '{}' points outside what is written; "
                                "written as none",
                                where, path));
                value["ref"] = nullptr;
                // A plain reference becomes null as a whole. A listener is returned as an object
                // with a null "ref", which is how the array branch above recognises it and drops
                // it.
                if (!value.contains("method")) return nullptr;
                return value;
            }
            // A clone's references start at the template root's name, so the path from the runtime
            // is replaced; in a scene it is kept as it is.
            if (templateRoot_) value["ref"] = RelativePath(*target);
            return value;
        }
        for (auto& [key, item] : value.items())
            item = KeepReferences(std::move(item), where);
        return value;
    }

    /// A path from the template root's own name, as references inside a template are written.
    std::string RelativePath(const SceneObject& target) const {
        // Built from the target upwards: "Hand", then "Arm/Hand", then "Player/Arm/Hand". The walk
        // reaches the root because only objects in its tree are marked as written; for the root
        // itself the result is just its name.
        std::string path = target.name();
        for (const SceneObject* o = &target; o != templateRoot_;) {
            o = &o->transform().parent()->gameObject();  // inside the template: it has a parent
            path = o->name() + "/" + path;
        }
        return path;
    }

    void Note(std::string note) {
        if (notes_) notes_->push_back(std::move(note));
    }

    Runtime& runtime_;
    std::vector<std::string>* notes_;
    std::unordered_set<const SceneObject*> written_;
    std::unordered_map<const TypeInfo*, Json> defaults_;
    // Null while a scene is written; references then keep their runtime paths.
    const SceneObject* templateRoot_ = nullptr;
};

}  // namespace

Json SceneWriter::Scene(Runtime& runtime, const std::string& name,
                        std::vector<std::string>* notes) {
    Writer writer(runtime, notes);
    const auto roots = runtime.SceneRootObjects();
    // Two loops, since an object under the first root may refer to one under the last.
    for (const SceneObject* root : roots)
        writer.Include(*root);
    Json objects = Json::array();
    for (const SceneObject* root : roots)
        objects.push_back(writer.Object(*root));
    return Json{{"name", name},
                {"environment", Codec<Environment>::Save(runtime.environment())},
                {"objects", std::move(objects)}};
}

Json SceneWriter::Template(const SceneObject& object, std::vector<std::string>* notes) {
    Writer writer(object.runtime(), notes);
    // Only this object's tree is marked, so a reference from the template into the surrounding
    // scene is written as none and noted.
    writer.Include(object);
    writer.SetTemplateRoot(object);
    return writer.Object(object);
}

void SceneWriter::Save(const Json& file, const std::filesystem::path& path) {
    // Lies beside the target, as "Main.json.partial" for "Main.json", so the rename stays within
    // one directory.
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << file.dump(2) << '\n';
        // Closed before the test, because buffered data may fail to reach the disk only at this
        // point and the stream's state then shows it.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw std::runtime_error(fmt::format("cannot write '{}'", path.string()));
        }
    }
    std::error_code error;
    // Replaces an existing file only now that the new content is complete; a failure up to here
    // leaves the old file as it was.
    std::filesystem::rename(partial, path, error);
    if (error) {
        // The error code is reused only to keep remove from throwing; the failure reported is that
        // the file was not written.
        std::filesystem::remove(partial, error);
        throw std::runtime_error(fmt::format("cannot write '{}'", path.string()));
    }
}

}  // namespace engine
