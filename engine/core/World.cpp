/*
 * Owns the game's objects, components, sequences, delayed calls and systems, and drives them one
 * frame at a time. frame() advances the clock, then runs fixed steps, starts, updates, sequences,
 * delayed calls, drawing and GUI, and ends with destroys and scene loads. Requests from destroy()
 * and loadScene() wait for that end. Destroyed objects and stopped sequences are first flagged and
 * only later swept out of the lists, because hooks run while those lists are being walked. A
 * standard exception thrown by a component hook is logged, and the frame goes on.
 */
#include "engine/core/World.h"

#include "engine/core/Background.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/prefs/PreferenceStore.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

namespace detail {
// Records what a suspended sequence waits for; resumeWaiting() reads it on its later passes. The
// frame number keeps a NextFrame, Seconds or Until wait from ending in the frame that asked for
// it. A wait of 0.5 seconds asked at game time 2.0 gives resumeAt 2.5 and ends in the first later
// frame at or past that time. Without a world, frame and time count as 0.
void suspendFor(Routine::Handle h, WaitState::Kind kind, double seconds, std::function<bool()> condition) {
    auto& promise = h.promise();
    World* world = promise.world;
    promise.wait.kind = kind;
    promise.wait.frame = world ? world->time().frameCount() : 0;
    promise.wait.resumeAt = (world ? world->time().time() : 0) + seconds;
    promise.wait.condition = std::move(condition);
}
} // namespace detail

World::World(WorldOptions options) : options_(std::move(options)) {
    prefs_ = std::make_unique<PreferenceStore>(options_.prefsPath.empty() ? ":memory:" : options_.prefsPath);
    rng_.seed(options_.seed ? *options_.seed : std::random_device{}());
    // An empty object from the start, so sceneSettings() can be read before a scene has loaded.
    sceneSettings_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
    readBuildList();
}

World::~World() {
    // Tear down in an orderly way so components can unregister from systems still alive.
    for (auto& object : rootObjects()) destroyNow(*object);
    // destroyNow() only flags the objects; this drops the World's references to them.
    purgeDestroyed();
    // Dropping a coroutine handle does not free its frame, so each one is destroyed by hand. The
    // systems are still there at this point, in case the locals of a frame need them as they go.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    for (auto* list : {&components_, &startQueue_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_}) list->clear();
    objects_.clear();
    systems_.clear();
}

// A missing file leaves the list empty, and then loadScene() and loadSceneAsync() refuse every
// name. When an entry is malformed, the names read before it stay.
void World::readBuildList() {
    std::ifstream in(options_.contentDir + "/build.json");
    if (!in) return;
    try {
        auto data = nlohmann::json::parse(in);
        for (auto& name : data.at("scenes")) buildScenes_.push_back(name.get<std::string>());
    } catch (const std::exception& e) {
        Log::error(options_.contentDir + "/build.json: " + e.what());
    }
}

// The upper bound is left out: (0, 3) yields 0, 1 or 2. An empty or reversed range gives the lower
// bound and takes no draw from rng_, so it does not shift the draws that follow.
int World::randomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng_);
}

float World::randomRange(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(rng_);
}

void World::setResolution(int width, int height, bool fullScreen) {
    screen_.width = width;
    screen_.height = height;
    screen_.fullScreen = fullScreen;
    screen_.changed = true;
}

// Levels outside 0 to 5 go to the nearest end: 9 becomes 5.
void World::setQualityLevel(int level, bool) { qualityLevel_ = std::clamp(level, 0, 5); }

// ---------------------------------------------------------------- objects

GameObject& World::createObject(const std::string& name) {
    auto object = std::make_shared<GameObject>(*this, name);
    objects_.push_back(object);
    return *object;
}

GameObject* World::createObject(const std::string& name, GameObject* parent) {
    if (parent && !parent->acceptsParts()) {
        Log::error("cannot create '" + name + "' under '" + parent->path() + "': that object is destroyed");
        return nullptr;
    }
    GameObject& object = createObject(name);
    if (parent) {
        object.parent_ = parent;
        parent->children_.push_back(&object);
        // A child of an inactive object starts inactive, so its components get no awake until
        // activation.
        object.activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return &object;
}

std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->parent_) roots.push_back(o.get());
    return roots;
}

