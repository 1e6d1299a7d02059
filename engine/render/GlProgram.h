#pragma once
#include "engine/core/MathTypes.h"

#include <epoxy/gl.h>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GlProgramStore;
class ShaderSources;

// A linked shader program. Uniform locations are looked up once by the code that owns it.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links, or links the binary `store` keeps for these sources (and keeps a new
    // one there); on failure returns false with the compiler's log in `error`.
    bool build(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource, std::string& error,
               const GlProgramStore* store = nullptr);
    // The same from two files of `sources` (see ShaderSources), kept where they keep programs.
    bool build(const ShaderSources& sources, const std::string& vertexFile, const std::string& fragmentFile, std::string& error);
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    // By name: for the owner's set-up only, never per frame.
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    // Points a sampler at a texture unit, once at set-up.
    void setSampler(const char* name, GLint unit) const;

private:
    GLuint id_ = 0;
};

// A program linked the first time it is wanted rather than at set-up: the driver keeps what it
// compiled for every linked program (about a megabyte each in a software one), so a program a
// scene never draws with should cost nothing. The files are read at set-up, so a missing or
// broken include still fails there; a compile or link error shows at first use, logged once.
class GlLazyProgram {
public:
    using SetUp = std::function<void(const GlProgram&)>;
    // Reads the sources; `setUp` runs once right after the link (uniform and sampler look-ups).
    bool load(const ShaderSources& sources, const std::string& vertexFile, const std::string& fragmentFile, SetUp setUp,
              std::string& error);
    // The linked program, linked now if not yet; null if it does not build.
    const GlProgram* get();
    bool linked() const { return program_.id() != 0; }

private:
    std::string name_, vertexSource_, fragmentSource_;
    std::shared_ptr<const GlProgramStore> store_;
    SetUp setUp_;
    GlProgram program_;
    bool failed_ = false;
};

inline void setUniform(GLint at, float v) { glUniform1f(at, v); }
inline void setUniform(GLint at, int v) { glUniform1i(at, v); }
inline void setUniform(GLint at, const Vec2& v) { glUniform2f(at, v.x, v.y); }
inline void setUniform(GLint at, const Vec3& v) { glUniform3f(at, v.x, v.y, v.z); }
inline void setUniform(GLint at, const Vec4& v) { glUniform4f(at, v.x, v.y, v.z, v.w); }
inline void setUniform(GLint at, const Color& c) { glUniform4f(at, c.r, c.g, c.b, c.a); }
inline void setUniform(GLint at, const Mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]); }
inline void setUniform(GLint at, const glm::mat3& m) { glUniformMatrix3fv(at, 1, GL_FALSE, &m[0][0]); }
inline Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

} // namespace engine
