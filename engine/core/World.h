#pragma once
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Services.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

#include <atomic>
#include <future>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {

class PreferenceStore;

struct WorldOptions {
    std::string contentDir = HAULROAD_CONTENT_DIR;
    // Empty: an in-memory store that forgets everything (tests).
    std::string prefsPath;
    std::optional<uint32_t> seed;
    bool headless = true;
    // Where the disk caches keep what is slow to make again (baked fonts); empty: none (tests).
    std::string cacheDir;
};

// The screen the game asks for; the window system applies it.
struct ScreenSettings {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    bool changed = false;
};

// A scene load started in the background; done in a later frame.
class SceneLoadOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : (parsed_ ? 0.9f : 0.0f); }
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class World;
    std::string sceneName_;
    std::string file_;
    std::future<std::shared_ptr<nlohmann::json>> parse_;
    std::atomic<bool> parsed_ = false;
    uint64_t requestedInFrame_ = 0;
    bool done_ = false;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldOptions& options() const { return options_; }
    Registry& registry() { return registry_; }
    AssetStore& assets() { return assets_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    PreferenceStore& prefs() { return *prefs_; }
    // The outside packages, by the interface they are reached through; null (one log line)
    // when none was provided.
    Services& services() { return services_; }
    template <class T>
    T* service() { return services_.get<T>(); }

    // Random draws; repeatable under a fixed seed.
    std::mt19937& rng() { return rng_; }
    int randomRange(int minInclusive, int maxExclusive);
    float randomRange(float minInclusive, float maxInclusive);

    // The global volume every audio source is scaled by.
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float v) { masterVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    // Silences the game while held (a full-screen advert is open), leaving the master volume
    // the game set untouched; the audio plays at audibleVolume().
    void holdSound(bool held) { soundHeld_ = held; }
    bool soundHeld() const { return soundHeld_; }
    float audibleVolume() const { return soundHeld_ ? 0.0f : masterVolume_; }
    ScreenSettings& screen() { return screen_; }
    void setResolution(int width, int height, bool fullScreen);
    int qualityLevel() const { return qualityLevel_; }
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    bool quitRequested() const { return quit_; }
    void quit() { quit_ = true; }

    // ---- Objects ----
    // A new root object.
    GameObject& createObject(const std::string& name);
    // A new object under `parent` (a root when null). Null, with one log line, when `parent` is
    // destroyed or on its way out: a child there would outlive it.
    GameObject* createObject(const std::string& name, GameObject* parent);
    // Marks for destruction at the end of the frame (after `delay` seconds of game time if given).
    void destroy(GameObject& object, float delaySeconds = 0);
    void destroy(Component& component);
    void destroyImmediate(GameObject& object);
    void dontDestroyOnLoad(GameObject& object);

    // Lookups see active objects only.
    GameObject* find(const std::string& nameOrPath);
    GameObject* findWithTag(const std::string& tag);
    std::vector<GameObject*> findAllWithTag(const std::string& tag);
    template <class T>
    T* findObjectOfType() {
        for (auto& c : components_)
            if (!c->isDestroyed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->isDestroyed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Every live object, active or not, roots and children alike.
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> rootObjects() const;

    // Instantiates content/templates/<name>.json at a world pose. Null (and a log line) on failure.
    GameObject* instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);

    // ---- Scenes ----
    // Loads after the current frame ends; false if the name or index is not in the build list.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int buildIndex);
    // Loads at once, outside the frame (program start, tests).
    bool loadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const;
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    uint64_t sceneLoadCount() const { return sceneLoads_; }
    // Scene-level settings from the scene file ("environment": fog, ambient light, ...).
    const nlohmann::json& sceneSettings() const;

    // The sky drawn behind everything; set by reference or by its asset name.
    std::shared_ptr<Asset> sky() const { return sky_; }
    void setSky(std::shared_ptr<Asset> sky) { sky_ = std::move(sky); }
    bool setSky(const std::string& name);
    // The asset kind that sky names resolve to (the renderer sets its material type).
    void setSkyKind(std::type_index kind) { skyKind_ = kind; }

    // ---- Systems ----
    template <class S>
    S* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<S*>(s.get())) return t;
        return nullptr;
    }
    template <class S>
    S& addSystem(std::unique_ptr<S> system) {
        S& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }

    // ---- Loop ----
    // Runs one frame of `realDeltaSeconds` of wall-clock time.
    void frame(float realDeltaSeconds);
    // Runs `count` frames of a fixed wall-clock length (headless runs, tests, bots).
    void runFrames(int count, float realDeltaSeconds = 1.0f / 60.0f);

    // Calls f on c, logging and swallowing any failure: the frame goes on.
    template <class F>
    void safeCall(Component& c, const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportFailure(c, what, e.what());
        }
    }
    void reportFailure(Component& c, const char* what, const char* message);

    // ---- Internal, used by components and the loader ----
    uint64_t startRoutine(Component& owner, Routine routine, const std::string& name);
    void stopRoutines(Component& owner, const std::string* name);
    bool isRoutineRunning(const Component& owner, const std::string& name) const;
    void addInvoke(Component& owner, const std::string& op, float delay, float repeat);
    void cancelInvokes(Component& owner, const std::string* op);
    bool isInvoking(const Component& owner, const std::string& op) const;
    void componentAttached(const std::shared_ptr<Component>& c);
    void activationChanged(GameObject& object, bool nowActive);
    void suspendLifecycle() { ++lifecycleHold_; }
    void resumeLifecycle();
    // Awake once, then join the systems and onEnable, when the component is enabled on an
    // active object; deliverDisable is the reverse (onDisable, then leave the systems).
    void awakeAndEnable(Component& c);
    void deliverDisable(Component& c);

