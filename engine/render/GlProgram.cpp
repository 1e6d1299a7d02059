/*
 * Turns pairs of shader sources into linked GL programs, either at once or on first use. Both ways
 * read the two files through the same loader and end in the same build, which tries a stored
 * binary first and compiles only when that gives nothing. A new program replaces the held one only
 * after it has linked, so a failed build leaves the earlier one in place. A lazy program has to be
 * loaded before it is asked for, and it keeps its sources until a link succeeds.
 */
#include "engine/render/GlProgram.h"

#include "engine/core/Log.h"
#include "engine/render/GlProgramStore.h"
#include "engine/render/GlShaders.h"

#include <vector>

namespace engine {

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the text terminated even when the driver reports a length of 0, so an
    // empty log comes back as an empty string.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool loadPair(const ShaderSources& sources, const std::string& vertexFile, const std::string& fragmentFile,
              std::string& vertex, std::string& fragment, std::string& error) {
    std::optional<std::string> text = sources.load(vertexFile, error);
    if (!text) return false;
    vertex = std::move(*text);
    text = sources.load(fragmentFile, error);
    if (!text) return false;
    fragment = std::move(*text);
    return true;
}

} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
                      std::string& error, const GlProgramStore* store) {
    if (GLuint kept = store ? store->link(vertexSource, fragmentSource) : 0) {
        if (id_) glDeleteProgram(id_);
        id_ = kept;
        return true;
    }
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) {
        error = name + ": " + error;
        return false;
    }
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        // The message is built from the inside out: a file build reads like "lit.vert + lit.frag:
        // fragment shader: " followed by the driver's log.
        error = name + ": " + error;
        return false;
    }
    GLuint program = glCreateProgram();
    // The retrievable hint counts from the next link on, so it has to be set before glLinkProgram.
    if (store) store->prepare(program);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // While attached, the shaders are only marked for deletion; GL frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = name + ": link: " + infoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    if (store) store->keep(program, vertexSource, fragmentSource);
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

bool GlProgram::build(const ShaderSources& sources, const std::string& vertexFile, const std::string& fragmentFile,
                      std::string& error) {
    std::string vertex, fragment;
    return loadPair(sources, vertexFile, fragmentFile, vertex, fragment, error) &&
           build(vertexFile + " + " + fragmentFile, vertex, fragment, error, sources.programStore().get());
}

bool GlLazyProgram::load(const ShaderSources& sources, const std::string& vertexFile, const std::string& fragmentFile,
                         SetUp setUp, std::string& error) {
    if (!loadPair(sources, vertexFile, fragmentFile, vertexSource_, fragmentSource_, error)) return false;
    name_ = vertexFile + " + " + fragmentFile;
    store_ = sources.programStore();
    setUp_ = std::move(setUp);
    failed_ = false;
    return true;
}

const GlProgram* GlLazyProgram::get() {
    if (linked()) return &program_;
    if (failed_) return nullptr;
    std::string error;
    if (!program_.build(name_, vertexSource_, fragmentSource_, error, store_.get())) {
        Log::error(error);
        // From here on get returns null without another attempt, until load is called again.
        failed_ = true;
        return nullptr;
    }
    // The sources are not needed again.
    vertexSource_ = std::string();
    fragmentSource_ = std::string();
    // Uniform locations exist only in a linked program, so the set-up cannot run earlier.
    if (setUp_) setUp_(program_);
    return &program_;
}

// glUniform1i writes to the program in use, so this one is made current and stays so on return.
void GlProgram::setSampler(const char* name, GLint unit) const {
    use();
    glUniform1i(uniform(name), unit);
}

} // namespace engine
