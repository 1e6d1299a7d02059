#pragma once
#include <string>

namespace game {

// The material colour the light shafts and volumes drive.
inline const std::string& tintColorProperty() {
    static const std::string name = "_TintColor";
    return name;
}

} // namespace game
