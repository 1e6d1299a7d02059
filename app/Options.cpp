/*
 * Turns the command line into an Options value in one pass from left to right, stopping at the
 * first bad argument. Each argument is compared with the known flags, and a flag that needs a
 * value takes the next argument and moves the shared index past it. Failures store one message in
 * the caller's string and return false, which ends the pass with an empty result. A flag given
 * twice keeps its last value.
 */
#include "app/Options.h"

#include "app/Bot.h"

#include <charconv>
#include <string_view>

namespace app {

namespace {

// Whole numbers only: no sign where none is allowed, no trailing text, nothing out of range.
template <typename Number>
bool parseNumber(std::string_view text, Number& out) {
    // from_chars skips no leading space and takes no plus sign, and it accepts a minus only for
    // signed types. So "-1" parses as a frame count and is refused by the range check in frames(),
    // but fails here as a seed. Comparing the end pointer refuses "12x", where 12 was read but
    // text remains.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

class Parser {
public:
    Parser(int argc, char** argv, std::string& error) : argc_(argc), argv_(argv), error_(error) {}

    std::optional<Options> run() {
        for (index_ = 1; index_ < argc_; ++index_)
            if (!flag(argv_[index_])) return std::nullopt;
        return options_;
    }

private:
    bool flag(std::string_view name) {
        if (name == "--help" || name == "-h") return set(options_.help);
        if (name == "--windowed") return set(options_.windowed);
        if (name == "--headless") return set(options_.headless);
        if (name == "--scene") return text(name, options_.scene);
        if (name == "--prefs") return text(name, options_.prefsPath);
        if (name == "--content") return text(name, options_.contentDir);
        if (name == "--deployment") return text(name, options_.deploymentPath);
        if (name == "--screenshot") return text(name, options_.screenshot);
        if (name == "--autoplay") return text(name, options_.autoplay);
        if (name == "--frames") return frames(name);
        if (name == "--seed") return seed(name);
        if (name == "--log") return logLevel(name);
        // rfind from position 0 can match only at the start, so this is a prefix test. Names are
        // compared whole, so "--frames=10" ends up here as an unknown flag.
        if (name.rfind("-", 0) == 0) return fail("unknown flag '" + std::string(name) + "'");
        return fail("unexpected argument '" + std::string(name) + "'");
    }

    static bool set(bool& option) {
        option = true;
        return true;
    }

    // The flag's value: the next argument, which must be there and not be empty.
    std::optional<std::string_view> value(std::string_view name) {
        if (index_ + 1 >= argc_ || argv_[index_ + 1][0] == '\0') {
            fail(std::string(name) + " needs a value");
            return std::nullopt;
        }
        // A value may itself begin with a dash: "--scene --headless" makes "--headless" the scene
        // name. The index is left on the value, so the increment in run() reaches the next flag.
        return std::string_view(argv_[++index_]);
    }

    bool text(std::string_view name, std::string& out) {
        const auto v = value(name);
        if (v) out = *v;
        return v.has_value();
    }

    bool frames(std::string_view name) {
        const auto v = value(name);
        if (!v) return false;
        int count = 0;
        if (!parseNumber(*v, count) || count < 0)
            return fail(std::string(name) + " needs a whole number of frames, 0 or more, not '" + std::string(*v) + "'");
        // Zero is kept as a real limit, unlike a missing flag: the run then ends before its first
        // frame.
        options_.frames = count;
        return true;
    }

    bool seed(std::string_view name) {
        const auto v = value(name);
        if (!v) return false;
        uint32_t number = 0;
        if (!parseNumber(*v, number))
            return fail(std::string(name) + " needs a whole number from 0 to 4294967295, not '" + std::string(*v) + "'");
        options_.seed = number;
        return true;
    }

    bool logLevel(std::string_view name) {
        const auto v = value(name);
        if (!v) return false;
        if (!engine::Log::parseLevel(*v, options_.logLevel))
            return fail(std::string(name) + " needs debug, info, warning, error or off, not '" + std::string(*v) + "'");
        return true;
    }

    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    int argc_;
    char** argv_;
    std::string& error_;
    int index_ = 1;
    Options options_;
};

} // namespace

std::string usageText() {
    return "usage: haulroad [flags]\n"
           "  --help               show this text\n"
           "  --windowed           play in a window instead of full screen\n"
           "  --headless           no window and no audio device\n"
           "  --scene NAME         start in scene NAME (one of content/build.json) instead of the main menu\n"
           "  --frames N           stop after N frames\n"
           "  --prefs PATH         keep the saved state in PATH\n"
           "  --content DIR        read the game's data from DIR\n"
           "  --deployment FILE    read advert, store and leaderboard identifiers from FILE\n"
           "  --seed N             make random draws repeat\n"
           "  --screenshot FILE    render offscreen and write the last frame to FILE (PNG)\n"
           "  --autoplay PLAN      let a bot play: " +
           knownPlans() +
           "\n"
           "  --log LEVEL          debug, info, warning, error or off\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    return Parser(argc, argv, error).run();
}

} // namespace app
