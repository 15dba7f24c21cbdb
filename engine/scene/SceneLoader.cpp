/*
 * Turns parsed scene and template JSON into objects of a Runtime in two passes. The first makes
 * objects, their settings and their components, and queues the component definitions; the second
 * reads the queued fields, so a reference can name an object defined later in the file. Failures
 * gather in a list as building goes on, and the closing step throws them together after removing
 * what was made. The current file, JSON path and template scope are shared state that nested
 * templates swap and restore; queued entries copy them. Checking a file runs the same build in a
 * scratch runtime.
 */
#include "engine/scene/SceneLoader.h"

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Limits.h"
#include "engine/core/Runtime.h"
#include "engine/render/Environment.h"

namespace engine {

namespace {

const char* const kObjectKeys[] = {"name",     "tag",   "layer",    "active",     "position",
                                   "rotation", "scale", "children", "components", "template"};

/// Where references in a value resolve: inside a template clone first, then the scene.
struct Scope {
    // Null until the template's root object exists, and for objects written directly in a scene;
    // ResolveObject then skips the clone and starts with the scene's roots.
    SceneObject* root = nullptr;
    std::string rootName;  // the name paths start with inside the clone
};

// A component made in the first pass whose fields are still to be read. Path, file name and scope
// are copies, because the builder's own values have moved on by the time ReadAllFields runs.
struct PendingFields {
    Component* component;
    const Json* definition;
    std::vector<std::string> path;
    std::string fileName;
    Scope scope;
};

}  // namespace

/// Builds one file's objects, collecting every problem rather than stopping at the first.
class SceneBuilder final : public ReadContext {
  public:
    SceneBuilder(Runtime& runtime, std::vector<SceneObject*>& created)
        : runtime_(runtime), created_(created) {}

    std::vector<SceneObject*> BuildScene(const SceneFile& file) {
        fileName_ = file.fileName;
        const Json& root = file.root;
        // Problem only records, so Finish is called here to throw; the code below can count on the
        // root being an object.
        if (!root.is_object()) {
            Problem("", "a scene file holds an object with \"name\" and \"objects\"");
            Finish();
        }
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (it.key() != "name" && it.key() != "objects" && it.key() != "environment")
                Problem(it.key(), "unknown scene key '" + it.key() + "'");
        }
        if (root.contains("name") && !root["name"].is_string())
            Problem("name", "expected a string");
        std::vector<SceneObject*> roots;
        if (root.contains("objects")) {
            const Json& objects = root["objects"];
            if (!objects.is_array()) {
                Problem("objects", "expected an array of objects");
            } else {
                At("objects", [&] {
                    for (size_t i = 0; i < objects.size(); ++i) {
                        At(fmt::format("[{}]", i), [&] {
                            if (SceneObject* o = BuildObject(objects[i], nullptr))
                                roots.push_back(o);
                        });
                    }
                });
            }
        }
        // Read into a local even when no destination was set, so a faulty environment section is
        // reported either way.
        if (root.contains("environment")) {
            Environment read;
            Collect([&] {
                At("environment",
                   [&] { Codec<Environment>::Read(read, root["environment"], *this); });
            });
            if (environment_) *environment_ = read;
        }
        // ResolveObject searches sceneRoots_, so it must be filled before the first field is read;
        // otherwise a path to one of the new objects would not be found there.
        sceneRoots_ = roots;
        ReadAllFields();
        // Comes after the scene's own fields and before Finish: the clones resolve against
        // sceneRoots_, and what they get wrong has to be recorded before the list is thrown. A
        // scene that already has problems skips it.
        if (checkTemplates_ && problems_.empty()) CheckTemplatesIn(file);
        Finish();
        return roots;
    }

    /// A check also builds, against this scene's objects, every template the scene names (in
    /// its objects or its fields, and the templates those name), so that references from a
    /// template into the scene it is cloned into are checked where they must hold.
    void SetCheckTemplates(bool check) { checkTemplates_ = check; }

    SceneObject& BuildTemplate(const SceneFile& file) {
        fileName_ = file.fileName;
        SceneObject* root = BuildTemplateTree(file, nullptr);
        ReadAllFields();
        // Keeps the rule that a null root means at least one problem, so Finish throws and the
        // dereference below is reached only with an object.
        if (!root && problems_.empty()) Problem("", "the template defines no object");
        Finish();
        return *root;
    }

