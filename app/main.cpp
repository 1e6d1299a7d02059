/*
 * Starts the desktop game from its command line: bad flags exit with 2, a help request prints the
 * usage and exits with 0, and otherwise runGame() supplies the exit code.
 */
#include "app/Game.h"
#include "app/Options.h"
#include "engine/HeapSetup.h"

#include <cstdio>

int main(int argc, char** argv) {
    engine::keepHeapResident();
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "haulroad: %s (haulroad --help lists the flags)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::printf("Haulroad: a driving game. Drive a bus on its route or haul cargo by truck.\n%s", app::usageText().c_str());
        return 0;
    }
    return app::runGame(*options);
}