// Files a new component under the per-frame hooks its class declares, so a pass need not visit
// classes that lack its hook. Without class info all hooks are assumed. While the lifecycle is
// held, awake and onEnable wait in heldLifecycle_ for resumeLifecycle().
void World::componentAttached(const std::shared_ptr<Component>& c) {
    components_.push_back(c);
    startQueue_.push_back(c);
    const uint8_t hooks = c->info_ ? c->info_->frameHooks : uint8_t(kAllFrameHooks);
    if (hooks & kFixedUpdateHook) fixedUpdaters_.push_back(c);
    if (hooks & kUpdateHook) updaters_.push_back(c);
    if (hooks & kLateUpdateHook) lateUpdaters_.push_back(c);
    if (hooks & kGuiHook) guiDrawers_.push_back(c);
    if (lifecycleHold_ > 0) heldLifecycle_.push_back(c);
    else awakeAndEnable(*c);
}

// Holds nest, so only the outermost release delivers the calls. The list is moved out first
// because an awake may begin another hold and fill heldLifecycle_ while this loop runs. Components
// that died in the meantime fail to lock and are passed over.
void World::resumeLifecycle() {
    if (--lifecycleHold_ > 0) return;
    auto held = std::move(heldLifecycle_);
    heldLifecycle_.clear();
    for (auto& weak : held)
        if (auto c = weak.lock()) awakeAndEnable(*c);
}

// May be called repeatedly: awoken_ and enableDelivered_ are set before the hooks run, so a nested
// call delivers nothing twice. A component on an inactive object gets nothing here and has its
// turn when activationChanged() reports the object active.
void World::awakeAndEnable(Component& c) {
    if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        safeCall(c, "awake", [&] { c.awake(); });
    }
    // Tested afresh because awake() may have disabled or destroyed the component, or deactivated
    // its object.
    if (c.enabled_ && !c.enableDelivered_ && !c.destroyed_ && c.owner_->activeInHierarchy()) {
        c.enableDelivered_ = true;
        safeCall(c, "joining systems", [&] { c.joinSystems(); });
        safeCall(c, "onEnable", [&] { c.onEnable(); });
    }
}

// Does nothing unless the enable was delivered, which keeps the two sides paired. The systems are
// left last, so onDisable can still use them.
void World::deliverDisable(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    safeCall(c, "onDisable", [&] { c.onDisable(); });
    safeCall(c, "leaving systems", [&] { c.leaveSystems(); });
}

void World::activationChanged(GameObject& object, bool nowActive) {
    if (lifecycleHold_ > 0) return; // the held components get their calls when the load ends
    // A copy, because the hooks called below may attach components to this object.
    auto components = object.components_;
    for (auto& c : components) {
        if (c->destroyed_) continue;
        if (nowActive) {
            awakeAndEnable(*c);
        } else {
            // Deactivation ends the component's sequences, and activation does not bring them
            // back. Its delayed calls stay in invokes_ and still run while the object is inactive.
            stopRoutines(*c, nullptr);
            deliverDisable(*c);
        }
    }
}

// Queues the object by weak pointer, so one destroyed earlier by other means is passed over when
// its turn comes. A negative delay counts as 0. With a delay, the object is not marked pending
// until destroyNow() reaches it.
void World::destroy(GameObject& object, float delaySeconds) {
    if (object.destroyed_) return;
    if (delaySeconds <= 0) object.destroyPending_ = true;
    destroys_.push_back({object.weak_from_this(), {}, time_.time() + std::max(0.0f, delaySeconds)});
}

void World::destroy(Component& component) {
    destroys_.push_back({{}, component.weak_from_this(), time_.time()});
}

void World::destroyImmediate(GameObject& object) { destroyNow(object); }

// Marks the root because replaceScene() tests only roots; the whole tree survives with it.
void World::dontDestroyOnLoad(GameObject& object) { object.root()->survivesLoad_ = true; }

