// libFuzzer target: arbitrary bytes as a scene file for the loader, with every component class of
// the game registered and the engine's systems installed headless (no display, no audio device).
// One world serves the whole run; each input's objects live one frame and are destroyed.
//
// Each input is also written as the template "self", so {"template": "self"} in it fuzzes
// template expansion with the input's own data, cycles included. The shipped templates are
// there too by their own names.
#include "app/Game.h"
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "platform/PlatformSetup.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "fuzz.json";

struct FuzzState {
    fs::path content;
    fs::path selfTemplate;
    std::unique_ptr<engine::World> world;
};
FuzzState* state = nullptr;

// A scratch content folder beside the shipped one: its assets by link, its templates by link
// plus "self", and an empty build list so no component can start a scene load.
fs::path makeContent() {
    const fs::path shipped = HAULROAD_CONTENT_DIR;
    std::string pattern = (fs::temp_directory_path() / "haulroad-fuzz-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    for (auto& entry : fs::directory_iterator(shipped))
        if (entry.is_directory() && entry.path().filename() != "templates" && entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "scenes");
    for (auto& entry : fs::directory_iterator(shipped / "templates"))
        fs::create_symlink(entry.path(), dir / "templates" / entry.path().filename());
    std::ofstream(dir / "build.json") << R"({"scenes": []})";
    return dir;
}

void removeContent() {
    if (state) fs::remove_all(state->content);
}

void clearWorld(engine::World& world) {
    for (engine::GameObject* root : world.rootObjects()) world.destroyImmediate(*root);
    world.frame(1.0f / 60); // purges what was destroyed and runs what the teardown queued
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    engine::Log::setSink([](engine::LogLevel, const std::string&) {}); // problems are expected here
    state = new FuzzState;
    state->content = makeContent();
    state->selfTemplate = state->content / "templates" / "self.json";
    std::atexit(removeContent);

    engine::WorldOptions options;
    options.contentDir = state->content.string();
    options.seed = 1;
    options.headless = true; // prefsPath empty: an in-memory store
    state->world = std::make_unique<engine::World>(options);
    app::registerAllComponents(state->world->registry());
    engine::EngineConfig config; // headless and silent by default
    config.silent = true;
    engine::installEngineSystems(*state->world, config);
    platform::installPlatform(*state->world);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    // Parsed as scene and template files are, so values nest no deeper than the loader allows.
    std::shared_ptr<nlohmann::json> data = engine::parseJsonText(std::string_view(text, size), kFile, nullptr);
    if (!data) return 0;
    std::ofstream(state->selfTemplate, std::ios::binary | std::ios::trunc).write(text, static_cast<std::streamsize>(size));

    engine::World& world = *state->world;
    engine::LoadReport report = engine::instantiateData(world, *data, kFile, nullptr, nullptr);
    // Every problem line names the file it came from.
    for (const std::string& line : report.problems)
        if (line.rfind(std::string(kFile) + ": ", 0) != 0) __builtin_trap();
    world.frame(1.0f / 60);
    clearWorld(world);
    return 0;
}
