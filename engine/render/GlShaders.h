#pragma once
#include <string>

namespace engine::shaders {

// GLSL kept inside what OpenGL ES 3.0 allows; only the version line differs between the two.
std::string litVertex();
std::string litFragment();
std::string unlitFragment();
std::string shadowVertex();
std::string shadowFragment();
std::string skyFragment();
std::string particleVertex();
std::string particleFragment();
std::string fullScreenVertex();
std::string brightPassFragment();
std::string blurFragment();
std::string compositeFragment();

} // namespace engine::shaders
