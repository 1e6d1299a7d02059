/*
 * Connects rendering to a world. Component descriptions go into the registry, while the render
 * system, the built-in assets and two loaders go into the world and its asset store. The loaders
 * turn a name into a file under the content directory and answer null when there is none. A
 * finished frame can be read back through the render system and written as a picture.
 */
#include "engine/render/RenderSetup.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Bloom.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstances.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Skies.h"
#include "engine/render/Terrain.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

std::shared_ptr<Asset> loadMaterial(World& world, const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(world.options().contentDir) / "materials" / (name + ".json");
    std::ifstream in(file);
    // A missing file is a quiet null, while one that cannot be read as a material is also logged.
    if (!in) return nullptr;
    // With exceptions off, a syntax error comes back as a discarded value instead of being thrown.
    nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    if (data.is_discarded()) {
        Log::error(file.string() + ": not valid JSON");
        return nullptr;
    }
    std::string error;
    auto material = Material::fromJson(data, world.assets(), error);
    if (!material) Log::error(file.string() + ": " + error);
    return material;
}

std::shared_ptr<Asset> loadTexture(World& world, const std::string& name) {
    // A procedural name wins over a file of the same name.
    if (auto made = Texture::procedural(name)) return made;
    const std::filesystem::path file = std::filesystem::path(world.options().contentDir) / "textures" / (name + ".png");
    if (!std::filesystem::exists(file)) return nullptr;
    return Texture::loadFile(file.string());
}

void registerBuiltInMaterials(AssetStore& assets) {
    auto lit = std::make_shared<Material>(ShaderKind::Lit);
    // Both names lead to one object, so a change made through either shows under the other.
    assets.add<Material>("Default-Lit", lit);
    assets.add<Material>("lit", lit);
    assets.add<Material>("unlit", std::make_shared<Material>(ShaderKind::Unlit));
    auto particle = std::make_shared<Material>(ShaderKind::Particle);
    particle->blend = BlendMode::Transparent;
    assets.add<Material>("particle", particle);
}

} // namespace

void registerRenderComponents(Registry& registry) {
    MeshRenderer::describe(registry);
    MeshInstances::describe(registry);
    Light::describe(registry);
    Camera::describe(registry);
    ParticleSystem::describe(registry);
    Terrain::describe(registry);
    Bloom::describe(registry);
    ColorGrading::describe(registry);
}

void registerPrimitiveMeshes(AssetStore& assets) {
    assets.add<MeshData>("cube", makeCube());
    assets.add<MeshData>("sphere", makeSphere());
    assets.add<MeshData>("cylinder", makeCylinder());
    assets.add<MeshData>("plane", makePlane());
    assets.add<MeshData>("quad", makeQuad());
}

void installRendering(World& world, const EngineConfig& config) {
    world.addSystem(std::make_unique<RenderSystem>(world, config));
    // The render system casts the world's sky to Material, so the kind named here has to match.
    world.setSkyKind(typeid(Material));
    AssetStore& assets = world.assets();
    registerPrimitiveMeshes(assets);
    registerSkies(assets);
    registerBuiltInMaterials(assets);
    // The loaders hold the world by reference, so they must not be called after it is gone.
    assets.setLoader(typeid(Material), [&world](const std::string& name) { return loadMaterial(world, name); });
    assets.setLoader(typeid(Texture), [&world](const std::string& name) { return loadTexture(world, name); });
}

bool saveRenderedFrame(World& world, const std::string& path) {
    auto* system = world.system<RenderSystem>();
    if (!system || !system->hasContext()) return false;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!system->readFrame(rgba, width, height)) return false;
    // Byte 3 of each four is alpha, set to opaque so that what blending left there does not make
    // the picture see-through.
    for (size_t alpha = 3; alpha < rgba.size(); alpha += 4) rgba[alpha] = 255;
    if (!writePng(path, width, height, rgba)) return false;
    Log::info("wrote " + std::to_string(width) + " x " + std::to_string(height) + " frame to " + path);
    return true;
}

} // namespace engine
