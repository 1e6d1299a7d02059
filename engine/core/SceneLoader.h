#pragma once
#include "engine/core/MathTypes.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class World;
class GameObject;

struct Pose {
    Vec3 position;
    Quat rotation;
};

struct LoadReport {
    std::vector<GameObject*> roots;
    // One line per problem: "file: object/path: ClassName.field: message".
    std::vector<std::string> problems;
};

std::shared_ptr<nlohmann::json> parseJsonFile(const std::string& path, std::string* error);

// Creates the objects of a scene or template file ({"objects": [...]}) under `parent`.
// Every problem is logged and reported; loading goes on past it. When `rootPose` is given,
// the first root is placed there before any component wakes.
LoadReport instantiateData(World& world, const nlohmann::json& data, const std::string& file, GameObject* parent,
                           const Pose* rootPose);

} // namespace engine