// Stops the component's sequences and delayed calls before its last hooks run. onDestroy goes only
// to a component that had its awake, so one that was never active ends without a call. The memory
// stays until purgeDestroyed() drops the references.
void World::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    stopRoutines(c, nullptr);
    cancelInvokes(c, nullptr);
    deliverDisable(c);
    if (c.awoken_) safeCall(c, "onDestroy", [&] { c.onDestroy(); });
    c.destroyed_ = true;
    needsPurge_ = true;
}

void World::destroyNow(GameObject& object) {
    if (object.destroyed_) return;
    // Holds the object through the hooks below, should one of them drop the other references.
    auto keepAlive = object.shared_from_this();
    // From here on the object takes no new child or component: the walks below would miss it.
    object.destroyPending_ = true;
    // Copied because each child removes itself from children_ as it is destroyed. Children go
    // first: with B under A, the components of B get onDestroy before those of A.
    auto children = object.children_;
    for (auto* child : children) destroyNow(*child);
    auto components = object.components_;
    for (auto& c : components) destroyComponentNow(*c);
    object.destroyed_ = true;
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
    }
    object.children_.clear();
    needsPurge_ = true;
}

// A component is shared by its owner, components_, and the start and hook lists, so all of them
// must let go before its memory is freed. needsPurge_ spares frames without a destroy these walks.
// Erasing shifts the entries, so no walk over these lists may span this call.
void World::purgeDestroyed() {
    if (!needsPurge_) return;
    needsPurge_ = false;
    std::erase_if(components_, [](auto& c) { return c->destroyed_; });
    for (auto* list : {&startQueue_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_})
        std::erase_if(*list, [](auto& c) { return c->destroyed_; });
    for (auto& o : objects_)
        if (!o->destroyed_) std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    std::erase_if(objects_, [](auto& o) { return o->destroyed_; });
}

// Due requests are copied out and removed before any is carried out, because an onDestroy may call
// destroy() and grow destroys_. Such a new request waits for the next pass, even with no delay.
void World::runPendingDestroys() {
    double now = time_.time();
    auto due = [now](const PendingDestroy& d) { return d.due <= now; };
    std::vector<PendingDestroy> ready;
    for (auto& d : destroys_)
        if (due(d)) ready.push_back(d);
    std::erase_if(destroys_, due);
    for (auto& d : ready) {
        if (auto o = d.object.lock()) destroyNow(*o);
        if (auto c = d.component.lock()) destroyComponentNow(*c);
    }
}

// ---------------------------------------------------------------- lookups

GameObject* World::find(const std::string& nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos) {
        // "Car/Wheel" and "/Car/Wheel" mean the same: each root named Car is asked for Wheel until
        // one gives an active object.
        std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
        std::string first = path.substr(0, path.find('/'));
        std::string rest = path.substr(path.find('/') + 1);
        for (auto& o : objects_)
            if (!o->destroyed_ && !o->parent_ && o->name == first)
                if (auto* found = o->findChild(rest); found && found->activeInHierarchy()) return found;
        return nullptr;
    }
    // Objects stand in creation order, so the oldest active one wins when names repeat.
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name == nameOrPath) return o.get();
    return nullptr;
}

GameObject* World::findWithTag(const std::string& tag) {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

GameObject* World::instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation, GameObject* parent) {
    std::string refusal;
    std::string file = templateFile(options_.contentDir, templateName, &refusal);
    if (file.empty()) {
        Log::error("cannot instantiate template '" + templateName + "': " + refusal);
        return nullptr;
    }
    // Parsed data is kept by template name, so further copies skip the parsing. A failed parse is
    // erased again, and the next call retries it.
    auto& cached = templateCache_[templateName];
    if (!cached) {
        std::string error;
        cached = parseJsonFile(file, &error);
        if (!cached) {
            Log::error("cannot instantiate template '" + templateName + "': " + error);
            templateCache_.erase(templateName);
            return nullptr;
        }
    }
    Pose pose{position, rotation};
    LoadReport report = instantiateData(*this, *cached, file, parent, &pose);
    // When the template makes several roots, the caller gets only the first.
    return report.roots.empty() ? nullptr : report.roots.front();
}

