#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace engine {

// Linked programs kept as the driver's own binaries in the cache folder ("programs/"), each under
// a key of the driver and both sources: a later start links them without compiling. Compiling
// anything at all costs a software driver its GLSL compiler's built-in library, about 4 MB held
// for as long as the context lives. A binary the driver refuses (another driver build) is simply
// made again.
class GlProgramStore {
public:
    // Keeps nothing with an empty folder or where the driver has no binary format (WebGL). Needs
    // a current context.
    explicit GlProgramStore(std::string cacheFolder);
    bool keeps() const { return !folder_.empty(); }

    // A program linked from the binary kept for these sources, or 0 when there is none or the
    // driver refuses it.
    GLuint link(const std::string& vertexSource, const std::string& fragmentSource) const;
    // Keeps the binary of `program`, linked from these sources.
    void keep(GLuint program, const std::string& vertexSource, const std::string& fragmentSource) const;
    // Asks the driver to be able to hand over `program`'s binary; before it is linked.
    void prepare(GLuint program) const;

private:
    uint64_t keyOf(const std::string& vertexSource, const std::string& fragmentSource) const;
    std::string fileOf(uint64_t key) const;

    std::string folder_;
    uint64_t driver_ = 0;
};

} // namespace engine
