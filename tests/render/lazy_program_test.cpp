/*
 * Checks that a shader program is read when loaded but compiled and linked only when first asked
 * for, and that a linked program can be kept on disk as a driver binary and reused. The tests
 * write their own small shaders and run on a real GL context, which the fixture creates before
 * anything asks for sources. The store test moves through one kept file's life: absent, written,
 * reused, damaged and written again.
 */
#include "engine/core/World.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlProgramStore.h"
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
        // Readable as a file but not compilable, so loading it succeeds and the failure appears
        // only when it is first used.
        write("broken.frag", "precision highp float;\nout vec4 fragColor;\nvoid main() { fragColor = undeclared; }\n");
    }
    // Checked here and not in the constructor because a fatal assertion has to return from a void
    // function. A failure here also keeps the test body from running without a context.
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
    // GL gives -1 for a uniform it cannot find, so a value of 0 or more later shows both that the
    // set-up ran and that it found uColor.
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
    // A second request must return the same program and leave the set-up count at 1.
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
    // Cleared so that text from the missing file above cannot show up as this program's error.
    error.clear();
    ASSERT_TRUE(broken.load(sources(), "plain.vert", "broken.frag", [&](const GlProgram&) { ++setUps; }, error)) << error;
    EXPECT_EQ(broken.get(), nullptr);
    EXPECT_FALSE(broken.linked());
    EXPECT_EQ(setUps, 0);
}

// Programs kept as the driver's binaries: a later build links the kept one without compiling, a
// file for other sources or a damaged one gives nothing, and the program is then compiled again.
TEST_F(LazyProgram, AKeptBinaryLinksForTheSameSourcesOnlyAndADamagedOneIsMadeAgain) {
    const std::string cache = folder + "/cache";
    // The temporary folder can outlive a run, and a binary left in it would make the check that
    // nothing is kept yet fail.
    std::filesystem::remove_all(cache); // from an earlier run
    const ShaderSources kept = ShaderSources::forCurrentContext(folder, cache);
    ASSERT_TRUE(kept.programStore()) << "this driver hands over no program binaries";
    const GlProgramStore& store = *kept.programStore();
    // The folder may not exist before the first program is kept, and directory_iterator throws on
    // a missing one, so that case counts as zero files.
    auto keptFiles = [&] {
        size_t count = 0;
        if (std::filesystem::exists(cache + "/programs"))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cache + "/programs")) ++count;
        return count;
    };
    std::string error;
    const std::optional<std::string> vertex = kept.load("plain.vert", error), fragment = kept.load("plain.frag", error);
    ASSERT_TRUE(vertex && fragment) << error;
    // The added comment changes the text but not what the shader does, so the store must tell
    // programs apart by their source text.
    const std::string other = *fragment + "// another program\n";
    EXPECT_EQ(store.link(*vertex, *fragment), 0u) << "nothing kept yet";

    GlLazyProgram lazy;
    GLint color = -1;
    ASSERT_TRUE(lazy.load(kept, "plain.vert", "plain.frag", [&](const GlProgram& p) { color = p.uniform("uColor"); }, error));
    ASSERT_NE(lazy.get(), nullptr);
    // Linking through the lazy program is what writes the binary; the two shaders together make
    // one file.
    EXPECT_EQ(keptFiles(), 1u);

    GlProgram fromBinary;
    ASSERT_TRUE(fromBinary.build("plain", *vertex, *fragment, error, &store)) << error;
    EXPECT_EQ(fromBinary.uniform("uColor"), color) << "the kept program has the compiled one's uniforms";
    EXPECT_EQ(store.link(*vertex, other), 0u) << "other sources are not given this binary";

    for (const auto& entry : std::filesystem::directory_iterator(cache + "/programs")) {
        // Opening for both reading and writing keeps the existing contents, so only seven bytes
        // from offset 40 change and the file is not cut short. The stream closes at the end of
        // each pass, which puts the change on disk before the store reads it.
        std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(40);
        file.write("damaged", 7);
    }
    EXPECT_EQ(store.link(*vertex, *fragment), 0u) << "a damaged file";
    GlProgram again;
    ASSERT_TRUE(again.build("plain", *vertex, *fragment, error, &store)) << error;
    // link returns 0 when it has nothing usable, so a nonzero id here shows that the rebuild
    // replaced the damaged file.
    EXPECT_NE(store.link(*vertex, *fragment), 0u) << "compiled again and kept anew";

    const ShaderSources none = ShaderSources::forCurrentContext(folder, "");
    EXPECT_FALSE(none.programStore()) << "no cache folder, nothing kept";
}

} // namespace
