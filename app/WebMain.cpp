// The browser's entry point: the page passes the flags (from its address) as arguments, and
// the game's frames run as the animation-frame callback, one GameRun frame each, in the same
// order and with the same fixed step as the desktop's loop.
#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>

namespace {

// IndexedDB-backed, mounted by pre.js before main().
constexpr const char* lastingPrefsPath = "/prefs/prefs.sqlite";

struct PageRun {
    std::unique_ptr<app::GameRun> run;
    double lastMilliseconds = 0;
    int sceneIndex = -2;
};

// The page (and a test driving it) can see which scene plays: Module.scene.
void tellPageScene(PageRun& page) {
    const int index = page.run->world().activeSceneIndex();
    if (index == page.sceneIndex) return;
    page.sceneIndex = index;
    EM_ASM({ Module.scene = UTF8ToString($0); }, page.run->world().activeSceneName().c_str());
}

void tellPageOver(int exitCode) {
    EM_ASM({ if (Module.gameOver) Module.gameOver($0); }, exitCode);
}

void animationFrame(void* data) {
    PageRun& page = *static_cast<PageRun*>(data);
    const double now = emscripten_get_now();
    const float realDelta = static_cast<float>((now - page.lastMilliseconds) / 1000);
    page.lastMilliseconds = now;
    // A page without focus holds the game: no frame, so game time stands still.
    if (EM_ASM_INT({ return Module.pageHeld ? 1 : 0; })) return;
    if (page.run->frame(realDelta)) {
        tellPageScene(page);
        return;
    }
    emscripten_cancel_main_loop();
    const int code = page.run->finish();
    std::fflush(stdout);
    page.run.reset();
    tellPageOver(code);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "haulroad: %s\n", error.c_str());
        tellPageOver(2);
        return 2;
    }
    if (options->prefsPath.empty()) options->prefsPath = lastingPrefsPath;
    // The page sizes the canvas and owns full screen.
    options->windowed = true;

    int code = 0;
    // Lives as long as the page: the animation-frame callback owns it from here on.
    auto* page = new PageRun{app::GameRun::start(*options, code), emscripten_get_now()};
    if (!page->run) {
        delete page;
        tellPageOver(code);
        return code;
    }
    page->run->world().prefs().setFileChangedListener([] { EM_ASM({ Module.savePrefs(); }); });
    emscripten_set_main_loop_arg(animationFrame, page, 0, false);
    return 0;
}
