#pragma once
#include <string>

namespace platform {

// Opens a web address in the system browser. Only http and https addresses are handed on;
// anything else is refused with a log line. Returns whether the browser was asked.
bool openUrl(const std::string& url);

} // namespace platform