    // ReadContext
    SceneObject* ResolveObject(std::string_view path) override {
        // "Player/Arm/Hand" splits into first "Player" and rest "Arm/Hand". Without a slash, first
        // is the whole path and rest is empty, which makes descend return the root itself.
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        auto descend = [&](SceneObject* root) -> SceneObject* {
            if (rest.empty()) return root;
            Transform* t = root->transform().Find(rest);
            return t ? &t->gameObject() : nullptr;
        };
        // Inside a template the clone wins over a scene root of the same name. If the rest of the
        // path is not found below the clone, the search goes on in the scene.
        if (scope_.root && first == scope_.rootName) {
            if (SceneObject* found = descend(scope_.root)) return found;
        }
        // Roots may share a name, so a root that lacks the rest of the path does not end the
        // search; the next one with that name is tried.
        for (SceneObject* root : sceneRoots_) {
            if (root->name() == first) {
                if (SceneObject* found = descend(root)) return found;
            }
        }
        // Objects already in the runtime: kept ones while a scene loads, the scene for clones.
        if (SceneObject* found = runtime_.FindObject(path); found && !IsOldScene(found))
            return found;
        return nullptr;
    }

    std::filesystem::path AssetDirectory() const override { return runtime_.scenes().directory(); }

    // The library's LoadError speaks of places inside the template file. Its problems are folded
    // into one message for Fail, so the failure is recorded at the value that names the template.
    std::shared_ptr<const SceneFile> FindTemplate(std::string_view name) override {
        try {
            return runtime_.scenes().Template(name);
        } catch (const LoadError& error) {
            // A broken template is reported where it is used, with its own problems.
            std::string reasons;
            for (const auto& p : error.problems())
                reasons += "\n    " + p.ToString();
            Fail(fmt::format("template '{}' cannot be loaded:{}", name, reasons));
        }
    }

    bool HasScene(std::string_view name) override { return runtime_.scenes().HasScene(name); }

    void SetBuildingScene(bool scene) { buildingScene_ = scene; }
    void SetEnvironment(Environment* environment) { environment_ = environment; }

    /// The scene checks of the components built (once the whole scene has been built).
    std::vector<LoadProblem> SceneCheckProblems() {
        std::vector<LoadProblem> found;
        for (const PendingFields& entry : checks_) {
            // Entries reach checks_ only when their type has a sceneCheck, so the call needs no
            // null test. It gets the whole created list, which is complete only after BuildScene
            // has returned.
            const std::vector<std::string> messages =
                entry.component->type_->sceneCheck(*entry.component, created_);
            // Path() renders path_, so the component's saved path is put in place while its
            // messages become problems.
            path_ = entry.path;
            for (const std::string& message : messages)
                found.push_back(LoadProblem{entry.fileName, Path(), 0, 0, message});
            path_.clear();
        }
        return found;
    }

  private:
    // The root's keepOnLoad_ decides for its whole tree. New objects of the scene being built can
    // fail this test too, but ResolveObject has already looked for them through sceneRoots_.
    bool IsOldScene(SceneObject* object) const {
        // While a scene loads, only objects kept across loads stay reachable.
        return buildingScene_ && !object->transform().root().gameObject().keepOnLoad_;
    }

    // Records without throwing, so the caller carries on. The key is appended to the current path,
    // as "tag" under "a" gives "a.tag"; an empty key reports the current value itself.
    void Problem(const std::string& key, const std::string& message) {
        std::string path = Path();
        if (!key.empty()) path += (path.empty() ? "" : ".") + key;
        problems_.push_back(LoadProblem{fileName_, path, 0, 0, message});
    }

    /// Runs `step`, turning a failure into a problem at the value it was reading.
    template <class F>
    void Collect(F&& step) {
        try {
            step();
        } catch (const LoadError& error) {
            for (auto problem : error.problems()) {
                // A problem that already names a file keeps it; one without a file belongs to the
                // file being read now.
                if (problem.file.empty()) problem.file = fileName_;
                problems_.push_back(std::move(problem));
            }
        }
    }

