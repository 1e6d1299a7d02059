/*
 * Runs the UI each frame: it routes touches to widgets, rebuilds the draw list from the live
 * canvases and, when a surface has a GL context, paints that list with the immediate GUI's on top.
 * Drawing and hit testing share the same canvas order and tree walk, so the graphic painted last
 * is the first to be hit. A touch belongs to the object it went down on until it ends; presses_
 * keeps that link per finger, weakly, so a widget may vanish in the middle of a press.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/GlShaders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <functional>

namespace engine {

namespace {

bool live(const Component& c) { return !c.isDestroyed() && c.enabled() && c.gameObject().activeInHierarchy(); }

// Objects under a canvas in drawing order (parents before children, earlier siblings first),
// skipping inactive ones and nested canvases, which draw as canvases of their own. Runs every
// frame: no copies, no allocation.
template <class Visit>
void walk(GameObject& object, bool isRoot, Visit& visit) {
    if (!object.activeInHierarchy() || object.isDestroyed()) return;
    if (!isRoot) {
        auto* nested = object.getComponent<Canvas>();
        // Walking into an enabled nested canvas would draw its content twice. A disabled one is
        // treated as an ordinary object.
        if (nested && nested->enabled()) return;
    }
    visit(object);
    const auto& children = object.children();
    // The size is read again at each step, since a visit can run component code that changes the
    // children.
    for (size_t i = 0; i < children.size(); ++i) walk(*children[i], false, visit);
}

// Calls `f` for each live component of type T on the object, in order.
template <class T, class F>
void forEachLive(const GameObject& object, F&& f) {
    for (const auto& c : object.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && live(*t)) f(*t);
}

// Returns shared pointers so that a handler which removes a component does not free it while the
// caller still goes through the list.
std::vector<std::shared_ptr<Component>> handlersOn(const GameObject& object) {
    std::vector<std::shared_ptr<Component>> out;
    for (auto& c : object.components())
        if (live(*c) && dynamic_cast<PointerHandler*>(c.get())) out.push_back(c);
    return out;
}

// The first object from the hit graphic upwards that handles pointers.
GameObject* handlerObject(Graphic* hit) {
    // This is how a touch on a label inside a button reaches the button. Objects whose handlers
    // are all disabled are passed over.
    for (GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent())
        if (!handlersOn(*o).empty()) return o;
    return nullptr;
}

} // namespace

float UiSystem::canvasScale(Vec2 screen) {
    // The smaller ratio makes the whole reference canvas fit: a screen twice its width but 1.5
    // times its height gets 1.5. An empty screen gives 1, so the scale stays positive for those
    // who divide by it.
    float scale = std::min(screen.x / referenceWidth, screen.y / referenceHeight);
    return scale > 0 ? scale : 1;
}

UiSystem::UiSystem(World& world) : world_(world), gui_(*this) {}

UiSystem::~UiSystem() = default;

void UiSystem::setSurface(std::unique_ptr<UiSurface> surface) {
    // The renderer's GL objects belong to the old surface's context, so it goes first, while that
    // surface still exists. gui() makes a new one when needed.
    renderer_.reset();
    surface_ = std::move(surface);
}

Vec2 UiSystem::screenSize() const {
    // The real drawable size wins once there is a context; until then the world's screen settings
    // stand in for it.
    if (surface_ && surface_->hasContext())
        return {static_cast<float>(surface_->drawableWidth()), static_cast<float>(surface_->drawableHeight())};
    const ScreenSettings& screen = world_.screen();
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

std::shared_ptr<Font> UiSystem::defaultFont() {
    // A failure is remembered too, so a missing font is not searched for again by each label in
    // each frame.
    if (!defaultFont_ && !defaultFontMissing_) {
        defaultFont_ = world_.assets().get<Font>(Font::defaultName);
        if (!defaultFont_) defaultFont_ = Font::load(world_.options().contentDir, Font::defaultName, world_.options().cacheDir);
        defaultFontMissing_ = !defaultFont_;
    }
    return defaultFont_;
}

void UiSystem::addCanvas(Canvas& canvas) {
    // Adding a canvas twice has no effect; a second entry would draw it twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

// The list holds plain pointers, so a canvas has to be removed before it is destroyed.
void UiSystem::removeCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

const std::vector<Canvas*>& UiSystem::sortedCanvases() const {
    // Kept between frames; an insertion sort keeps equal orders as added, without a buffer.
    sorted_.clear();
    for (Canvas* c : canvases_) {
        if (!live(*c)) continue;
        sorted_.push_back(c);
        // Orders 0, 2, 1 arrive as 0, then 0 2; the 1 then swaps past the 2 and stops at the 0.
        // The strict comparison is what leaves equal orders as they were added.
        for (size_t i = sorted_.size() - 1; i > 0 && sorted_[i - 1]->sortingOrder > c->sortingOrder; --i)
            std::swap(sorted_[i - 1], sorted_[i]);
    }
    return sorted_;
}

UiSystem::OrderedGraphics UiSystem::graphicsInOrder() const {
    OrderedGraphics out;
    auto visit = [&](GameObject& o) {
        // The last modal panel in drawing order is the topmost: what drew before it is behind.
        auto* modal = o.getComponent<ModalPanel>();
        // Set before the panel's own graphics are added, so these stay reachable. With five
        // graphics drawn before it, the index is 5 and entries 0 to 4 cannot be hit; a later panel
        // overwrites it.
        if (modal && live(*modal)) out.firstReachable = out.graphics.size();
        forEachLive<Graphic>(o, [&](Graphic& g) { out.graphics.push_back(&g); });
    };
    for (Canvas* canvas : sortedCanvases()) walk(canvas->gameObject(), true, visit);
    return out;
}

std::optional<UiLayout> UiSystem::layoutOf(const GameObject& object) const { return layoutFor(object, screenSize()); }

std::optional<ScreenRect> UiSystem::screenRect(const GameObject& object) const {
    if (!object.activeInHierarchy()) return std::nullopt;
    auto layout = layoutOf(object);
    if (!layout) return std::nullopt;
    const ScreenRect& r = layout->rect;
    // Starts inside out, so the first corner sets both limits. The result is the upright box
    // around the turned rectangle, which can be larger than the rectangle itself.
    Vec2 lo(1e30f), hi(-1e30f);
    for (Vec2 corner : {Vec2(r.x, r.y), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y + r.height), Vec2(r.x + r.width, r.y)}) {
        Vec2 p = layout->toScreen.apply(corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return ScreenRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 UiSystem::screenCenter(const GameObject& object) const {
    if (!object.activeInHierarchy()) return {0, 0};
    auto layout = layoutOf(object);
    return layout ? layout->toScreen.apply(layout->rect.center()) : Vec2(0, 0);
}

Graphic* UiSystem::raycast(Vec2 position) const {
    // While covered_ is set no graphic is hit, so a new touch finds no widget and a release does
    // not count as over one.
    if (covered_) return nullptr;
    Vec2 screen = screenSize();
    const OrderedGraphics ordered = graphicsInOrder();
    // Goes from the topmost graphic down. The test comes before the decrement, so the unsigned
    // index cannot wrap: with 8 graphics and firstReachable 5 it visits 7, 6 and 5.
    for (size_t i = ordered.graphics.size(); i-- > ordered.firstReachable;) {
        Graphic* g = ordered.graphics[i];
        if (!g->raycastTarget) continue;
        auto layout = layoutFor(g->gameObject(), screen);
        // The point is taken back into the unturned layout, so a rotated widget is hit by its true
        // shape and not its bounding box.
        if (layout && layout->rect.contains(layout->toScreen.inverse().apply(position))) return g;
    }
    return nullptr;
}

void UiSystem::dispatch(GameObject& object, const std::function<void(PointerHandler&)>& call) {
    // Checked again right before each call, because an earlier handler may have disabled or
    // destroyed this one.
    for (auto& c : handlersOn(object))
        if (live(*c)) world_.safeCall(*c, "pointer event", [&] { call(*dynamic_cast<PointerHandler*>(c.get())); });
}

void UiSystem::routePointers(World& world) {
    auto* input = world.system<Input>();
    if (!input) return;
    for (const Touch& touch : input->touches()) {
        PointerEvent e{touch.fingerId, touch.position, touch.deltaPosition, touch.position};
        auto press = presses_.find(touch.fingerId);
        // Null when the finger pressed nothing or the pressed object is gone; its moves and
        // release are then dropped.
        std::shared_ptr<GameObject> pressed = press != presses_.end() ? press->second.handler.lock() : nullptr;
        if (press != presses_.end()) e.pressPosition = press->second.pressPosition;

        switch (touch.phase) {
        case TouchPhase::Began: {
            // The finger went down again with no end seen for its last press, so the old widget is
            // released first, as not over, and does not stay pressed.
            if (pressed) dispatch(*pressed, [&](PointerHandler& h) { h.pointerUp(e, false); });
            presses_.erase(touch.fingerId);
            e.pressPosition = touch.position;
            if (GameObject* target = handlerObject(raycast(touch.position))) {
                // From here the finger's moves and release go to this object, even when it slides
                // off.
                presses_[touch.fingerId] = {target->weak_from_this(), touch.position};
                dispatch(*target, [&](PointerHandler& h) { h.pointerDown(e); });
            }
            break;
        }
        case TouchPhase::Moved:
            if (pressed) dispatch(*pressed, [&](PointerHandler& h) { h.pointerDrag(e); });
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (pressed) {
                // Only an ended touch whose position still leads to the same handler object counts
                // as over. A cancelled one never does, so a Toggle, for example, does not flip.
                bool over = touch.phase == TouchPhase::Ended && handlerObject(raycast(touch.position)) == pressed.get();
                dispatch(*pressed, [&](PointerHandler& h) { h.pointerUp(e, over); });
            }
            presses_.erase(touch.fingerId);
            break;
        }
    }
}

void UiSystem::beginFrame(World& world) { routePointers(world); }

void UiSystem::beginGui(World& world) { gui_.beginFrame(world, screenSize()); }

void UiSystem::drawCanvases() {
    drawList_.clear();
    Vec2 screen = screenSize();
    auto visit = [&](GameObject& o) {
        bool drawsSomething = false;
        // Refreshing comes before this object's graphics are drawn and before its children are
        // visited, so a change of state shows in the same frame.
        forEachLive<Selectable>(o, [&](Selectable& s) { world_.safeCall(s, "refresh", [&] { s.refresh(); }); });
        // A layout means climbing to the canvas, so objects without a live graphic are spared it.
        forEachLive<Graphic>(o, [&](Graphic&) { drawsSomething = true; });
        if (!drawsSomething) return;
        auto layout = layoutFor(o, screen);
        if (!layout) return;
        forEachLive<Graphic>(o, [&](Graphic& g) {
            if (g.shown()) world_.safeCall(g, "draw", [&] { g.draw(drawList_, *layout); });
        });
    };
    for (Canvas* canvas : sortedCanvases()) walk(canvas->gameObject(), true, visit);
}

void UiSystem::gui(World&) {
    // The list is built before the check for a context, so it is also filled when nothing can be
    // painted.
    drawCanvases();
    if (!surface_ || !surface_->hasContext()) return;
    surface_->bindFrameTarget();
    // Made on first use, because compiling shaders needs the context that has just been confirmed.
    if (!renderer_)
        renderer_ = std::make_unique<UiRenderer>(
            ShaderSources::forCurrentContext(world_.options().contentDir + "/shaders", world_.options().cacheDir));
    // Both lists keep their addresses for the system's life, so the pointers are gathered once.
    // The GUI's list comes second and covers the canvases.
    if (drawnLists_.empty()) drawnLists_ = {&drawList_, &gui_.drawList()};
    renderer_->draw(drawnLists_, screenSize());
}

size_t UiSystem::texturesOnGpu() const { return renderer_ ? renderer_->texturesOnGpu() : 0; }

void UiSystem::sceneUnloaded(World& world) {
    // The next scene shows other pictures and text sizes: its own are uploaded again, and its
    // glyph atlases read back from the cache, as it first draws them.
    if (renderer_) renderer_->forgetTextures();
    world.assets().forEach<Font>([](Font& font) { font.releaseCachedAtlases(); });
}

void UiSystem::sceneLoaded(World&) {
    // Pointers held across a load belong to widgets that are gone.
    presses_.clear();
}

} // namespace engine
