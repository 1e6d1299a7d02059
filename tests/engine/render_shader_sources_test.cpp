/*
 * Tests how shader files are put together from their includes before they are compiled. The
 * fixture writes small files into a temporary folder and loads them through ShaderSources, which
 * returns the joined text or fills in an error. The cases cover repeated, circular and refused
 * includes, and a last test loads each entry of the real shader folder.
 */
#include "engine/render/GlShaders.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character, so overlapping matches count too: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ShaderFiles : public ::testing::Test {
protected:
    ShaderFiles() : sources(content.dir(), "#version 300 es") {}
    // Must stay declared before sources: members are built in this order, and sources needs the
    // folder's path.
    testsupport::TempContent content;
    ShaderSources sources;
};

TEST_F(ShaderFiles, IncludesAreInlinedOnceEachUnderTheVersionLine) {
    content.write("common.glsl", "precision highp float;\n");
    content.write("fog.glsl", "#include \"common.glsl\"\nfloat fog();\n");
    // Reaches common.glsl twice, directly and through fog.glsl. The second time must add nothing,
    // not even an empty line.
    content.write("a.frag", "#include \"common.glsl\"\n  #include \"fog.glsl\"\nvoid main() {}\n");
    std::string error;
    const auto source = sources.load("a.frag", error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(*source, "#version 300 es\nprecision highp float;\nfloat fog();\nvoid main() {}\n");
    EXPECT_EQ(occurrences(*source, "#include"), 0u);
}

TEST_F(ShaderFiles, AnIncludeCycleEndsInsteadOfRecursing) {
    content.write("a.glsl", "#include \"b.glsl\"\nA\n");
    content.write("b.glsl", "#include \"a.glsl\"\nB\n");
    std::string error;
    const auto source = sources.load("a.glsl", error);
    ASSERT_TRUE(source) << error;
    // a.glsl is already being read when b.glsl asks for it, so that include is dropped and each
    // body appears once.
    EXPECT_EQ(occurrences(*source, "A\n"), 1u);
    EXPECT_EQ(occurrences(*source, "B\n"), 1u);
}

struct BadInclude {
    const char* what;
    const char* shader;
    const char* errorNames; // a part of the error that says where
};

class ShaderFileProblems : public ShaderFiles, public ::testing::WithParamInterface<BadInclude> {};

TEST_P(ShaderFileProblems, AreRefusedWithTheFileAndLine) {
    // Really exists, one level above the folder used below, so that case is refused for its place
    // and not for a missing file.
    content.write("outside.glsl", "x\n");
    std::filesystem::create_directories(content.dir() + "/shaders");
    content.write("shaders/broken.frag", std::string("// first\n") + GetParam().shader + "\n");
    ShaderSources inner(content.dir() + "/shaders");
    std::string error;
    EXPECT_FALSE(inner.load("broken.frag", error)) << GetParam().what;
    EXPECT_NE(error.find(GetParam().errorNames), std::string::npos) << GetParam().what << ": " << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderFileProblems,
                         ::testing::Values(BadInclude{"missing file", "#include \"nowhere.glsl\"", "broken.frag:2"},
                                           BadInclude{"outside the folder", "#include \"../outside.glsl\"", "not a file of"},
                                           BadInclude{"hidden name", "#include \".hidden\"", "broken.frag:2"},
                                           BadInclude{"no quotes", "#include <common.glsl>", "quoted file name"}));

TEST(ShippedShaders, EveryShaderFileResolves) {
    const std::filesystem::path folder = std::filesystem::path(HAULROAD_CONTENT_DIR) / "shaders";
    ShaderSources sources(folder.string());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string error;
        EXPECT_TRUE(sources.load(entry.path().filename().string(), error)) << error;
        ++files;
    }
    // An empty folder would otherwise pass without a single check.
    EXPECT_GT(files, 0);
}

} // namespace