    // Builds a template's tree under `parent` with its own file name, path and scope, then
    // restores the caller's. BuildObject collects its reading failures itself, so they do not skip
    // the restoring lines at the end.
    SceneObject* BuildTemplateTree(const SceneFile& file, Transform* parent) {
        Scope outer = scope_;
        std::string outerFile = fileName_;
        fileName_ = file.fileName;
        auto savedPath = path_;
        // Problems inside a template are located from the top of its own file, not from the place
        // in the scene that uses it.
        path_.clear();
        scope_ = Scope{nullptr, file.name};
        // References inside the template start with the name its definition gives; the file's name
        // serves only when that is missing or not a string.
        if (file.root.is_object() && file.root.contains("name") && file.root["name"].is_string()) {
            scope_.rootName = file.root["name"].get<std::string>();
        }
        SceneObject* root = nullptr;
        // The outermost template counts as 1, so 16 levels are built and the 17th is reported. The
        // count goes down again below on both branches.
        if (++templateDepth_ > 16) {
            Problem("", "templates nest too deeply (does a template contain itself?)");
        } else {
            // The flag makes BuildObject build this definition as an ordinary object and register
            // it as the root of the current scope.
            root = BuildObject(file.root, parent, true);
        }
        --templateDepth_;
        path_ = savedPath;
        fileName_ = outerFile;
        scope_ = outer;
        return root;
    }

    /// Whether one more object may be made under `parent`; past a limit, building stops with
    /// one problem (every object after it would repeat it).
    bool MayMakeObject(Transform* parent) {
        if (stopped_) return false;
        // Counts the new object itself: with no parent it is generation 1, and under a child of a
        // root it is generation 3.
        int generations = 1;
        for (Transform* p = parent; p; p = p->parent())
            ++generations;
        if (generations > limits::kMaxObjectDepth) {
            Problem("", fmt::format("objects nest deeper than {} generations (does a template "
                                    "instance itself through others?)",
                                    limits::kMaxObjectDepth));
            // From here on the first test returns false at once, so the remaining definitions are
            // passed over without repeating the problem.
            stopped_ = true;
        } else if (objectsMade_ >= limits::kMaxObjectsPerLoad) {
            Problem("", fmt::format("the file makes more than {} objects, templates included "
                                    "(do templates instance each other many times?)",
                                    limits::kMaxObjectsPerLoad));
            // The count is tested before the object is made, so exactly kMaxObjectsPerLoad objects
            // can be built and the next one trips the limit.
            stopped_ = true;
        }
        return !stopped_;
    }