private:
    struct RunningRoutine {
        Routine::Handle handle;
        std::weak_ptr<Component> owner;
        std::string name;
        uint64_t id = 0;
        bool stopped = false;
    };
    struct PendingInvoke {
        std::weak_ptr<Component> owner;
        std::string op;
        double due = 0;
        float repeat = 0;
        uint64_t frame = 0;
        bool cancelled = false;
    };
    struct PendingDestroy {
        std::weak_ptr<GameObject> object;
        std::weak_ptr<Component> component;
        double due = 0;
    };

    void resumeRoutine(RunningRoutine& r);
    void resumeWaiting(bool endOfFrame);
    void sweepRoutines();
    void runInvokes();
    void runPendingDestroys();
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& c);
    void purgeDestroyed();
    void applyPendingLoad();
    void replaceScene(const std::string& name, const nlohmann::json& data);
    void forEachComponent(std::vector<std::shared_ptr<Component>>& list, const char* what, void (Component::*hook)());
    std::string sceneFile(const std::string& name) const;
    void readBuildList();

    WorldOptions options_;
    // First, so the services outlive every component that talks to them.
    Services services_;
    Registry registry_;
    AssetStore assets_;
    Time time_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::mt19937 rng_;
    float masterVolume_ = 1;
    bool soundHeld_ = false;
    ScreenSettings screen_;
    int qualityLevel_ = 3;
    bool quit_ = false;

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<std::shared_ptr<Component>> startQueue_;
    // Components whose class overrides each per-frame hook, in creation order.
    std::vector<std::shared_ptr<Component>> fixedUpdaters_, updaters_, lateUpdaters_, guiDrawers_;
    bool needsPurge_ = false;
    int lifecycleHold_ = 0;
    std::vector<std::weak_ptr<Component>> heldLifecycle_;

    std::vector<RunningRoutine> routines_;
    uint64_t nextRoutineId_ = 1;
    int routineDepth_ = 0;
    std::vector<PendingInvoke> invokes_;
    std::vector<PendingDestroy> destroys_;

    std::vector<std::string> buildScenes_;
    std::string activeScene_;
    std::unique_ptr<nlohmann::json> sceneSettings_;
    std::optional<std::string> pendingLoad_;
    std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
    uint64_t sceneLoads_ = 0;
    std::shared_ptr<Asset> sky_;
    std::type_index skyKind_ = typeid(Asset);
    std::map<std::string, std::shared_ptr<nlohmann::json>> templateCache_;

    std::vector<std::unique_ptr<System>> systems_;
};

} // namespace engine
#include "engine/core/FieldCodecImpl.h"
