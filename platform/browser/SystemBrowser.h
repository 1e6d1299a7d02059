#pragma once
#include "platform/browser/Browser.h"

namespace platform {

// The desktop's own browser, through SDL.
class SystemBrowser : public Browser {
public:
    bool openUrl(const std::string& url) override;
};

// A run without a screen (--headless): nobody would see a browser, so none is started; the
// address is only noted in the log.
class HeadlessBrowser : public Browser {
public:
    bool openUrl(const std::string& url) override;
};

} // namespace platform
