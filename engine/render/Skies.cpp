/*
 * Turns a fixed table of looks into sky materials. Each row holds one sky's name, colours and
 * numbers; registerSkies copies a row into a new material's properties and adds it to the asset
 * store under the row's name. skyNames lists the same names in table order, so a row added to the
 * table shows up in both without further changes.
 */
#include "engine/render/Skies.h"

#include "engine/core/Asset.h"
#include "engine/render/Material.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace engine {

namespace {

// The table fills this struct by position, so the order of the fields is the order of the values
// in each row. Neighbouring floats swapped here or in a row still compile and only show as a wrong
// sky.
struct SkyLook {
    const char* name;
    Color top, horizon, ground, sun;
    float sunSize, sunGlow, sunPitch, sunYaw;
    float cloudCover;
    Color cloudColor;
    float stars, snow, haze;
};

// Colours are picked by eye; the sun position only shows where the scene has no sun light.
const SkyLook looks[] = {
    {"sky_clear", {0.24f, 0.48f, 0.88f}, {0.70f, 0.84f, 0.98f}, {0.36f, 0.34f, 0.31f}, {1.0f, 0.97f, 0.88f}, 1.6f, 0.35f, 45, 30, 0.15f, {1, 1, 1}, 0, 0, 0.1f},
    {"sky_noon", {0.12f, 0.36f, 0.85f}, {0.58f, 0.76f, 0.97f}, {0.36f, 0.34f, 0.31f}, {1.0f, 1.0f, 0.95f}, 1.4f, 0.25f, 75, 0, 0.0f, {1, 1, 1}, 0, 0, 0.05f},
    {"sky_morning", {0.33f, 0.53f, 0.84f}, {1.0f, 0.84f, 0.66f}, {0.38f, 0.34f, 0.30f}, {1.0f, 0.88f, 0.65f}, 2.0f, 0.6f, 12, 80, 0.25f, {1.0f, 0.93f, 0.86f}, 0, 0, 0.25f},
    {"sky_sunset", {0.20f, 0.24f, 0.52f}, {1.0f, 0.50f, 0.22f}, {0.30f, 0.22f, 0.20f}, {1.0f, 0.62f, 0.30f}, 2.6f, 0.85f, 3, 260, 0.3f, {0.95f, 0.62f, 0.55f}, 0, 0, 0.35f},
    {"sky_dusk", {0.07f, 0.08f, 0.24f}, {0.55f, 0.30f, 0.36f}, {0.12f, 0.10f, 0.12f}, {1.0f, 0.45f, 0.30f}, 2.0f, 0.5f, -3, 250, 0.2f, {0.45f, 0.32f, 0.40f}, 0.35f, 0, 0.2f},
    {"sky_night", {0.01f, 0.015f, 0.05f}, {0.05f, 0.07f, 0.15f}, {0.02f, 0.02f, 0.03f}, {0.85f, 0.90f, 1.0f}, 1.8f, 0.15f, 35, 140, 0.1f, {0.12f, 0.13f, 0.18f}, 1.0f, 0, 0.05f},
    {"sky_cloudy", {0.30f, 0.50f, 0.80f}, {0.72f, 0.80f, 0.90f}, {0.35f, 0.34f, 0.32f}, {1.0f, 0.97f, 0.90f}, 1.6f, 0.3f, 50, 20, 0.55f, {0.96f, 0.96f, 0.98f}, 0, 0, 0.15f},
    {"sky_overcast", {0.55f, 0.58f, 0.62f}, {0.75f, 0.77f, 0.79f}, {0.35f, 0.35f, 0.35f}, {0.9f, 0.9f, 0.9f}, 0.0f, 0.0f, 50, 20, 1.0f, {0.70f, 0.72f, 0.75f}, 0, 0, 0.4f},
    {"sky_storm", {0.16f, 0.18f, 0.23f}, {0.38f, 0.40f, 0.44f}, {0.14f, 0.14f, 0.15f}, {0.7f, 0.7f, 0.7f}, 0.0f, 0.0f, 40, 20, 0.92f, {0.25f, 0.27f, 0.31f}, 0, 0, 0.5f},
    {"sky_snow", {0.70f, 0.73f, 0.78f}, {0.88f, 0.90f, 0.93f}, {0.80f, 0.82f, 0.85f}, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 30, 20, 0.95f, {0.82f, 0.84f, 0.88f}, 0, 1.0f, 0.6f},
    {"sky_fog", {0.70f, 0.72f, 0.74f}, {0.80f, 0.81f, 0.82f}, {0.72f, 0.73f, 0.74f}, {1.0f, 0.98f, 0.92f}, 3.0f, 0.2f, 30, 20, 0.2f, {0.85f, 0.85f, 0.86f}, 0, 0, 1.0f},
    {"sky_desert", {0.32f, 0.55f, 0.85f}, {0.92f, 0.84f, 0.70f}, {0.60f, 0.50f, 0.38f}, {1.0f, 0.95f, 0.80f}, 1.8f, 0.5f, 60, 200, 0.05f, {1, 0.97f, 0.92f}, 0, 0, 0.45f},
};

} // namespace

const std::vector<std::string>& skyNames() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and later calls do no work.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const SkyLook& look : looks) out.push_back(look.name);
        return out;
    }();
    return names;
}

// Each call makes fresh materials, so changes made to a sky obtained earlier do not carry over to
// the new ones.
void registerSkies(AssetStore& assets) {
    for (const SkyLook& look : looks) {
        auto sky = std::make_shared<Material>(ShaderKind::Sky);
        // The property names must match what a sky material reads, since they are plain strings
        // the compiler cannot check.
        for (auto& [property, value] : std::initializer_list<std::pair<const char*, Color>>{
                 {"_TopColor", look.top}, {"_HorizonColor", look.horizon}, {"_GroundColor", look.ground},
                 {"_SunColor", look.sun}, {"_CloudColor", look.cloudColor}})
            sky->setColor(property, value);
        // Cloud speed, cloud scale and exposure have no column in the table: every sky starts with
        // 0.01, 1 and 1.
        for (auto& [property, value] : std::initializer_list<std::pair<const char*, float>>{
                 {"_SunSize", look.sunSize}, {"_SunGlow", look.sunGlow}, {"_SunPitch", look.sunPitch},
                 {"_SunYaw", look.sunYaw}, {"_CloudCover", look.cloudCover}, {"_CloudSpeed", 0.01f},
                 {"_CloudScale", 1.0f}, {"_Stars", look.stars}, {"_Snow", look.snow}, {"_Haze", look.haze},
                 {"_Exposure", 1.0f}})
            sky->setFloat(property, value);
        assets.add<Material>(look.name, sky);
    }
}

} // namespace engine
