#include "engine/core/World.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaders.h"
#include "render/OffscreenFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// A GL context (the offscreen stage) and a shader folder of the test's own.
class LazyProgram : public ::testing::Test {
protected:
    LazyProgram() : folder(testing::TempDir() + "/lazy-program-" + testing::UnitTest::GetInstance()->current_test_info()->name()) {
        system = &rendertest::installOffscreen(world, 64, 64);
        std::filesystem::create_directories(folder);
        write("plain.vert", "in vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n");
        write("plain.frag", "precision highp float;\nuniform vec4 uColor;\nout vec4 fragColor;\nvoid main() { fragColor = uColor; }\n");
        write("broken.frag", "precision highp float;\nout vec4 fragColor;\nvoid main() { fragColor = undeclared; }\n");
    }
    void SetUp() override { ASSERT_TRUE(system->hasContext()) << "needs a display: run under xvfb-run"; }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }
    ShaderSources sources() const { return ShaderSources::forCurrentContext(folder); }

    World world;
    RenderSystem* system = nullptr;
    std::string folder;
};

TEST_F(LazyProgram, LinksOnFirstUseAndRunsItsSetUpOnce) {
    GlLazyProgram lazy;
    int setUps = 0;
    GLint color = -1;
    std::string error;
    ASSERT_TRUE(lazy.load(sources(), "plain.vert", "plain.frag",
                          [&](const GlProgram& program) {
                              ++setUps;
                              color = program.uniform("uColor");
                          },
                          error))
        << error;
    EXPECT_FALSE(lazy.linked());
    EXPECT_EQ(setUps, 0);

    const GlProgram* first = lazy.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(lazy.linked());
    EXPECT_NE(first->id(), 0u);
    EXPECT_GE(color, 0);
    EXPECT_EQ(lazy.get(), first);
    EXPECT_EQ(setUps, 1);
}

TEST_F(LazyProgram, AMissingFileFailsAtLoadAndABrokenShaderAtFirstUse) {
    GlLazyProgram missing;
    std::string error;
    EXPECT_FALSE(missing.load(sources(), "plain.vert", "absent.frag", nullptr, error));
    EXPECT_NE(error.find("absent.frag"), std::string::npos) << error;

    GlLazyProgram broken;
    int setUps = 0;
    error.clear();
    ASSERT_TRUE(broken.load(sources(), "plain.vert", "broken.frag", [&](const GlProgram&) { ++setUps; }, error)) << error;
    EXPECT_EQ(broken.get(), nullptr);
    EXPECT_FALSE(broken.linked());
    EXPECT_EQ(setUps, 0);
}

} // namespace
