#include "app/ContentFolder.h"
#include "app/Host.h"

namespace app {

// The page's canvas is always there; a missing WebGL 2 is said by the page itself.
bool displayAvailable() { return true; }

// The packed data lands in /content of the browser's file system, beside a program in /.
std::filesystem::path programFolder() { return "/"; }

} // namespace app
