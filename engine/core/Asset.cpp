/*
 * Keeps loaded assets by kind and name, and loads missing ones through the loader set for their
 * kind. A name is checked before it reaches a loader, since loaders may build file paths from it.
 */
#include "engine/core/Asset.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <string_view>

namespace engine {

// Returns the complaint as text, or an empty string when the name is acceptable.
std::string contentNameProblem(const std::string& name, const char* kind, const char* folder) {
    const std::string what = std::string("a ") + kind + " name must ";
    if (name.empty()) return what + "not be empty";
    if (name.front() == '/') return what + "not be an absolute path";
    // As unsigned char, the bytes of UTF-8 letters are 0x80 or more and pass; as signed values
    // they would fall below 0x20.
    for (unsigned char c : name)
        if (c == '\\' || c < 0x20 || c == 0x7f) return what + "not hold a backslash or a control character";
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: "a/" yields "a" and then
    // an empty part at index 2.
    while (start <= name.size()) {
        size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return what + "stay inside " + folder + " (no empty, \".\" or \"..\" parts)";
        start = end + 1;
    }
    return {};
}

// Replaces an entry with the same kind and name; those already holding the old asset keep it.
void AssetStore::add(std::type_index kind, const std::string& name, std::shared_ptr<Asset> asset) {
    assets_[{kind, name}] = std::move(asset);
}

void AssetStore::setLoader(std::type_index kind, Loader loader) { loaders_[kind] = std::move(loader); }

// Stored assets are returned before the name check, so one put in by add() may have a name that a
// loader would be refused.
std::shared_ptr<Asset> AssetStore::get(std::type_index kind, const std::string& name) {
    auto found = assets_.find({kind, name});
    if (found != assets_.end()) return found->second;
    auto loader = loaders_.find(kind);
    if (loader == loaders_.end() || name.empty()) return nullptr;
    const std::string problem = contentNameProblem(name, "asset", "the content folder");
    if (!problem.empty()) {
        Log::warning("asset '" + name.substr(0, 80) + "' not loaded: " + problem);
        return nullptr;
    }
    auto asset = loader->second(name);
    // Only successes are stored, so a failed load is tried again on the next request.
    if (asset) {
        asset->name = name;
        assets_[{kind, name}] = asset;
    }
    return asset;
}

} // namespace engine
