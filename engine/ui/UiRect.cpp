/*
 * Works out where objects sit on screen by climbing to the nearest enabled canvas and then
 * applying each UiRect on the way back down. A layout holds an unturned rectangle, the transform
 * that turns it on screen, and the pixels per canvas unit. The UiRect queries recompute this on
 * each call, so they follow changes to any ancestor.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

Vec2 screenOf(const World& world) {
    if (auto* ui = world.system<UiSystem>()) return ui->screenSize();
    auto& screen = const_cast<World&>(world).screen();
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

// Rotation about z and scale of the object's transform, about a point.
Affine2 localTurn(const Transform& transform, Vec2 about) {
    glm::mat3 rotation = glm::mat3_cast(transform.localRotation());
    Vec3 scale = transform.localScale();
    glm::mat2 linear(Vec2(rotation[0]) * scale.x, Vec2(rotation[1]) * scale.y);
    // The offset keeps `about` in place. For a quarter turn about (10,0), linear takes that point
    // to (0,10), and the offset (10,-10) brings it back.
    return {linear, about - linear * about};
}

bool isIdentity(const Affine2& a) { return a.linear == glm::mat2(1.0f) && a.offset == Vec2(0); }

} // namespace

std::optional<UiLayout> layoutFor(const GameObject& object, Vec2 screen) {
    auto* canvas = object.getComponent<Canvas>();
    // An enabled canvas ends the climb and fills the whole screen, whatever UiRect it or its
    // ancestors have. A nested one therefore starts afresh.
    if (canvas && canvas->enabled()) return UiLayout{{0, 0, screen.x, screen.y}, {}, UiSystem::canvasScale(screen)};
    if (!object.parent()) return std::nullopt;
    auto parent = layoutFor(*object.parent(), screen);
    if (!parent) return std::nullopt;
    auto* rect = object.getComponent<UiRect>();
    // The object's own transform is not applied either in this case.
    if (!rect) return parent;

    const ScreenRect& p = parent->rect;
    const float scale = parent->scale;
    // Worked along x: a parent 800 wide at 0, anchors 0.25 and 0.75, sizeDelta 20, scale 2 and a
    // centred pivot give a span of 200 to 600, a size of 440, the pivot at 400 and the corner at
    // 180.
    Vec2 anchorMin = p.min() + Vec2(p.width, p.height) * rect->anchorMin;
    Vec2 anchorMax = p.min() + Vec2(p.width, p.height) * rect->anchorMax;
    Vec2 size = anchorMax - anchorMin + rect->sizeDelta * scale;
    Vec2 pivotAt = anchorMin + (anchorMax - anchorMin) * rect->pivot + rect->anchoredPosition * scale;
    Vec2 corner = pivotAt - size * rect->pivot;

    UiLayout layout{{corner.x, corner.y, size.x, size.y}, parent->toScreen, scale};
    Affine2 turn = localTurn(object.transform(), pivotAt);
    // This object's turn comes first, then its ancestors'. The rectangle itself stays unturned, so
    // children can anchor to it with plain fractions.
    if (!isIdentity(turn)) layout.toScreen = turn.then(parent->toScreen);
    return layout;
}

ScreenRect UiRect::screenRect() const {
    auto layout = layoutFor(gameObject(), screenOf(world()));
    return layout ? layout->rect : ScreenRect{};
}

std::array<Vec2, 4> UiRect::screenCorners() const {
    auto layout = layoutFor(gameObject(), screenOf(world()));
    if (!layout) return {};
    const ScreenRect& r = layout->rect;
    const Affine2& m = layout->toScreen;
    return {m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height}),
            m.apply({r.x + r.width, r.y})};
}

Vec2 UiRect::size() const {
    auto layout = layoutFor(gameObject(), screenOf(world()));
    // Without a canvas there is no parent span to add, so sizeDelta alone is the answer.
    if (!layout || layout->scale <= 0) return sizeDelta;
    return Vec2(layout->rect.width, layout->rect.height) / layout->scale;
}

void UiRect::registerClass(Registry& registry) {
    registry.add<UiRect>("UiRect")
        .field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("sizeDelta", &UiRect::sizeDelta);
}

} // namespace engine
