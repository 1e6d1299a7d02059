/*
 * Creates a uniquely named folder under the system's temporary directory, fills it through small
 * write helpers and deletes it with the object.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// A throw-away content folder: build list, scenes and templates written by the test.
class TempContent {
public:
    explicit TempContent(const std::vector<std::string>& buildScenes = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "haulroad-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        dir_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(dir_ + "/scenes");
        std::filesystem::create_directories(dir_ + "/templates");
        std::string list = "{\"scenes\": [";
        // {"First", "Second"} becomes {"scenes": ["First", "Second"]}; names are not escaped.
        for (size_t i = 0; i < buildScenes.size(); ++i) list += (i ? ", \"" : "\"") + buildScenes[i] + "\"";
        write("build.json", list + "]}");
    }
    // remove_all deletes a symlink itself without following it, so linked shipped folders keep
    // their files.
    ~TempContent() { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the text can be read back
    // straight away.
    void write(const std::string& relative, const std::string& text) const { std::ofstream(dir_ + "/" + relative) << text; }
    void scene(const std::string& name, const std::string& json) const { write("scenes/" + name + ".json", json); }
    void templ(const std::string& name, const std::string& json) const { write("templates/" + name + ".json", json); }
    const std::string& dir() const { return dir_; }
    // The game's own `folder` (shaders, fonts, sounds) seen from here.
    void linkShipped(const std::string& folder) const {
        std::filesystem::create_directory_symlink(std::filesystem::path(HAULROAD_CONTENT_DIR) / folder, std::filesystem::path(dir_) / folder);
    }

private:
    std::string dir_;
};

} // namespace testsupport
