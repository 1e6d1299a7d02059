/*
 * Checks the service table of a World: a service is stored and looked up under its interface type,
 * providing it again replaces the first one, and a missing one gives null. Each world keeps its
 * own table.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Greeter {
public:
    virtual ~Greeter() = default;
    virtual std::string greet() = 0;
};

class Plain : public Greeter {
public:
    explicit Plain(std::string text) : text_(std::move(text)) {}
    std::string greet() override { return text_; }

private:
    std::string text_;
};

class Other {};

TEST(Services, ProvidedServiceIsFoundByItsInterfaceAndCanBeReplaced) {
    World world;
    // The key is the type named in the angle brackets, here Greeter, and not the class Plain of
    // the object.
    world.services().provide<Greeter>(std::make_shared<Plain>("first"));
    ASSERT_NE(world.service<Greeter>(), nullptr);
    EXPECT_EQ(world.service<Greeter>()->greet(), "first");
    EXPECT_FALSE(world.services().has<Other>());

    world.services().provide<Greeter>(std::make_shared<Plain>("double"));
    EXPECT_EQ(world.service<Greeter>()->greet(), "double");

    world.services().remove<Greeter>();
    EXPECT_FALSE(world.services().has<Greeter>());
}

TEST(Services, MissingServiceIsNullWithOneLogLinePerInterface) {
    World world;
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world.service<Greeter>(), nullptr);
        EXPECT_EQ(world.service<Other>(), nullptr);
    }
    // Six lookups but two lines: a missing interface is logged at its first lookup and stays
    // silent after that.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("Greeter"));
    EXPECT_TRUE(log.contains("Other"));
}

TEST(Services, EachWorldHasItsOwn) {
    World first, second;
    first.services().provide<Greeter>(std::make_shared<Plain>("one"));
    EXPECT_TRUE(first.services().has<Greeter>());
    EXPECT_FALSE(second.services().has<Greeter>());
}

} // namespace