    // Makes one object and, by recursion, its children. Returns null when the definition yields no
    // object; the reason is then already in problems_. Lesser mistakes are recorded and building
    // continues, so one run reports as many as it can.
    SceneObject* BuildObject(const Json& def, Transform* parent, bool templateRoot = false) {
        if (!MayMakeObject(parent)) return nullptr;
        if (!def.is_object()) {
            Problem("", "expected an object definition");
            return nullptr;
        }
        // A misspelled key would otherwise be ignored silently; it is reported and the rest of the
        // definition is still used.
        for (auto it = def.begin(); it != def.end(); ++it) {
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) ==
                std::end(kObjectKeys)) {
                Problem(it.key(), "unknown object key '" + it.key() + "'");
            }
        }
        SceneObject* object = nullptr;
        if (def.contains("template") && !templateRoot) {
            // An instance of a template, with its placement and name overridden here.
            Collect([&] {
                At("template", [&] {
                    if (!def["template"].is_string()) Fail("expected a template name");
                    auto file = FindTemplate(def["template"].get<std::string>());
                    object = BuildTemplateTree(*file, parent);
                });
            });
            // The template failed to load or to build, and that is already recorded, so there is
            // nothing to apply the overrides to.
            if (!object) return nullptr;
            if (def.contains("name") && !def["name"].is_string())
                Problem("name", "expected the instance's name as a string");
            if (def.contains("children") || def.contains("components")) {
                Problem("template",
                        "a template instance sets only name, tag, layer, active and "
                        "placement");
            }
        } else {
            std::string name;
            if (!def.contains("name") || !def["name"].is_string()) {
                Problem("name", "an object needs a \"name\" string");
                name = "?";
            } else {
                name = def["name"].get<std::string>();
            }
            object = &runtime_.NewObject(name, parent, 0);
            // Appended as soon as it exists, parents before their children, so that Finish can
            // find and remove it whatever fails afterwards.
            created_.push_back(object);
            ++objectsMade_;
            // Must happen before the components are built: BuildComponent copies scope_ into its
            // queue entry, and a copy taken earlier would hold a null root.
            if (templateRoot) scope_.root = object;
        }
        // For an instance this is a second application over the template's own settings, and only
        // keys present here replace them. Renaming "Player" to "Player 2" leaves references inside
        // the clone working, since its scope kept the name "Player".
        ApplyObjectSettings(*object, def);
        // The instance's components and children were built from the template file, so the
        // sections below do not apply to it.
        if (def.contains("template") && !templateRoot) return object;

        if (def.contains("components")) {
            const Json& components = def["components"];
            if (!components.is_array()) {
                Problem("components", "expected an array of components");
            } else {
                At("components", [&] {
                    for (size_t i = 0; i < components.size(); ++i) {
                        At(fmt::format("[{}]", i), [&] { BuildComponent(*object, components[i]); });
                    }
                });
            }
        }
        // Children come after ApplyObjectSettings, because an "active" key in a child combines
        // with this object's activeInHierarchy_, which must be set by then.
        if (def.contains("children")) {
            const Json& children = def["children"];
            if (!children.is_array()) {
                Problem("children", "expected an array of objects");
            } else {
                At("children", [&] {
                    for (size_t i = 0; i < children.size(); ++i) {
                        At(fmt::format("[{}]", i),
                           [&] { BuildObject(children[i], &object->transform()); });
                    }
                });
            }
        }
        return object;
    }

    // Applies the keys that are present and leaves other values as they are. Layer, active and the
    // three placement keys have a Collect of their own, so a bad one does not hide problems in the
    // others.
    void ApplyObjectSettings(SceneObject& object, const Json& def) {
        Collect([&] {
            if (def.contains("name") && def["name"].is_string())
                object.SetName(def["name"].get<std::string>());
            if (def.contains("tag")) {
                At("tag", [&] {
                    std::string tag;
                    Codec<std::string>::Read(tag, def["tag"], *this);
                    if (!runtime_.settings().HasTag(tag)) {
                        Fail("tag '" + tag +
                             "' is not one of the project's tags (ProjectSettings.json)");
                    }
                    object.SetTag(tag);
                });
            }
        });
        Collect([&] {
            if (!def.contains("layer")) return;
            At("layer", [&] {
                // A layer number, or a layer's name from the project settings.
                int layer = 0;
                if (def["layer"].is_string()) {
                    layer = runtime_.settings().LayerOf(def["layer"].get<std::string>());
                    // LayerOf answers a negative number for an unknown name. Failing here names
                    // the missing layer instead of reporting a number out of range below.
                    if (layer < 0) {
                        Fail("no layer is named '" + def["layer"].get<std::string>() +
                             "' in the project settings");
                    }
                } else {
                    Codec<int>::Read(layer, def["layer"], *this);
                }
                if (layer < 0 || layer > 31) Fail(fmt::format("layer {} is outside 0..31", layer));
                // Assigned only after the range test, so 31 is stored while 32 or -1 leaves the
                // previous layer.
                object.layer_ = layer;
            });
        });
        Collect([&] {
            if (!def.contains("active")) return;
            At("active", [&] {
                bool active = true;
                Codec<bool>::Read(active, def["active"], *this);
                object.activeSelf_ = active;
                Transform* parent = object.transform().parent();
                // An active object under an inactive parent keeps activeSelf_ true but is inactive
                // in the hierarchy; without a parent the two flags are equal.
                object.activeInHierarchy_ =
                    active && (!parent || parent->gameObject().activeInHierarchy_);
            });
        });
        // Placement is local to the parent; descendants built before a parent turned inactive
        // are fixed up when their parent's flag is known (children are built after this).
        Transform& t = object.transform();
        Collect([&] {
            if (def.contains("position"))
                At("position",
                   [&] { Codec<Vector3>::Read(t.localPosition_, def["position"], *this); });
        });
        Collect([&] {
            if (def.contains("rotation"))
                At("rotation",
                   [&] { Codec<Quaternion>::Read(t.localRotation_, def["rotation"], *this); });
        });
        Collect([&] {
            if (def.contains("scale"))
                At("scale", [&] { Codec<Vector3>::Read(t.localScale_, def["scale"], *this); });
        });
    }

    // Attaches one component and queues its definition for the second pass. The first failure ends
    // this component, while the next one in the array is still built.
    void BuildComponent(SceneObject& object, const Json& def) {
        Collect([&] {
            if (!def.is_object()) Fail("expected a component {\"type\": ..., fields...}");
            if (!def.contains("type") || !def["type"].is_string()) {
                Fail("a component needs a \"type\" string");
            }
            std::string typeName = def["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Global().Find(typeName);
            // These tests run within "type" so that a failure points at that value. They must pass
            // before type->create() is called, since type or create may be null.
            At("type", [&] {
                if (!type) Fail("unknown type '" + typeName + "'");
                if (typeName == "Transform") {
                    Fail(
                        "every object has its Transform: set position, rotation and scale on the "
                        "object");
                }
                if (!type->create) Fail("type '" + typeName + "' is abstract and cannot be placed");
            });
            Component& c = object.Attach(type->create(), type, false);
            if (def.contains("enabled")) {
                At("enabled", [&] { Codec<bool>::Read(c.enabled_, def["enabled"], *this); });
            }
            // Queued rather than read now: a field may refer to an object or component that has
            // not been built yet.
            pending_.push_back(PendingFields{&c, &def, path_, fileName_, scope_});
        });
    }

    // The second pass. It puts back the context each component was queued with, so that paths
    // resolve in the right clone and problems name the right file.
    void ReadAllFields() {
        for (auto& entry : pending_) {
            auto savedPath = path_;
            auto savedFile = fileName_;
            auto savedScope = scope_;
            path_ = entry.path;
            fileName_ = entry.fileName;
            scope_ = entry.scope;
            const TypeInfo& type = *entry.component->type_;
            for (auto it = entry.definition->begin(); it != entry.definition->end(); ++it) {
                const std::string& key = it.key();
                if (key == "type" || key == "enabled") continue;
                // One Collect per field, so a wrong value or an unknown field name does not keep
                // the component's other fields from being read.
                Collect([&] {
                    At(key, [&] {
                        const FieldInfo* field = type.FindField(key);
                        if (!field) Fail(fmt::format("{} has no field '{}'", type.name, key));
                        field->read(entry.component, it.value(), *this);
                    });
                });
            }
            // The check itself waits until the caller asks for SceneCheckProblems, when the other
            // components have their fields too.
            if (type.sceneCheck) checks_.push_back(entry);
            path_ = savedPath;
            fileName_ = savedFile;
            scope_ = savedScope;
        }
        // CheckTemplatesIn calls this again for its clones; without clearing, the scene's
        // components would be read a second time.
        pending_.clear();
    }

    // Ends a build: returns quietly if nothing was recorded, otherwise removes the new objects and
    // throws the whole list.
    void Finish() {
        if (problems_.empty()) return;
        // Nothing was woken: unlink and drop what was built.
        for (SceneObject* o : created_) {
            o->destroyed_ = true;
            // Handles of the object and its components are released while both still exist;
            // erase_if below then takes the marked objects out of the runtime.
            o->ReleaseHandle();
            for (auto& c : o->components_)
                c->ReleaseHandle();
        }
        std::erase_if(runtime_.objects_, [](const auto& o) { return o->destroyed_; });
        // The caller owns this list, and its pointers would dangle now that the objects are gone.
        created_.clear();
        throw LoadError(std::move(problems_));
    }

    Runtime& runtime_;
    std::vector<SceneObject*>& created_;
    std::vector<SceneObject*> sceneRoots_;
    std::vector<PendingFields> pending_;
    std::vector<PendingFields> checks_;  // components whose type checks the scene
    std::vector<LoadProblem> problems_;
    std::string fileName_;
    Scope scope_;
    int templateDepth_ = 0;
    // Clones the templates that the scene names, directly or through other templates, and reads
    // their fields against the scene's roots. `pending` is a queue of names to build; `seen`
    // admits a name once, so templates that name each other do not loop forever.
    void CheckTemplatesIn(const SceneFile& scene) {
        std::vector<std::string> pending, seen;
        auto collect = [&](const Json& root) {
            // An explicit stack walks the JSON at any depth. An object with a string "template"
            // counts wherever it stands, in object definitions and in component fields alike.
            std::vector<const Json*> stack{&root};
            while (!stack.empty()) {
                const Json& v = *stack.back();
                stack.pop_back();
                if (v.is_object()) {
                    if (auto it = v.find("template"); it != v.end() && it->is_string()) {
                        std::string name = it->get<std::string>();
                        if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                            seen.push_back(name);
                            pending.push_back(name);
                        }
                    }
                    for (const auto& item : v.items())
                        stack.push_back(&item.value());
                } else if (v.is_array()) {
                    for (const auto& item : v)
                        stack.push_back(&item);
                }
            }
        };
        collect(scene.root);
        const std::string sceneFile = scene.fileName;
        while (!pending.empty()) {
            const std::string name = pending.front();
            pending.erase(pending.begin());
            std::shared_ptr<const SceneFile> file;
            try {
                file = runtime_.scenes().Template(name);
            } catch (const LoadError&) {
                continue;  // already reported where the scene names it
            }
            collect(file->root);
            const size_t before = problems_.size();
            BuildTemplateTree(*file, nullptr);
            ReadAllFields();
            // Only problems added by this template get the suffix. If the first one adds two, they
            // are entries 0 and 1, and the next template starts at 2.
            for (size_t i = before; i < problems_.size(); ++i)
                problems_[i].message += " (as cloned into " + sceneFile + ")";
        }
    }

    bool checkTemplates_ = false;
    bool buildingScene_ = false;
    std::size_t objectsMade_ = 0;
    bool stopped_ = false;  // a limit was passed: nothing more is built
    Environment* environment_ = nullptr;
};

