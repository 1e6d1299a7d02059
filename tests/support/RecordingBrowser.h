#pragma once
#include "engine/core/World.h"
#include "platform/browser/Browser.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Stands in for the system browser: keeps every address it was asked to open.
class RecordingBrowser : public platform::Browser {
public:
    std::vector<std::string> opened;
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }

    // Provides a fresh recorder as `world`'s browser and returns it.
    static RecordingBrowser& installIn(engine::World& world) {
        auto browser = std::make_shared<RecordingBrowser>();
        world.services().provide<platform::Browser>(browser);
        return *browser;
    }
};

} // namespace testsupport
