#include "app/Bot.h"

namespace app {

std::unique_ptr<Bot> makeBot(const std::string& plan, std::string& error) {
    error = "unknown autoplay plan '" + plan + "'";
    return nullptr;
}

} // namespace app