std::vector<SceneObject*> SceneLoader::BuildScene(Runtime& runtime, const SceneFile& file,
                                                  std::vector<SceneObject*>& created,
                                                  Environment* environment) {
    SceneBuilder builder(runtime, created);
    // Makes ResolveObject ignore objects of the scene being replaced, so a new scene cannot hold
    // references to what is going away.
    builder.SetBuildingScene(true);
    builder.SetEnvironment(environment);
    return builder.BuildScene(file);
}

SceneObject& SceneLoader::BuildTemplate(Runtime& runtime, const SceneFile& file,
                                        std::vector<SceneObject*>& created) {
    // The scene flag stays false, so a clone's references may resolve to any object the runtime
    // finds by path.
    SceneBuilder builder(runtime, created);
    return builder.BuildTemplate(file);
}

namespace {
/// Whether a problem is an unresolved reference to an object outside the template's own tree.
bool IntoTheScene(const std::string& message, const std::string& templateRoot) {
    // The test is on the message text, so this prefix has to match the wording used for an
    // unresolved reference.
    const std::string prefix = "no object at path '";
    if (message.rfind(prefix, 0) != 0 || message.back() != '\'') return false;
    // "no object at path 'Door/Hinge'" gives the path "Door/Hinge" and first "Door". In a template
    // rooted at "Player" that points into the scene; "Player/Hinge" would be a real problem of the
    // template.
    const std::string path = message.substr(prefix.size(), message.size() - prefix.size() - 1);
    const std::string first = path.substr(0, path.find('/'));
    return first != templateRoot;
}
}  // namespace

