/*
 * Flattens a model matrix and its inverse transpose, which keeps normals perpendicular under
 * uneven scale, into column-major float arrays.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

InstancePose InstancePose::at(const Mat4& model) {
    InstancePose pose;
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    std::copy_n(&model[0][0], 16, pose.model);
    std::copy_n(&normal[0][0], 9, pose.normal);
    return pose;
}

} // namespace engine
