#pragma once
#include "engine/core/MathTypes.h"

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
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

// What one load builds at most, so damaged data cannot exhaust the stack or the memory:
// objects nest at most this deep, template levels included (the shipped scenes nest 5 deep) ...
inline constexpr int kMaxObjectDepth = 64;
// ... and one load creates at most this many objects (templates inside templates multiply).
inline constexpr size_t kMaxObjectsPerLoad = 100000;

// Values in a scene or template file nest at most this deep; deeper parts are left out with one
// line, so nothing that later copies or walks a value can run out of stack.
inline constexpr int kMaxJsonDepth = 256;

// Parses JSON text read from `file` (named in the messages); null with `error` set when it is not
// JSON. Values nested deeper than kMaxJsonDepth are left out.
std::shared_ptr<nlohmann::json> parseJsonText(std::string_view text, const std::string& file, std::string* error);
std::shared_ptr<nlohmann::json> parseJsonFile(const std::string& path, std::string* error);

// Why `name` cannot name a template, or empty when it can. A template name is a path below the
// content folder's templates/ without its ".json": parts separated by '/', none of them empty,
// "." or "..", no leading '/', no backslash or control character.
std::string templateNameProblem(const std::string& name);
// contentDir/templates/<name>.json; empty when the name is refused, with `problem` saying why.
std::string templateFile(const std::string& contentDir, const std::string& name, std::string* problem);

// Creates the objects of a scene or template file ({"objects": [...]}) under `parent`.
// Every problem is logged and reported; loading goes on past it without the object or field at
// fault, and nothing is thrown. When `rootPose` is given, the first root is placed there before
// any component wakes.
LoadReport instantiateData(World& world, const nlohmann::json& data, const std::string& file, GameObject* parent,
                           const Pose* rootPose);

} // namespace engine
