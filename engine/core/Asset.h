#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

// Why `name` cannot name a file of kind `kind` below `folder` of the content, or empty when it
// can: parts separated by '/', none of them empty, "." or "..", no leading '/', no backslash or
// control character. Names come from scene data, so they must not reach outside the content.
std::string contentNameProblem(const std::string& name, const char* kind, const char* folder);

// Something a scene names by a string: a material, a sprite, a clip, a mesh.
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

// Named assets of the running program. Subsystems register a loader per asset kind; a lookup
// that misses asks the loader of that kind, so scenes can name assets the content folder holds.
class AssetStore {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& name)>;

    void add(std::type_index kind, const std::string& name, std::shared_ptr<Asset> asset);
    void setLoader(std::type_index kind, Loader loader);
    std::shared_ptr<Asset> get(std::type_index kind, const std::string& name);

    template <class T>
    std::shared_ptr<T> get(const std::string& name) { return std::dynamic_pointer_cast<T>(get(typeid(T), name)); }
    template <class T>
    void add(const std::string& name, std::shared_ptr<T> asset) {
        asset->name = name;
        add(typeid(T), name, std::move(asset));
    }
    // Calls `visit` with every asset of kind T held so far.
    template <class T, class Visit>
    void forEach(Visit&& visit) {
        for (auto& [key, asset] : assets_)
            if (key.first == std::type_index(typeid(T)))
                if (auto* found = dynamic_cast<T*>(asset.get())) visit(*found);
    }

private:
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets_;
    std::map<std::type_index, Loader> loaders_;
};

} // namespace engine
