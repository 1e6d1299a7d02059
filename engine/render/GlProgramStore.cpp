/*
 * Saves linked programs as driver binaries in cache files and links them again from there. The
 * constructor decides whether the store works at all; if not, the folder stays empty and the
 * public calls have no effect. Otherwise prepare comes before a program's link and keep after it,
 * and a later link finds the file by a key hashed from the driver and both sources. A file holds
 * the binary's format and then its bytes, an order that reading and writing must share.
 */
#include "engine/render/GlProgramStore.h"

#include "engine/core/CacheFile.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

namespace {

uint64_t hashText(const std::string& text, uint64_t hash) {
    // Hashing the length first keeps neighbours apart: "ab" then "c" would otherwise feed the hash
    // the same bytes as "a" then "bc".
    hash = hashValue(text.size(), hash);
    return hashBytes(text.data(), text.size(), hash);
}

std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

} // namespace

GlProgramStore::GlProgramStore(std::string cacheFolder) {
    if (cacheFolder.empty() || !epoxy_is_desktop_gl()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) return;
    folder_ = (std::filesystem::path(cacheFolder) / "programs").string();
    driver_ = hashText(glString(GL_VENDOR), hashStart);
    driver_ = hashText(glString(GL_RENDERER), driver_);
    driver_ = hashText(glString(GL_VERSION), driver_);
}

uint64_t GlProgramStore::keyOf(const std::string& vertexSource, const std::string& fragmentSource) const {
    return hashText(fragmentSource, hashText(vertexSource, driver_));
}

std::string GlProgramStore::fileOf(uint64_t key) const {
    char name[32];
    // Sixteen digits with leading zeros: key 255 gives 00000000000000ff.bin.
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return (std::filesystem::path(folder_) / name).string();
}

GLuint GlProgramStore::link(const std::string& vertexSource, const std::string& fragmentSource) const {
    if (!keeps()) return 0;
    const uint64_t key = keyOf(vertexSource, fragmentSource);
    const std::optional<std::vector<uint8_t>> blob = readCacheFile(fileOf(key), key);
    if (!blob) return 0;
    BlobReader reader(*blob);
    const auto format = reader.get<GLenum>();
    std::vector<uint8_t> binary;
    if (!reader.getBytes(binary, blob->size() - sizeof(GLenum)) || binary.empty()) return 0;
    const GLuint program = glCreateProgram();
    // glProgramBinary takes the place of a link, so the link status tells whether the driver
    // accepted it.
    glProgramBinary(program, format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    glDeleteProgram(program);
    return 0;
}

void GlProgramStore::prepare(GLuint program) const {
    if (keeps()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void GlProgramStore::keep(GLuint program, const std::string& vertexSource, const std::string& fragmentSource) const {
    if (!keeps()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    // The driver may write fewer bytes than the length it announced.
    binary.resize(static_cast<size_t>(written));
    BlobWriter blob;
    blob.put(format);
    blob.putBytes(binary);
    const uint64_t key = keyOf(vertexSource, fragmentSource);
    writeCacheFile(fileOf(key), key, blob.bytes());
}

} // namespace engine