// ---------------------------------------------------------------- sequences

uint64_t World::startRoutine(Component& owner, Routine routine, const std::string& name) {
    // release() hands over the coroutine frame, so from here each path must store the handle or
    // destroy it. The routine runs up to its first wait before this call returns. An id of 0 means
    // it did not start.
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    if (owner.isDestroyed() || !owner.gameObject().activeInHierarchy()) {
        Log::error("sequence '" + name + "' cannot start: '" + owner.gameObject().path() + "' is inactive");
        handle.destroy();
        return 0;
    }
    // Must come before the first resume, because suspendFor() reads the clock through it.
    handle.promise().world = this;
    uint64_t id = nextRoutineId_++;
    routines_.push_back({handle, owner.weak_from_this(), name, id, false});
    resumeRoutine(routines_.back());
    return id;
}

void World::resumeRoutine(RunningRoutine& entry) {
    // `entry` may move when the routine starts another one; work on copies.
    Routine::Handle handle = entry.handle;
    uint64_t id = entry.id;
    // The lock keeps the owner alive while its routine runs, even if the routine destroys it.
    auto owner = entry.owner.lock();
    if (!owner || owner->destroyed_ || handle.done()) {
        entry.stopped = true;
        return;
    }
    // Running matches no case in resumeWaiting(), so a routine already on the call stack is not
    // resumed again. Its next wait overwrites the kind.
    handle.promise().wait.kind = WaitState::Kind::Running;
    ++routineDepth_;
    handle.resume();
    --routineDepth_;
    // The failure was stored in the promise; rethrowing it here gets at its message for the log.
    if (handle.promise().error) {
        try {
            std::rethrow_exception(handle.promise().error);
        } catch (const std::exception& e) {
            reportFailure(*owner, "sequence", e.what());
        } catch (...) {
            reportFailure(*owner, "sequence", "unknown failure");
        }
        handle.promise().error = nullptr;
    }
    if (handle.done())
        for (auto& r : routines_)
            if (r.id == id) r.stopped = true;
}

// Runs twice a frame: after update for NextFrame, Seconds and Until, and after the GUI for
// EndOfFrame. Each sequence is resumed at most once per call, so a loop that waits for the end of
// the frame advances once a frame.
void World::resumeWaiting(bool endOfFrame) {
    const uint64_t frame = time_.frameCount();
    const double now = time_.time();
    // Snapshot by id: sequences started while resuming wait for their own turn.
    std::vector<uint64_t> ids;
    ids.reserve(routines_.size());
    for (auto& r : routines_) ids.push_back(r.id);
    size_t cursor = 0;
    for (uint64_t id : ids) {
        // routines_ only grows during this pass, so the entry is at or after `cursor`.
        while (cursor < routines_.size() && routines_[cursor].id != id) ++cursor;
        if (cursor >= routines_.size()) break;
        RunningRoutine& r = routines_[cursor];
        if (r.stopped || r.handle.done()) continue;
        const WaitState& wait = r.handle.promise().wait;
        bool ready = false;
        if (endOfFrame) {
            // No frame test here: a wait begun earlier in this frame ends with this frame.
            ready = wait.kind == WaitState::Kind::EndOfFrame;
        } else if (wait.frame < frame) {
            switch (wait.kind) {
            case WaitState::Kind::NextFrame: ready = true; break;
            case WaitState::Kind::Seconds: ready = now >= wait.resumeAt; break;
            case WaitState::Kind::Until: {
                auto owner = r.owner.lock();
                // A condition that throws is logged and leaves ready false, so it is asked again
                // next frame. An empty condition counts as met.
                if (owner) safeCall(*owner, "sequence condition", [&] { ready = !wait.condition || wait.condition(); });
                break;
            }
            default: break;
            }
        }
        if (ready) resumeRoutine(routines_[cursor]);
    }
    sweepRoutines();
}

