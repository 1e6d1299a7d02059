#pragma once
#include <memory>
#include <string>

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

// "route", "route:N"; null and an error text for an unknown plan.
std::unique_ptr<Bot> makeBot(const std::string& plan, std::string& error);

} // namespace app