std::vector<LoadProblem> SceneLoader::Check(const SceneLibrary& library, const std::string& name,
                                            bool isTemplate) {
    Runtime scratch(library);
    std::vector<SceneObject*> created;
    try {
        if (isTemplate) {
            auto file = library.Template(name);
            // The inner try covers only the build. If the template file itself cannot be loaded,
            // the outer catch returns its problems unfiltered.
            try {
                BuildTemplate(scratch, *file, created);
            } catch (const LoadError& error) {
                // A template may name objects of the scene it is cloned into: those references
                // are checked with each scene that uses it, not here.
                std::string root = file->name;
                if (file->root.is_object() && file->root.contains("name") &&
                    file->root["name"].is_string())
                    root = file->root["name"].get<std::string>();
                std::vector<LoadProblem> kept;
                for (const auto& problem : error.problems()) {
                    if (!IntoTheScene(problem.message, root)) kept.push_back(problem);
                }
                return kept;
            }
        } else {
            // Uses the builder directly, because the template check must be switched on first and
            // the scene checks read from the same builder afterwards.
            SceneBuilder builder(scratch, created);
            builder.SetBuildingScene(true);
            builder.SetCheckTemplates(true);
            builder.BuildScene(*library.Scene(name));
            // Reached only when the build recorded no problem, so the components' scene checks see
            // a fully read scene.
            return builder.SceneCheckProblems();
        }
    } catch (const LoadError& error) {
        return error.problems();
    }
    return {};
}

}  // namespace engine
