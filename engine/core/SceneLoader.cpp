/*
 * Turns the JSON of a scene or template into objects in a World, in two passes. The first walks
 * the entries, expands templates, reads object headers and attaches components, queueing their
 * field values. The second works through that queue once the whole tree exists, so a field can
 * refer to an object that comes later in the data. Input that cannot be used is left out with a
 * problem line, and the load goes on. The queue points into the caller's JSON and the cached
 * templates, so both must stay unchanged until the load returns.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/Asset.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace engine {

using nlohmann::json;

std::shared_ptr<json> parseJsonText(std::string_view text, const std::string& file, std::string* error) {
    bool tooDeep = false;
    // The parser passes in the depth of what it has just met, and returning false discards that
    // value while parsing goes on. Depth 256 is kept and 257 is dropped. The flag is needed
    // because a discarded value raises no error; the cut is logged once below and the rest is
    // still returned as a success.
    auto keepShallow = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth <= kMaxJsonDepth) return true;
        tooDeep = true;
        return false;
    };
    try {
        auto data = std::make_shared<json>(json::parse(text.begin(), text.end(), keepShallow));
        if (tooDeep)
            Log::error(file + ": values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels; the deeper parts are left out");
        return data;
    } catch (const std::exception& e) {
        if (error) *error = file + ": " + e.what();
        return nullptr;
    }
}

std::shared_ptr<json> parseJsonFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        if (error) *error = path + ": cannot read";
        return nullptr;
    }
    return parseJsonText(text.str(), path, error);
}

std::string templateNameProblem(const std::string& name) { return contentNameProblem(name, "template", "templates/"); }

// Builds the path only after the name has passed the check, so "ui/Panel" under "content" gives
// "content/templates/ui/Panel.json". The empty result doubles as the refusal, and templateData
// tests for it before opening a file.
std::string templateFile(const std::string& contentDir, const std::string& name, std::string* problem) {
    std::string why = templateNameProblem(name);
    if (!why.empty()) {
        if (problem) *problem = why;
        return {};
    }
    return contentDir + "/templates/" + name + ".json";
}

namespace {

// Accepts any JSON value and answers null for a non-object, so callers may look up keys before
// they have checked the entry's type. A key whose value is JSON null counts as present, so
// "template": null is reported as a wrong type and not read as a missing key.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The list under `key`, or null when absent; a value that is not a list is reported.
template <class Report>
const json* listMember(const json& object, const char* key, Report&& report) {
    const json* value = member(object, key);
    if (value && !value->is_array()) {
        report(std::string(key) + ": must be a list, got " + detail::describe(*value) + "; left out");
        return nullptr;
    }
    return value;
}

// One component's values, held back until all objects of the load exist. The scope is stored here
// because the recursion that knew it has ended by the time the values are applied. `fields` stays
// null when only overrides apply.
struct PendingFields {
    std::shared_ptr<Component> component;
    const json* fields = nullptr;              // the component entry's own "fields"
    std::vector<const json*> overrides;        // "fields" of an instance's overrides, applied after
    std::string objectPath;
    GameObject* scopeRoot = nullptr;
    std::string scopeName;
};

// Inside a template instance, paths that start with the template's root name resolve under it.
struct Scope {
    GameObject* root = nullptr;
    std::string name;
};

// Holds the state of a single load: the counters, caches and queue are not reset, so each load
// takes a new Loader.
class Loader {
public:
    Loader(World& world, const std::string& file) : world_(world), ctx_(world, file) {}

    LoadReport run(const json& data, GameObject* parent, const Pose* rootPose) {
        LoadReport report;
        // The lifecycle stays suspended until the last field is set, so that components do not
        // wake with a half-built tree around them or with default values.
        world_.suspendLifecycle();
        const json* objects = member(data, "objects");
        if (!objects || !objects->is_array()) {
            problem("", "the file has no \"objects\" list");
        } else {
            for (auto& entry : *objects)
                if (GameObject* root = createObject(entry, parent, "", 1, {})) report.roots.push_back(root);
        }
        // The field readers are handed ctx_, so the roots must be in it before the queue runs.
        ctx_.roots = report.roots;
        // Refused entries never enter `roots`, so the front is the first root that was really
        // created, not necessarily the first entry. The pose replaces the position and rotation
        // its header gave it; the scale stays.
        if (rootPose && !report.roots.empty()) {
            report.roots.front()->transform().setPosition(rootPose->position);
            report.roots.front()->transform().setRotation(rootPose->rotation);
        }
        for (auto& p : pending_) setFields(p);
        world_.resumeLifecycle();
        report.problems = std::move(problems_);
        // These come after the loader's own lines, so the report is not strictly in the order in
        // which things went wrong.
        for (auto& line : ctx_.problems) report.problems.push_back(line);
        return report;
    }

private:
    // A template instance: the instance entry read over the template's root entry.
    struct Expansion {
        // Null marks a plain object. Otherwise it points at the template's root entry inside
        // templates_, and the instance and that root become one object.
        const json* root = nullptr;
        std::string templateName;
        std::string scopeName;
    };

    void problem(const std::string& objectPath, const std::string& message) {
        std::string line = ctx_.file + ": " + (objectPath.empty() ? "" : objectPath + ": ") + message;
        Log::error(line);
        problems_.push_back(line);
    }

    // The parsed template, or null with `error` set. Each file is read once per load.
    const json* templateData(const std::string& name, std::string& error) {
        // A failure is cached too, as a null with its message. A broken template used fifty times
        // is therefore opened once, yet each use still gets the error text for its own problem
        // line.
        auto found = templates_.find(name);
        if (found == templates_.end()) {
            std::string file = templateFile(world_.options().contentDir, name, &error);
            std::shared_ptr<json> data = file.empty() ? nullptr : parseJsonFile(file, &error);
            found = templates_.emplace(name, std::make_pair(data, error)).first;
        }
        error = found->second.second;
        return found->second.first.get();
    }

    // The root entry of template `name`, or null after one problem line.
    const json* templateRoot(const std::string& name, const std::string& path) {
        // The stack names the templates whose children are being created right now. If A's child
        // is an instance of B and B's child is an instance of A, the second A is found here and
        // the chain reads "A -> B -> A". Using one template twice side by side is fine, as it has
        // been popped by then.
        if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end()) {
            std::string chain;
            for (auto& outer : templateStack_) chain += outer + " -> ";
            problem(path, "template '" + name + "' contains itself (" + chain + name + "); left out");
            return nullptr;
        }
        std::string error;
        const json* data = templateData(name, error);
        if (!data) {
            problem(path, "template '" + detail::clip(name) + "': " + error + "; left out");
            return nullptr;
        }
        const json* objects = member(*data, "objects");
        if (!objects || !objects->is_array() || objects->empty()) {
            problem(path, "template '" + name + "': \"objects\" must be a list with the template's root first; left out");
            return nullptr;
        }
        // Only the first entry counts; further entries in a template's list are not read.
        const json& root = (*objects)[0];
        if (!root.is_object()) {
            problem(path, "template '" + name + "': its root entry must be a JSON object, got " + detail::describe(root) + "; left out");
            return nullptr;
        }
        return &root;
    }

    // Settles the name, path and template of an entry, then leaves the building to buildObject,
    // which calls back here for each child. Returns null when the entry is left out, and its
    // children go with it.
    GameObject* createObject(const json& entry, GameObject* parent, const std::string& parentPath, int depth, Scope scope) {
        if (!entry.is_object()) {
            problem(parentPath, "an object entry must be a JSON object, got " + detail::describe(entry));
            return nullptr;
        }
        const json* nameValue = member(entry, "name");
        const json* templateValue = member(entry, "template");
        // Later assignments win: an entry with a string "name" uses it, an unnamed instance takes
        // the template's name, and anything else stays "GameObject". The name inside the
        // template's root entry is not used for the object, only for the scope below.
        std::string name = "GameObject";
        if (templateValue && templateValue->is_string()) name = templateValue->get<std::string>();
        if (nameValue && nameValue->is_string()) name = nameValue->get<std::string>();
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        if (nameValue && !nameValue->is_string())
            problem(path, "name: must be a string, got " + detail::describe(*nameValue) + "; named '" + detail::clip(name) + "'");

        Expansion expansion;
        if (templateValue) {
            if (!templateValue->is_string()) {
                problem(path, "template: must be a template name, got " + detail::describe(*templateValue) + "; left out");
                return nullptr;
            }
            const std::string templateName = templateValue->get<std::string>();
            expansion.root = templateRoot(templateName, path);
            if (!expansion.root) return nullptr;
            const json* rootName = member(*expansion.root, "name");
            // Paths inside the template are written against its root's name, so that name is kept
            // for lookups even when the instance is called something else. With a root named
            // "Door" and an instance named "Gate", the scope name is still "Door".
            expansion.scopeName = rootName && rootName->is_string() ? rootName->get<std::string>() : templateName;
            expansion.templateName = templateName;
        }
        return buildObject(entry, expansion, name, parent, path, depth, scope);
    }

    GameObject* buildObject(const json& entry, const Expansion& expansion, const std::string& name, GameObject* parent,
                            const std::string& path, int depth, Scope scope) {
        // The count covers the whole load, nested templates included. Object 100000 is still
        // created; the next one is refused, and the flag keeps the many refusals that may follow
        // down to one line.
        if (created_ >= kMaxObjectsPerLoad) {
            if (!tooMany_) problem(path, "more than " + std::to_string(kMaxObjectsPerLoad) + " objects in one load; the rest are left out");
            tooMany_ = true;
            return nullptr;
        }
        GameObject* created = world_.createObject(name, parent);
        if (!created) return nullptr;
        ++created_;
        GameObject& object = *created;
        // An instance opens its own scope for everything below it, including the components and
        // children the instance entry adds. Scope is passed by value, so siblings and the parent
        // keep theirs.
        if (expansion.root) scope = {&object, expansion.scopeName};
        readHeader(entry, expansion.root, object, path);

        auto report = [&](const std::string& message) { problem(path, message); };
        // Keyed by the address of the template's component entry, so createComponent must be given
        // a reference to that same element, not a copy, for the lookup to match.
        std::map<const json*, std::vector<const json*>> overrides;
        if (expansion.root) {
            const json* templateComponents = listMember(*expansion.root, "components", report);
            if (const json* list = listMember(entry, "override", report))
                for (size_t i = 0; i < list->size(); ++i)
                    addOverride((*list)[i], i, templateComponents, overrides, path);
            if (templateComponents)
                for (auto& c : *templateComponents) createComponent(c, overrides, object, path, scope);
        } else if (member(entry, "override")) {
            problem(path, "override: only a template instance takes overrides; ignored");
        }
        if (const json* list = listMember(entry, "components", report))
            for (auto& c : *list) createComponent(c, overrides, object, path, scope);

        const json* templateChildren = expansion.root ? listMember(*expansion.root, "children", report) : nullptr;
        const json* ownChildren = listMember(entry, "children", report);
        const bool hasChildren = (templateChildren && !templateChildren->empty()) || (ownChildren && !ownChildren->empty());
        // Checked after the components, so an object at depth 64 is kept complete and loses only
        // its children. An instance has the same depth as its template's root, and children from
        // either source are one deeper.
        if (hasChildren && depth >= kMaxObjectDepth) {
            problem(path, "children: objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels; the deeper ones are left out");
            return &object;
        }
        if (templateChildren) {
            // While its own children load, instantiating the template again is a cycle.
            templateStack_.push_back(expansion.templateName);
            for (auto& child : *templateChildren) createObject(child, &object, path, depth + 1, scope);
            templateStack_.pop_back();
        }
        // Added after the pop, so an instance may hold another instance of the same template among
        // its own children.
        if (ownChildren)
            for (auto& child : *ownChildren) createObject(child, &object, path, depth + 1, scope);
        return &object;
    }

    // Ties one override to a template component by type. If the template has two components of
    // that type, the first one takes it. Several overrides of one type are kept in list order, so
    // the last to set a field wins.
    void addOverride(const json& change, size_t index, const json* templateComponents,
                     std::map<const json*, std::vector<const json*>>& overrides, const std::string& path) {
        const std::string where = "override entry " + std::to_string(index);
        const json* type = member(change, "type");
        const json* fields = member(change, "fields");
        if (!change.is_object() || !type || !type->is_string()) {
            problem(path, where + ": must be an object with a component \"type\", got " + detail::describe(change) + "; left out");
            return;
        }
        if (!fields || !fields->is_object()) {
            problem(path, where + " (" + detail::clip(type->get<std::string>()) + "): needs \"fields\", an object; left out");
            return;
        }
        if (templateComponents)
            for (auto& component : *templateComponents) {
                const json* componentType = member(component, "type");
                if (componentType && *componentType == *type) {
                    overrides[&component].push_back(fields);
                    return;
                }
            }
        problem(path, where + ": the template has no component " + detail::clip(type->get<std::string>()) + "; left out");
    }

    // Header keys of an instance win over those of its template's root entry.
    void readHeader(const json& entry, const json* templateRoot, GameObject& object, const std::string& path) {
        static const std::set<std::string> known = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                                    "components", "children", "template", "override"};
        for (const json* source : {templateRoot, &entry})
            if (source)
                for (auto& [key, value] : source->items())
                    if (!known.count(key)) problem(path, "unknown object key '" + detail::clip(key) + "'");
        // True only when a value was found and read, so `v` can be shared below without one key's
        // value leaking into the next. An instance key that fails to read is not replaced by the
        // template's value; the setter is just skipped.
        auto read = [&](const char* key, auto& out) {
            const json* value = member(entry, key);
            if (!value && templateRoot) value = member(*templateRoot, key);
            if (!value) return false;
            using T = std::decay_t<decltype(out)>;
            if (auto error = FieldCodec<T>::read(*value, out, ctx_)) {
                problem(path, std::string(key) + ": " + *error);
                return false;
            }
            return true;
        };
        read("tag", object.tag);
        read("layer", object.layer);
        Vec3 v;
        if (read("position", v)) object.transform().setLocalPosition(v);
        if (read("rotation", v)) object.transform().setLocalEulerAngles(v);
        if (read("scale", v)) object.transform().setLocalScale(v);
        bool active = true;
        if (read("active", active) && !active) object.setActive(false);
    }

    void createComponent(const json& entry, const std::map<const json*, std::vector<const json*>>& overrides, GameObject& object,
                         const std::string& path, const Scope& scope) {
        const json* typeValue = member(entry, "type");
        if (!typeValue || !typeValue->is_string()) {
            problem(path, "a component entry needs a \"type\", got " + detail::describe(entry));
            return;
        }
        std::string type = typeValue->get<std::string>();
        const ClassInfo* info = world_.registry().find(type);
        if (!info || !info->create) {
            problem(path, "unknown component '" + detail::clip(type) + "'");
            return;
        }
        bool enabled = true;
        if (const json* value = member(entry, "enabled")) {
            if (value->is_boolean()) enabled = value->get<bool>();
            else problem(path, type + ".enabled: must be true or false, got " + detail::describe(*value) + "; left enabled");
        }
        auto component = info->create();
        // Class info and the enabled flag go in before attach, so the component already has both
        // when the object receives it. If attach refuses it, no values are queued.
        component->prepare(info, enabled);
        if (!object.attach(component)) return;
        PendingFields pending{component, member(entry, "fields"), {}, path, scope.root, scope.name};
        if (auto found = overrides.find(&entry); found != overrides.end()) pending.overrides = found->second;
        if (pending.fields || !pending.overrides.empty()) pending_.push_back(std::move(pending));
    }

    // ctx_ is shared by the whole queue, so it must describe this component before any reader
    // runs. The entry's own fields go first and the overrides after: with speed 3 in the template
    // and 5 in the override, both are written and 5 remains.
    void setFields(const PendingFields& p) {
        const ClassInfo* info = p.component->classInfo();
        ctx_.objectPath = p.objectPath;
        ctx_.component = info->name;
        ctx_.scopeRoot = p.scopeRoot;
        ctx_.scopeName = p.scopeName;
        if (p.fields && !p.fields->is_object())
            problem(p.objectPath, info->name + ": \"fields\" must be an object, got " + detail::describe(*p.fields));
        else if (p.fields)
            setFieldsFrom(*p.fields, *p.component, *info, p.objectPath);
        for (const json* fields : p.overrides) setFieldsFrom(*fields, *p.component, *info, p.objectPath);
    }

    void setFieldsFrom(const json& fields, Component& component, const ClassInfo& info, const std::string& path) {
        for (auto& [key, value] : fields.items()) {
            const std::string where = info.name + "." + detail::clip(key);
            const FieldInfo* field = info.field(key);
            if (!field) {
                problem(path, where + ": unknown field");
                continue;
            }
            ctx_.fieldName = key;
            std::optional<std::string> error;
            // A throwing reader is turned into an ordinary field error. Otherwise one bad value
            // would abandon the remaining queue and leave run without reaching resumeLifecycle.
            try {
                error = field->read(component, value, ctx_);
            } catch (const std::exception& e) {
                error = std::string("cannot read: ") + e.what();
            }
            if (error) {
                problem(path, where + ": " + *error + " (expected " + field->typeName + ")");
                continue;
            }
            // The clamp works on the value stored in the component, so it has to follow a
            // successful read; it returns a note when there is something to report.
            if (field->clamp)
                if (auto note = field->clamp(component)) problem(path, where + ": " + *note);
        }
    }

    World& world_;
    LoadContext ctx_;
    std::vector<PendingFields> pending_;
    std::vector<std::string> problems_;
    // Entries stay until the Loader ends, which keeps pointers into a template valid while nested
    // templates are added.
    std::map<std::string, std::pair<std::shared_ptr<json>, std::string>> templates_;
    std::vector<std::string> templateStack_;
    size_t created_ = 0;
    bool tooMany_ = false;
};

} // namespace

LoadReport instantiateData(World& world, const json& data, const std::string& file, GameObject* parent, const Pose* rootPose) {
    return Loader(world, file).run(data, parent, rootPose);
}

} // namespace engine
