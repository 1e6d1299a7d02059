#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// A player made of code: it looks at the world and feeds the same input a person would.
class Bot {
public:
    virtual ~Bot() = default;
    // Called before every frame.
    virtual void step(engine::World& world) = 0;
    virtual bool finished() const = 0;
    virtual int exitCode() const = 0;
};

// One kind of bot: the plans it understands, for the help text, and its parser. The parser
// returns null with `error` empty when the plan is not its kind's, and null with `error` set
// when it is but the rest of the plan is wrong.
struct BotPlan {
    const char* usage;
    std::unique_ptr<Bot> (*parse)(const std::string& plan, std::string& error);
};

// Every kind of bot the program knows: a new bot adds its parser here and nowhere else.
const std::vector<BotPlan>& botPlans();

// The plans of every kind, comma-separated ("route, route:N (N 1..12)").
std::string knownPlans();

// The bot for `plan`; null and an error text for a plan no kind accepts.
std::unique_ptr<Bot> makeBot(const std::string& plan, std::string& error);

} // namespace app