void World::sweepRoutines() {
    // A coroutine must not be destroyed while it executes. A depth above 0 means one is on the
    // call stack, so the sweep is left to a later pass.
    if (routineDepth_ > 0) return;
    for (auto& r : routines_)
        if (r.stopped && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// Only flags the entries, since the caller may itself be one of these sequences; sweepRoutines()
// frees them later. A null name stops all of the owner's sequences.
void World::stopRoutines(Component& owner, const std::string* name) {
    for (auto& r : routines_) {
        if (r.stopped) continue;
        auto o = r.owner.lock();
        if (o.get() == &owner && (!name || r.name == *name)) r.stopped = true;
    }
}

bool World::isRoutineRunning(const Component& owner, const std::string& name) const {
    for (auto& r : routines_)
        if (!r.stopped && r.name == name && r.owner.lock().get() == &owner) return true;
    return false;
}

void World::addInvoke(Component& owner, const std::string& op, float delay, float repeat) {
    // Looked up now so a bad name is logged at the request, then again by name when due. Only
    // operations without argument qualify, because runInvokes() passes an empty one.
    const OpInfo* info = owner.info_ ? owner.info_->op(op) : nullptr;
    if (!info || info->arg != ArgKind::None) {
        Log::error("delayed call '" + op + "': " + owner.className() + " on '" + owner.gameObject().path() +
                   "' has no such operation without argument");
        return;
    }
    invokes_.push_back({owner.weak_from_this(), op, time_.time() + std::max(0.0f, delay), repeat, time_.frameCount(), false});
}

// Flags rather than erases, so an operation can cancel calls while runInvokes() walks the list.
void World::cancelInvokes(Component& owner, const std::string* op) {
    for (auto& i : invokes_)
        if (i.owner.lock().get() == &owner && (!op || i.op == *op)) i.cancelled = true;
}

bool World::isInvoking(const Component& owner, const std::string& op) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.op == op && i.owner.lock().get() == &owner) return true;
    return false;
}

void World::runInvokes() {
    const double now = time_.time();
    const uint64_t frame = time_.frameCount();
    size_t count = invokes_.size(); // calls added while running wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || invokes_[i].due > now || invokes_[i].frame >= frame) continue;
        auto owner = invokes_[i].owner.lock();
        if (!owner || owner->destroyed_) {
            invokes_[i].cancelled = true;
            continue;
        }
        // Copied because the call may add to invokes_ and move its entries.
        std::string op = invokes_[i].op;
        // Counts from the last due time, not from now, so the rhythm does not drift: due 1.0 with
        // repeat 0.5 gives 1.5, then 2.0. A call several periods late catches up by one run per
        // frame.
        if (invokes_[i].repeat > 0) invokes_[i].due += invokes_[i].repeat;
        else invokes_[i].cancelled = true;
        if (const OpInfo* info = owner->info_ ? owner->info_->op(op) : nullptr)
            safeCall(*owner, op.c_str(), [&] { info->call(*owner, OpArg{}); });
    }
    std::erase_if(invokes_, [](const PendingInvoke& i) { return i.cancelled; });
}

void World::reportFailure(Component& c, const char* what, const char* message) {
    std::string where = c.owner_ ? c.owner_->path() : "?";
    Log::error(std::string(what) + " of " + c.className() + " on '" + where + "': " + message);
}

// ---------------------------------------------------------------- frame

void World::forEachComponent(std::vector<std::shared_ptr<Component>>& list, const char* what, void (Component::*hook)()) {
    // Components added during the pass wait for the next one.
    size_t count = list.size();
    // Goes by index because a hook may attach components and make the list reallocate.
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i].get();
        // Tested at each turn, as an earlier hook in this pass may have disabled or destroyed the
        // component.
        if (c->destroyed_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            reportFailure(*c, what, e.what());
        }
    }
}

