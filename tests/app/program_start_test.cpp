// The real program, started as a player would: a run that cannot start as asked says why in one
// line and exits non-zero before it opens anything.
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ProgramRun {
    // Stays -1 when the command cannot be started, and is -1 too when the shell ends by a signal.
    int exitCode = -1;
    std::vector<std::string> errorLines;
};

// `arguments` and `environment` are shell words, quoted by the caller. A run that starts when it
// should not is ended after a minute (exit code 124).
ProgramRun runProgram(const std::string& arguments, const std::string& environment = "") {
    // The order of the redirections matters: stderr is first sent to the pipe, then stdout alone
    // is dropped. The other way round both would vanish. The environment words come first because
    // they may be an env command that runs all the rest.
    const std::string command = environment + " timeout 60 '" HAULROAD_BINARY "' " + arguments + " 2>&1 >/dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.errorLines.push_back(line);
    }
    // pclose waits for the command to end and gives its wait status, from which the exit code
    // still has to be taken.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The text itself must hold no single quote, which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

class ProgramStart : public testing::Test {
protected:
    // One store per test: the tests may run side by side.
    const std::string prefsFile =
        testing::TempDir() + "/program-start-" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite";
    // Members are initialised in the order they are declared, so this must stay below prefsFile.
    const std::string prefs = quoted(prefsFile);
    void TearDown() override { std::filesystem::remove(prefsFile); }

    void expectRefused(const ProgramRun& run, int exitCode, const std::string& fragment, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(run.exitCode, exitCode);
        std::string all;
        for (const std::string& line : run.errorLines) all += line + "\n";
        // Guards the index below. A failed ASSERT leaves only this helper, so the calling test
        // goes on with its next case.
        ASSERT_EQ(run.errorLines.size(), 1u) << all;
        EXPECT_NE(run.errorLines[0].find(fragment), std::string::npos) << run.errorLines[0];
    }
};

TEST_F(ProgramStart, BadFlagsEndWithOneClearLine) {
    struct Case {
        std::string arguments;
        const char* fragment;
    };
    // Each of these is a mistake in what was asked for and ends with exit code 2, while the
    // missing display further down gives 1.
    const Case cases[] = {
        {"--frames -1", "--frames needs a whole number"},
        {"--frames", "--frames needs a value"},
        {"--seed abc", "--seed needs a whole number"},
        {"--log loud", "--log needs debug"},
        {"--bogus", "unknown flag '--bogus'"},
        {"--autoplay flyer", "unknown autoplay plan 'flyer'"},
        {"--autoplay route:13", "route level must be 1 to 12"},
        {"--autoplay route:1:4", "route bus must be 1 to 3"},
        {"--autoplay route:all:2:ice", "route roads must be green or snow"},
        {"--autoplay route:1:2:snow:x", "route:LEVEL:BUS:ROADS at most"},
        {"--scene Nowhere", "--scene 'Nowhere' is not in the build list"},
        {"--content /nonexistent-haulroad-data", "holds no build.json"},
    };
    for (const Case& c : cases)
        expectRefused(runProgram("--headless --prefs " + prefs + " " + c.arguments), 2, c.fragment, c.arguments);
}

TEST_F(ProgramStart, SceneIsANameFromTheBuildListNeverAPath) {
    testsupport::TempContent content({"MainMenu"});
    content.scene("MainMenu", R"({"objects": []})");
    content.write("outside.json", R"({"objects": []})"); // a loadable scene, but not a listed one
    // Two frames are enough to show a start and let an accepted run end by itself.
    const std::string base = "--headless --frames 2 --prefs " + prefs + " --content " + quoted(content.dir());

    expectRefused(runProgram(base + " --scene ../outside"), 2, "not in the build list", "a path out of scenes/");
    // The same content with the listed name does start, so the refusal above comes from the
    // scene's name and not from the content folder.
    EXPECT_EQ(runProgram(base + " --scene MainMenu").exitCode, 0);
}

TEST_F(ProgramStart, WithoutADisplayOnlyHeadlessRunsStart) {
    // Unsetting the two variables is not enough, as a Wayland client falls back to a default
    // socket name in XDG_RUNTIME_DIR. Pointing that at the temporary folder hides the real
    // session's socket.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + quoted(testing::TempDir());
    expectRefused(runProgram("--frames 120 --prefs " + prefs, noDisplay), 1, "no display", "a windowed start");
    // The same surroundings with --headless must work, which shows that only opening a window
    // needs the display.
    EXPECT_EQ(runProgram("--headless --frames 5 --prefs " + prefs, noDisplay).exitCode, 0);
}

} // namespace
