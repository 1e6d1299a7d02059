/*
 * Checks the command line parser from both sides: each accepted flag must arrive in its own
 * option, and bad input must be refused with an error naming the culprit. The parse helper turns a
 * list of words into the argc and argv that a real program receives, so the cases can be written
 * as plain strings.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<app::Options> parse(std::vector<std::string> words, std::string& error) {
    // The parser expects the program's own name first, as in a real argv. It has to go in before
    // the pointers are taken, since inserting moves the strings.
    words.insert(words.begin(), "haulroad");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return app::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(ProgramOptions, EveryFlagReachesItsOption) {
    std::string error;
    const auto options = parse({"--windowed", "--headless", "--scene", "Level Selection", "--frames", "0", "--prefs", "p.sqlite",
                                "--content", "data", "--seed", "4294967295", "--screenshot", "f.png", "--autoplay", "route:3",
                                "--log", "warning"},
                               error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->windowed);
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->scene, "Level Selection");
    // An optional without a value is not equal to 0, so this also shows that --frames 0 counts as
    // given, unlike the default below.
    EXPECT_EQ(options->frames, 0);
    EXPECT_EQ(options->prefsPath, "p.sqlite");
    EXPECT_EQ(options->contentDir, "data");
    EXPECT_EQ(options->seed, 4294967295u);
    EXPECT_EQ(options->screenshot, "f.png");
    EXPECT_EQ(options->autoplay, "route:3");
    EXPECT_EQ(options->logLevel, engine::LogLevel::Warning);

    const auto defaults = parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->frames); // runs until quit
    EXPECT_FALSE(defaults->seed);
    EXPECT_EQ(defaults->logLevel, engine::LogLevel::Info);
}

TEST(ProgramOptions, BadValuesAreRefusedNamingTheFlag) {
    struct Case {
        std::vector<std::string> words;
        const char* named; // what the error must mention
    };
    // 4294967296 is one more than the largest seed accepted above, the top of 32 bits.
    // --screenshot as the last word has nothing after it to take as its value.
    const Case cases[] = {
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--log", "loud"}, "--log"},
        {{"--scene"}, "--scene needs a value"},
        {{"--scene", ""}, "--scene needs a value"},
        {{"--content"}, "--content needs a value"},
        {{"--headless", "--screenshot"}, "--screenshot needs a value"},
        {{"--bogus"}, "unknown flag '--bogus'"},
        {{"MainMenu"}, "unexpected argument 'MainMenu'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.words, error)) << c.words.front();
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

} // namespace
