/*
 * Makes sprites in two ways: by drawing named shapes from distance functions, or by decoding an
 * image file. rasterise samples a shape at each pixel centre into a coverage-only texture, while a
 * file fills an rgba texture. load tries the generated names first, so sprites/wheel.png is not
 * reached under the name wheel. A failed load ends in a log line and null.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Signed distance in pixels (negative inside) of a shape at a pixel centre.
using Shape = std::function<float(Vec2)>;

// half includes the rounded corners: adding radius to q shrinks the box to an inner core, and
// subtracting it at the end grows it back with round corners. The length term measures points
// outside the core, the min term those inside. With half 10 by 10 and radius 2, the centre has q =
// -8 and gives -8 - 2 = -10.
float box(Vec2 p, Vec2 center, Vec2 half, float radius) {
    Vec2 q = glm::abs(p - center) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float disc(Vec2 p, Vec2 center, float radius) { return glm::length(p - center) - radius; }

// A convex polygon given counter-clockwise (y up); close enough to a true distance for edges.
float convex(Vec2 p, std::initializer_list<Vec2> points) {
    std::vector<Vec2> v(points);
    float d = -1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
        Vec2 a = v[i], b = v[(i + 1) % v.size()];
        // Neighbouring points must differ, since a zero-length edge cannot be normalised.
        Vec2 edge = glm::normalize(b - a);
        // A clockwise quarter turn points an edge out of a counter-clockwise polygon; points
        // listed clockwise would swap inside and outside.
        Vec2 outward(edge.y, -edge.x);
        // Inside, the distances to all edge lines are negative and the largest belongs to the
        // nearest edge; outside, at least one is positive and wins.
        d = std::max(d, glm::dot(p - a, outward));
    }
    return d;
}

std::shared_ptr<Sprite> rasterise(int width, int height, const Shape& shape, Vec4 border = {0, 0, 0, 0}) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<UiTexture>();
    sprite->texture->width = width;
    sprite->texture->height = height;
    // White shapes: the coverage alone.
    sprite->texture->coverage.resize(static_cast<size_t>(width) * height);
    sprite->border = border;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // Shapes are written with y up; texture rows run top down.
            Vec2 p(x + 0.5f, height - row - 0.5f);
            // The edge fades over one pixel: a distance of -0.5 or less is full coverage, 0.5 or
            // more is none, and 0 gives 0.5, stored as 128.
            float coverage = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
            sprite->texture->coverage[static_cast<size_t>(row) * width + x] = static_cast<uint8_t>(std::lround(coverage * 255));
        }
    return sprite;
}

float wheelShape(Vec2 p) {
    const Vec2 c(128, 128);
    // Taking the absolute distance to a circle and subtracting 14 leaves a band, here from radius
    // 94 to 122.
    float rim = std::abs(disc(p, c, 108)) - 14;
    float hub = disc(p, c, 30);
    Vec2 d = p - c;
    // Spokes left, right and down from the hub to the rim.
    float horizontal = box(p, c, {100, 9}, 4);
    // The spoke reaches from the centre to 110 below it, past the rim's inner edge at 94, so no
    // gap shows.
    float down = box(p, c + Vec2(0, -55), {9, 55}, 4);
    // The huge distance cannot win the min below. Nothing visible is lost above 20, as the
    // horizontal spoke ends at 9.
    float spokes = d.y > 20 ? 1e9f : std::min(horizontal, down);
    // The smallest distance joins shapes into one.
    return std::min({rim, hub, spokes});
}

float pedalShape(Vec2 p) {
    float body = box(p, {48, 80}, {44, 76}, 14);
    // Grooves across the pad, cut out of the body.
    float grooves = 1e9f;
    // The grooves are centred at y 36, 58, 80, 102 and 124, with the middle one at the centre of
    // the pad.
    for (int i = 0; i < 5; ++i) grooves = std::min(grooves, box(p, {48, 36.0f + i * 22}, {30, 3}, 2));
    // Inside a groove the distance is negative, so its negation is positive and wins the max: the
    // point counts as outside the pad.
    return std::max(body, -grooves);
}

float arrowShape(Vec2 p, float angleDegrees) {
    // Drawn pointing right, then turned: p is rotated the opposite way about the centre.
    const Vec2 c(64, 64);
    // For an arrow at 90 degrees, the point (64, 116) above the centre turns to (116, 64), the tip
    // of the unturned arrow.
    float a = glm::radians(-angleDegrees);
    Vec2 d = p - c;
    Vec2 q = c + Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    float head = convex(q, {{62, 14}, {116, 64}, {62, 114}});
    // The stem spans x 12 to 68 and the head starts at 62, so they overlap without a seam.
    float stem = box(q, {40, 64}, {28, 18}, 3);
    return std::min(head, stem);
}

// A left and a right arrow side by side at half size: the arrow buttons of a steering switch.
float arrowPairShape(Vec2 p) {
    const Vec2 c(64, 64);
    // Doubling the offset from (34, 64) halves the arrow. The result is halved too, which keeps
    // distances in output pixels and the soft edge one pixel wide.
    const float left = arrowShape((p - Vec2(34, 64)) * 2.0f + c, 180) * 0.5f;
    const float right = arrowShape((p - Vec2(94, 64)) * 2.0f + c, 0) * 0.5f;
    return std::min(left, right);
}

// make rasterises afresh on each call, so two sprites of the same name share no texture.
struct Generated {
    const char* name;
    std::function<std::shared_ptr<Sprite>()> make;
};

const std::vector<Generated>& generators() {
    // Apart from white, the shapes stop short of the texture's edge, which leaves room for their
    // soft edge: the circle has radius 62 in a half width of 64. The borders of 20 on rounded
    // enclose its corners, which end 17 in, so slicing does not stretch the curves.
    static const std::vector<Generated> list = {
        {"white", [] { return rasterise(4, 4, [](Vec2) { return -1.0f; }); }},
        {"circle", [] { return rasterise(128, 128, [](Vec2 p) { return disc(p, {64, 64}, 62); }); }},
        {"ring", [] { return rasterise(128, 128, [](Vec2 p) { return std::abs(disc(p, {64, 64}, 54)) - 8; }); }},
        {"rounded", [] { return rasterise(64, 64, [](Vec2 p) { return box(p, {32, 32}, {31, 31}, 16); }, {20, 20, 20, 20}); }},
        {"wheel", [] { return rasterise(256, 256, wheelShape); }},
        {"pedal", [] { return rasterise(96, 160, pedalShape); }},
        {"arrow_right", [] { return rasterise(128, 128, [](Vec2 p) { return arrowShape(p, 0); }); }},
        {"arrow_up", [] { return rasterise(128, 128, [](Vec2 p) { return arrowShape(p, 90); }); }},
        {"arrow_left", [] { return rasterise(128, 128, [](Vec2 p) { return arrowShape(p, 180); }); }},
        {"arrow_down", [] { return rasterise(128, 128, [](Vec2 p) { return arrowShape(p, 270); }); }},
        {"arrow_pair", [] { return rasterise(128, 128, arrowPairShape); }},
        {"pause", [] { return rasterise(128, 128, [](Vec2 p) { return std::min(box(p, {44, 64}, {14, 46}, 4), box(p, {84, 64}, {14, 46}, 4)); }); }},
    };
    return list;
}

} // namespace

const std::vector<std::string>& Sprite::generatedNames() {
    // Filled once from the generator table, so a shape added there is listed here too.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (auto& g : generators()) out.push_back(g.name);
        return out;
    }();
    return names;
}

std::shared_ptr<Sprite> Sprite::generate(const std::string& name) {
    for (auto& g : generators())
        if (name == g.name) return g.make();
    return nullptr;
}

std::shared_ptr<Sprite> Sprite::fromFile(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The final 4 asks stb_image for four channels whatever the file holds, and the copy below
    // relies on that; channels still receives the file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Log::error("could not read image " + path + ": " + stbi_failure_reason());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<UiTexture>();
    sprite->texture->width = width;
    sprite->texture->height = height;
    sprite->texture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    // assign has copied the pixels, so the decoder's buffer can be released.
    stbi_image_free(pixels);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& contentDir, const std::string& name) {
    if (auto sprite = generate(name)) return sprite;
    namespace fs = std::filesystem;
    // The name is tried first as a path with its own extension, then as a png in sprites. The
    // first regular file found decides the result, even when it fails to decode.
    for (const fs::path& candidate : {fs::path(contentDir) / name, fs::path(contentDir) / "sprites" / (name + ".png")})
        if (fs::is_regular_file(candidate)) return fromFile(candidate.string());
    Log::error("no sprite named '" + name + "' (not a generated shape, no file under " + contentDir + ")");
    return nullptr;
}

} // namespace engine
