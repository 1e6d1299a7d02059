#include "engine/core/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fstream>
#include <set>
#include <sstream>

namespace engine {

using nlohmann::json;

std::shared_ptr<json> parseJsonFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot open";
        return nullptr;
    }
    try {
        return std::make_shared<json>(json::parse(in));
    } catch (const std::exception& e) {
        if (error) *error = path + ": " + e.what();
        return nullptr;
    }
}

namespace {

struct PendingFields {
    std::shared_ptr<Component> component;
    json fields;
    std::string objectPath;
    GameObject* scopeRoot = nullptr;
    std::string scopeName;
};

class Loader {
public:
    Loader(World& world, const std::string& file) : world_(world), ctx_(world, file) {}

    LoadReport run(const json& data, GameObject* parent, const Pose* rootPose) {
        LoadReport report;
        world_.suspendLifecycle();
        if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
            problem("", "the file has no \"objects\" list");
        } else {
            for (auto& entry : data["objects"]) {
                if (GameObject* root = createObject(entry, parent, "", nullptr, {})) report.roots.push_back(root);
            }
        }
        ctx_.roots = report.roots;
        if (rootPose && !report.roots.empty()) {
            report.roots.front()->transform().setPosition(rootPose->position);
            report.roots.front()->transform().setRotation(rootPose->rotation);
        }
        for (auto& p : pending_) setFields(p);
        world_.resumeLifecycle();
        report.problems = std::move(problems_);
        for (auto& line : ctx_.problems) report.problems.push_back(line);
        return report;
    }

private:
    void problem(const std::string& objectPath, const std::string& message) {
        std::string line = ctx_.file + ": " + (objectPath.empty() ? "" : objectPath + ": ") + message;
        Log::error(line);
        problems_.push_back(line);
    }

    // Merges a template instance entry over the template's root entry.
    json expandTemplate(const json& entry, const std::string& objectPath, std::string& scopeName) {
        std::string name = entry["template"].get<std::string>();
        std::string file = world_.options().contentDir + "/templates/" + name + ".json";
        std::string error;
        auto data = parseJsonFile(file, &error);
        if (!data || !data->contains("objects") || (*data)["objects"].empty()) {
            problem(objectPath, "template '" + name + "': " + (error.empty() ? "no objects" : error));
            return json();
        }
        json merged = (*data)["objects"][0];
        scopeName = merged.value("name", name);
        for (auto& key : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
            if (entry.contains(key)) merged[key] = entry[key];
        for (auto& key : {"components", "children"})
            if (entry.contains(key))
                for (auto& item : entry[key]) merged[key].push_back(item);
        if (entry.contains("override")) {
            for (auto& change : entry["override"]) {
                bool applied = false;
                for (auto& component : merged["components"])
                    if (component.value("type", "") == change.value("type", "")) {
                        for (auto& [k, v] : change["fields"].items()) component["fields"][k] = v;
                        applied = true;
                        break;
                    }
                if (!applied) problem(objectPath, "override: template '" + name + "' has no component " + change.value("type", "?"));
            }
        }
        return merged;
    }

    GameObject* createObject(const json& rawEntry, GameObject* parent, const std::string& parentPath, GameObject* scopeRoot,
                             std::string scopeName) {
        if (!rawEntry.is_object()) {
            problem(parentPath, "an object entry must be a JSON object");
            return nullptr;
        }
        std::string name = rawEntry.value("name", rawEntry.contains("template") ? rawEntry["template"].get<std::string>() : "GameObject");
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        json expanded;
        const json* entry = &rawEntry;
        bool isTemplate = rawEntry.contains("template") && rawEntry["template"].is_string();
        std::string templateScope;
        if (isTemplate) {
            expanded = expandTemplate(rawEntry, path, templateScope);
            if (expanded.is_null()) return nullptr;
            entry = &expanded;
        }

        GameObject& object = world_.createObject(name, parent);
        if (isTemplate) {
            scopeRoot = &object;
            scopeName = templateScope;
        }
        readHeader(*entry, object, path);
        if (entry->contains("components")) {
            for (auto& c : (*entry)["components"]) createComponent(c, object, path, scopeRoot, scopeName);
        }
        if (entry->contains("children")) {
            for (auto& child : (*entry)["children"]) createObject(child, &object, path, scopeRoot, scopeName);
        }
        return &object;
    }

    void readHeader(const json& entry, GameObject& object, const std::string& path) {
        static const std::set<std::string> known = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                                    "components", "children", "template", "override"};
        for (auto& [key, value] : entry.items())
            if (!known.count(key)) problem(path, "unknown object key '" + key + "'");
        auto read = [&](const char* key, auto& out) {
            if (!entry.contains(key)) return false;
            using T = std::decay_t<decltype(out)>;
            if (auto error = FieldCodec<T>::read(entry[key], out, ctx_)) {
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

    void createComponent(const json& entry, GameObject& object, const std::string& path, GameObject* scopeRoot,
                         const std::string& scopeName) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            problem(path, "a component entry needs a \"type\"");
            return;
        }
        std::string type = entry["type"].get<std::string>();
        const ClassInfo* info = world_.registry().find(type);
        if (!info || !info->create) {
            problem(path, "unknown component '" + type + "'");
            return;
        }
        auto component = info->create();
        bool enabled = !(entry.contains("enabled") && entry["enabled"].is_boolean()) || entry["enabled"].get<bool>();
        component->prepare(info, enabled);
        object.attach(component);
        if (entry.contains("fields")) pending_.push_back({component, entry["fields"], path, scopeRoot, scopeName});
    }

    void setFields(const PendingFields& p) {
        const ClassInfo* info = p.component->classInfo();
        ctx_.objectPath = p.objectPath;
        ctx_.component = info->name;
        ctx_.scopeRoot = p.scopeRoot;
        ctx_.scopeName = p.scopeName;
        if (!p.fields.is_object()) {
            problem(p.objectPath, info->name + ": \"fields\" must be an object");
            return;
        }
        for (auto& [key, value] : p.fields.items()) {
            const FieldInfo* field = info->field(key);
            if (!field) {
                problem(p.objectPath, info->name + "." + key + ": unknown field");
                continue;
            }
            ctx_.fieldName = key;
            if (auto error = field->read(*p.component, value, ctx_))
                problem(p.objectPath, info->name + "." + key + ": " + *error + " (expected " + field->typeName + ")");
        }
    }

    World& world_;
    LoadContext ctx_;
    std::vector<PendingFields> pending_;
    std::vector<std::string> problems_;
};

} // namespace

LoadReport instantiateData(World& world, const json& data, const std::string& file, GameObject* parent, const Pose* rootPose) {
    return Loader(world, file).run(data, parent, rootPose);
}

} // namespace engine
