#include "engine/render/GlProgram.h"

#include "engine/render/GlShaders.h"

#include <vector>

namespace engine {

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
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

} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
                      std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) {
        error = name + ": " + error;
        return false;
    }
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        error = name + ": " + error;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = name + ": link: " + infoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

bool GlProgram::build(const ShaderSources& sources, const std::string& vertexFile, const std::string& fragmentFile,
                      std::string& error) {
    const std::optional<std::string> vertex = sources.load(vertexFile, error);
    if (!vertex) return false;
    const std::optional<std::string> fragment = sources.load(fragmentFile, error);
    if (!fragment) return false;
    return build(vertexFile + " + " + fragmentFile, *vertex, *fragment, error);
}

void GlProgram::setSampler(const char* name, GLint unit) const {
    use();
    glUniform1i(uniform(name), unit);
}

} // namespace engine
