/*
 * Checks how the data folder is picked: candidates are tried in order and the first with a
 * build.json wins, while a folder named by the user is the only one considered. Each test builds
 * its folders in a Tree, which deletes them at the end. A failed search returns nothing and
 * explains itself through the error string.
 */
#include "app/ContentFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A throw-away tree with data folders that hold a build list or do not.
class Tree {
public:
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "haulroad-content-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs a writable buffer.
        root_ = mkdtemp(pattern.data());
    }
    ~Tree() { fs::remove_all(root_); }
    fs::path data(const std::string& relative, bool withBuildList = true) const {
        fs::create_directories(root_ / relative);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the path is returned.
        if (withBuildList) std::ofstream(root_ / relative / "build.json") << R"({"scenes": []})";
        return root_ / relative;
    }
    // Only names a place without creating it, for candidates that must not exist.
    fs::path path(const std::string& relative) const { return root_ / relative; }

private:
    fs::path root_;
};

TEST(ContentFolder, TheFirstCandidateHoldingABuildListWins) {
    Tree tree;
    const fs::path empty = tree.data("bin/content", false);
    const fs::path installed = tree.data("share/haulroad");
    const fs::path fallback = tree.data("usr/share/haulroad");
    std::string error;
    EXPECT_EQ(app::findContentDir("", {tree.path("missing"), empty, installed, fallback}, error), installed);
    // The same folders in the other order give the other answer, so position decides.
    EXPECT_EQ(app::findContentDir("", {fallback, installed}, error), fallback);
}

TEST(ContentFolder, AChosenFolderWinsButMustHoldABuildList) {
    Tree tree;
    const fs::path installed = tree.data("share/haulroad");
    const fs::path chosen = tree.data("mine");
    std::string error;
    EXPECT_EQ(app::findContentDir(chosen.string(), {installed}, error), chosen);

    const fs::path notData = tree.data("empty", false);
    EXPECT_FALSE(app::findContentDir(notData.string(), {installed}, error)); // no quiet fallback
    EXPECT_NE(error.find("holds no build.json"), std::string::npos) << error;
}

TEST(ContentFolder, NothingFoundNamesEveryPlaceLooked) {
    Tree tree;
    std::string error;
    EXPECT_FALSE(app::findContentDir("", {tree.path("a"), tree.path("b")}, error));
    EXPECT_NE(error.find(tree.path("a").string()), std::string::npos) << error;
    EXPECT_NE(error.find(tree.path("b").string()), std::string::npos) << error;
    EXPECT_NE(error.find("--content"), std::string::npos) << error;
}

} // namespace
