#pragma once
#include "platform/services/Deployment.h"

#include <string>

namespace app {

// The deployment's identifiers come from one settings file (JSON, the keys of
// DeploymentSettings.example.json) and then the environment, which wins where both say
// something. No value is built in, and none is ever logged: problems name the file and the
// key only.
class DeploymentSettings {
public:
    // $XDG_CONFIG_HOME/haulroad/deployment.json, else ~/.config/haulroad/deployment.json.
    static std::string defaultPath();

    // Reads `path` (a missing file is fine unless `mustExist`), then the environment.
    static platform::Deployment load(const std::string& path, bool mustExist);
    // The environment's part alone, over `deployment`.
    static void applyEnvironment(platform::Deployment& deployment);
};

} // namespace app
