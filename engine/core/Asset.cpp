#include "engine/core/Asset.h"

namespace engine {

void AssetStore::add(std::type_index kind, const std::string& name, std::shared_ptr<Asset> asset) {
    assets_[{kind, name}] = std::move(asset);
}

void AssetStore::setLoader(std::type_index kind, Loader loader) { loaders_[kind] = std::move(loader); }

std::shared_ptr<Asset> AssetStore::get(std::type_index kind, const std::string& name) {
    auto found = assets_.find({kind, name});
    if (found != assets_.end()) return found->second;
    auto loader = loaders_.find(kind);
    if (loader == loaders_.end()) return nullptr;
    auto asset = loader->second(name);
    if (asset) {
        asset->name = name;
        assets_[{kind, name}] = asset;
    }
    return asset;
}

} // namespace engine
