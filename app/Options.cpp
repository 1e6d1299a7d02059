#include "app/Options.h"

#include <charconv>
#include <cstring>

namespace app {

const char* usageText() {
    return "usage: haulroad [flags]\n"
           "  --help               show this text\n"
           "  --windowed           play in a window instead of full screen\n"
           "  --headless           no window and no audio device\n"
           "  --scene NAME         start in scene NAME instead of the main menu\n"
           "  --frames N           stop after N frames\n"
           "  --prefs PATH         keep the saved state in PATH\n"
           "  --seed N             make random draws repeat\n"
           "  --screenshot FILE    render offscreen and write the last frame to FILE (PNG)\n"
           "  --autoplay PLAN      let a bot play: route, route:N\n"
           "  --log LEVEL          debug, info, warning, error or off\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options options;
    auto value = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    auto number = [&](const char* text, auto& out, const char* flag) {
        auto result = std::from_chars(text, text + std::strlen(text), out);
        if (result.ec != std::errc() || *result.ptr != '\0') {
            error = std::string(flag) + " needs a number, got '" + text + "'";
            return false;
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        const char* v = nullptr;
        if (flag == "--help" || flag == "-h") options.help = true;
        else if (flag == "--windowed") options.windowed = true;
        else if (flag == "--headless") options.headless = true;
        else if (flag == "--scene") {
            if (!(v = value(i, "--scene"))) return std::nullopt;
            options.scene = v;
        } else if (flag == "--frames") {
            if (!(v = value(i, "--frames")) || !number(v, options.frames, "--frames")) return std::nullopt;
        } else if (flag == "--prefs") {
            if (!(v = value(i, "--prefs"))) return std::nullopt;
            options.prefsPath = v;
        } else if (flag == "--seed") {
            uint32_t seed = 0;
            if (!(v = value(i, "--seed")) || !number(v, seed, "--seed")) return std::nullopt;
            options.seed = seed;
        } else if (flag == "--screenshot") {
            if (!(v = value(i, "--screenshot"))) return std::nullopt;
            options.screenshot = v;
        } else if (flag == "--autoplay") {
            if (!(v = value(i, "--autoplay"))) return std::nullopt;
            options.autoplay = v;
        } else if (flag == "--log") {
            if (!(v = value(i, "--log"))) return std::nullopt;
            options.logLevel = v;
        } else {
            error = "unknown flag '" + flag + "'";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace app
