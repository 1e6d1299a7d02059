#pragma once

namespace app {

// What the machine offers the program, one source file per backend: Host.cpp through SDL on
// the desktop, WebHost.cpp in the browser. programFolder() (ContentFolder.h) is theirs too.

// Whether a window would be seen.
bool displayAvailable();

} // namespace app
