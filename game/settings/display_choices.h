#pragma once
#include <string_view>

// The quality levels and screen sizes the settings panel offers, with the labels it shows.
namespace game::display_choices {

struct QualityChoice {
    int level; // engine quality level, also the stored "Quality"
    std::string_view label;
};
inline constexpr QualityChoice kQualityLevels[] = {{0, "Fastest"}, {3, "Good"}, {5, "Fantastic"}};

struct ResolutionChoice {
    int stored; // the stored "Resolution": the screen height
    int width;
    int height;
    std::string_view label;
};
inline constexpr ResolutionChoice kResolutions[] = {
    {506, 900, 506, "506"}, {720, 1280, 720, "720P"}, {1080, 1920, 1080, "1080P"}};
// A "Resolution" of 0 was never chosen: the game runs and shows 720P.
inline constexpr int kUnchosenResolution = 0;
inline constexpr int kDefaultResolution = 720;

inline const QualityChoice* qualityChoice(int level) {
    for (const QualityChoice& choice : kQualityLevels)
        if (choice.level == level) return &choice;
    return nullptr;
}

// The stored value as the screen it stands for; 0 reads as 720. Null outside the vocabulary.
inline const ResolutionChoice* resolutionChoice(int stored) {
    if (stored == kUnchosenResolution) stored = kDefaultResolution;
    for (const ResolutionChoice& choice : kResolutions)
        if (choice.stored == stored) return &choice;
    return nullptr;
}

} // namespace game::display_choices
