/*
 * Assembles a shader's source text by pasting included files in place, below a version line chosen
 * for the GL context. load() starts the text and append() calls itself for each include, sharing
 * one output string and one list of names already used. A failure at any level stops the whole
 * load, and each level on the way out puts its own file and line in front of the message.
 */
#include "engine/render/GlShaders.h"

#include "engine/render/GlProgramStore.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace engine {

namespace {

constexpr int includeDepthLimit = 8;

// Plain file names of the folder only: nothing that reaches outside it.
bool safeName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".."; the loop below refuses slashes.
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// The quoted name of an include line, or nothing when the line is not one.
std::optional<std::string> includedName(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 8, "#include") != 0) return std::nullopt;
    const size_t open = line.find('"', start + 8);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    // An include without a quoted name gives an empty string, not nullopt, so append can report it
    // rather than pass the line on to the GL compiler.
    if (close == std::string::npos) return std::string();
    return line.substr(open + 1, close - open - 1);
}

} // namespace

ShaderSources::ShaderSources(std::string folder, std::string versionLine)
    : folder_(std::move(folder)), versionLine_(std::move(versionLine)) {}

ShaderSources ShaderSources::forCurrentContext(std::string folder, const std::string& cacheFolder) {
    ShaderSources sources(std::move(folder), epoxy_is_desktop_gl() ? desktopVersion : esVersion);
    auto store = std::make_shared<const GlProgramStore>(cacheFolder);
    // A store that keeps nothing is dropped, leaving programStore() null.
    if (store->keeps()) sources.programs_ = std::move(store);
    return sources;
}

std::optional<std::string> ShaderSources::load(const std::string& name, std::string& error) const {
    std::string out = versionLine_ + "\n";
    std::vector<std::string> included;
    // On failure the partly built text is discarded with out.
    if (!append(name, out, included, 0, error)) return std::nullopt;
    return out;
}

bool ShaderSources::append(const std::string& name, std::string& out, std::vector<std::string>& included, int depth,
                           std::string& error) const {
    if (!safeName(name)) {
        error = "shader name '" + name + "' is not a file of " + folder_;
        return false;
    }
    // The requested file is depth 0, so eight levels of includes below it pass and a ninth fails,
    // even for a file already pasted in.
    if (depth > includeDepthLimit) {
        error = name + ": includes nested deeper than " + std::to_string(includeDepthLimit);
        return false;
    }
    // Each file once per shader, so shared declarations never repeat and a cycle ends.
    if (std::find(included.begin(), included.end(), name) != included.end()) return true;
    // Recorded before the file is read: if a includes b and b includes a, the inner a is found in
    // the list and adds nothing.
    included.push_back(name);
    std::ifstream file(folder_ + "/" + name);
    if (!file) {
        error = "no shader file " + folder_ + "/" + name;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        const std::optional<std::string> include = includedName(line);
        if (!include) {
            // getline strips the line end, so it is put back; this also ends a last line that had
            // none, keeping the text after an include on its own line.
            out += line;
            out += '\n';
            continue;
        }
        if (include->empty()) {
            error = name + ":" + std::to_string(lineNumber) + ": #include needs a quoted file name";
            return false;
        }
        if (!append(*include, out, included, depth + 1, error)) {
            // Nested failures read from the outside in, such as "a.frag:3: b.glsl:7: " and then
            // the cause.
            error = name + ":" + std::to_string(lineNumber) + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace engine
