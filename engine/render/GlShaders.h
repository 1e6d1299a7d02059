#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GlProgramStore;

// The shader files of one folder (content/shaders). A line `#include "name"` is replaced by that
// file of the same folder, each file at most once per shader, and the version line goes on top:
// the files themselves stay inside what OpenGL ES 3.0 allows, so only that line differs between
// desktop GL and GLES.
class ShaderSources {
public:
    static constexpr const char* desktopVersion = "#version 330 core";
    static constexpr const char* esVersion = "#version 300 es";

    explicit ShaderSources(std::string folder, std::string versionLine = desktopVersion);
    // With the version line of the current GL context: desktop GL, or GLES / WebGL 2, and the
    // programs linked from these files kept in `cacheFolder` (none when empty). Needs a current
    // context.
    static ShaderSources forCurrentContext(std::string folder, const std::string& cacheFolder = {});

    // The finished source of `name`, or nothing with `error` naming the file and the problem.
    std::optional<std::string> load(const std::string& name, std::string& error) const;
    const std::string& folder() const { return folder_; }
    // Where programs built from these files are kept; null: nowhere.
    const std::shared_ptr<const GlProgramStore>& programStore() const { return programs_; }

private:
    bool append(const std::string& name, std::string& out, std::vector<std::string>& included, int depth, std::string& error) const;

    std::string folder_;
    std::string versionLine_;
    std::shared_ptr<const GlProgramStore> programs_;
};

} // namespace engine