void World::frame(float realDeltaSeconds) {
    ++time_.frameCount_;
    // A long stall is cut to maximumDeltaTime, which also bounds the fixed steps this frame has to
    // catch up on.
    float real = std::clamp(realDeltaSeconds, 0.0f, Time::maximumDeltaTime);
    time_.unscaledDeltaTime_ = real;
    time_.unscaledTime_ += real;
    // A timeScale_ of 0.5 turns 0.02 real seconds into 0.01 of game time. At 0 no fixed steps come
    // due, but update still runs.
    time_.deltaTime_ = real * time_.timeScale_;
    time_.time_ += time_.deltaTime_;

    // (1) input
    for (auto& s : systems_) s->beginFrame(*this);

    auto runStarts = [this] {
        // Only components not yet started are queued; sleeping ones wait there for activation.
        // Components created by a start are started in the same pass, before their first update.
        for (size_t i = 0; i < startQueue_.size(); ++i) {
            // A copy of the pointer, since start() may queue more components and move the entries.
            auto c = startQueue_[i];
            if (c->started_ || c->destroyed_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
            // Set before the call, so a start() that throws is not tried again.
            c->started_ = true;
            safeCall(*c, "start", [&] { c->start(); });
        }
        std::erase_if(startQueue_, [](auto& c) { return c->started_ || c->destroyed_; });
    };

    // (2) fixed steps on game time
    time_.fixedAccumulator_ += time_.deltaTime_;
    const float step = time_.fixedDeltaTime_;
    // When a step is due, fixedUpdate comes before update, so waiting starts must run here first.
    if (time_.fixedAccumulator_ >= step) runStarts();
    while (time_.fixedAccumulator_ >= step) {
        // With a step of 0.02, 0.05 gathered seconds give two steps and leave 0.01 for the next
        // frame.
        time_.fixedAccumulator_ -= step;
        time_.fixedTime_ += step;
        time_.inFixedStep_ = true;
        forEachComponent(fixedUpdaters_, "fixedUpdate", &Component::fixedUpdate);
        for (auto& s : systems_) s->physicsStep(*this, step);
        time_.inFixedStep_ = false;
    }
    // Ties the fixed clock to game time less the unspent remainder, for example 10.05 - 0.01 =
    // 10.04, and never lets it run backwards.
    time_.fixedTime_ = std::max(time_.fixedTime_, time_.time_ - time_.fixedAccumulator_);

    // (3) start, update, sequences, delayed calls
    runStarts();
    forEachComponent(updaters_, "update", &Component::update);
    resumeWaiting(false);
    runInvokes();

    // (4) late update
    forEachComponent(lateUpdaters_, "lateUpdate", &Component::lateUpdate);

    // (5) visibility and rendering; (6) GUI
    for (auto& s : systems_) s->render(*this);
    for (auto& s : systems_) s->beginGui(*this);
    forEachComponent(guiDrawers_, "onGUI", &Component::onGUI);
    for (auto& s : systems_) s->gui(*this);

    // (7) end of frame sequences; (8) destroys, then a pending scene load
    resumeWaiting(true);
    // Comes after drawing, so an object marked during this frame is still drawn in it.
    runPendingDestroys();
    purgeDestroyed();
    applyPendingLoad();
    prefs_->commit();
    for (auto& s : systems_) s->endFrame(*this);
}

void World::runFrames(int count, float realDeltaSeconds) {
    // quit() takes effect between frames; the current one runs to its end.
    for (int i = 0; i < count && !quit_; ++i) frame(realDeltaSeconds);
}

// ---------------------------------------------------------------- scenes

std::string World::sceneFile(const std::string& name) const { return options_.contentDir + "/scenes/" + name + ".json"; }

bool World::loadScene(const std::string& name) {
    if (std::find(buildScenes_.begin(), buildScenes_.end(), name) == buildScenes_.end()) {
        Log::error("scene '" + name + "' is not in the build list");
        return false;
    }
    // A later request in the same frame replaces this one.
    pendingLoad_ = name;
    return true;
}

bool World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        Log::error("scene build index " + std::to_string(buildIndex) + " is outside the build list");
        return false;
    }
    return loadScene(buildScenes_[buildIndex]);
}

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(const std::string& name) {
    if (std::find(buildScenes_.begin(), buildScenes_.end(), name) == buildScenes_.end()) {
        Log::error("scene '" + name + "' is not in the build list");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName_ = name;
    op->file_ = sceneFile(name);
    op->requestedInFrame_ = time_.frameCount();
    SceneLoadOperation* raw = op.get();
    op->parse_ = runInBackground([file = op->file_, raw] {
        std::string error;
        auto parsed = parseJsonFile(file, &error);
        if (!parsed) Log::error(error);
        // Set after a failed parse too: progress() then shows 0.9 until applyPendingLoad() marks
        // the load done. It is atomic because the task may run on another thread.
        raw->parsed_ = true;
        return parsed;
    });
    // This reference lasts until the result is collected, so the task's raw pointer stays valid
    // when the caller drops the operation.
    asyncLoads_.push_back(op);
    return op;
}

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        Log::error("scene build index " + std::to_string(buildIndex) + " is outside the build list");
        return nullptr;
    }
    return loadSceneAsync(buildScenes_[buildIndex]);
}

// Gives -1 when the active scene is not in the build list, as can happen after loadSceneNow(),
// which does not consult it.
int World::activeSceneIndex() const {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), activeScene_);
    return it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
}

const nlohmann::json& World::sceneSettings() const { return *sceneSettings_; }

bool World::setSky(const std::string& name) {
    auto asset = assets_.get(skyKind_, name);
    // An unknown name leaves the present sky in place.
    if (!asset) {
        Log::error("unknown sky material '" + name + "'");
        return false;
    }
    sky_ = std::move(asset);
    return true;
}

bool World::loadSceneNow(const std::string& name) {
    std::string error;
    // Parsed before anything is torn down, so a bad file leaves the current scene as it was.
    auto data = parseJsonFile(sceneFile(name), &error);
    if (!data) {
        Log::error(error);
        return false;
    }
    replaceScene(name, *data);
    return true;
}

void World::applyPendingLoad() {
    // A background load finishes at the end of the first frame after the one that asked for it,
    // waiting for the parse if need be, so runs repeat frame for frame.
    for (auto& op : asyncLoads_) {
        // A load asked for in frame 7 is passed over at the end of frame 7 and completed at the
        // end of frame 8.
        if (op->done_ || op->requestedInFrame_ >= time_.frameCount()) continue;
        // Blocks until the parse is done; under a deferred launch the parse itself runs here.
        auto data = op->parse_.get();
        op->done_ = true;
        if (data) replaceScene(op->sceneName_, *data);
        pendingLoad_.reset(); // the latest request wins; a background load finishing now replaces it
    }
    std::erase_if(asyncLoads_, [](auto& op) { return op->done_; });
    if (pendingLoad_) {
        // Copied and cleared before the load, so a loadScene() call made by the new scene's hooks
        // is kept for the next frame.
        std::string name = *pendingLoad_;
        pendingLoad_.reset();
        loadSceneNow(name);
    }
}

void World::replaceScene(const std::string& name, const nlohmann::json& data) {
    for (auto* root : rootObjects())
        if (!root->survivesLoad_) destroyNow(*root);
    destroys_.clear();
    purgeDestroyed();
    // What the last scene held goes before the next one is built, so both are never held at once.
    for (auto& s : systems_) s->sceneUnloaded(*this);
    // The load cancels the destroy requests of the objects that survive it.
    for (auto& o : objects_) o->destroyPending_ = false;
    // Set before the objects are built, so hooks that run during the build already read the new
    // name.
    activeScene_ = name;
    ++sceneLoads_;
    *sceneSettings_ = data.contains("environment") ? data["environment"] : nlohmann::json::object();
    // A scene that names no sky gets none, rather than keeping the last one.
    sky_ = nullptr;
    if (data.contains("sky") && data["sky"].is_string()) setSky(data["sky"].get<std::string>());
    instantiateData(*this, data, sceneFile(name), nullptr, nullptr);
    for (auto& s : systems_) s->sceneLoaded(*this);
    prefs_->checkpoint(); // a safe moment to move saved progress out of the write-ahead log
}

} // namespace engine
