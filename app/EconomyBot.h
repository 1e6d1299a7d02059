#pragma once
#include "app/Bot.h"
#include "app/CargoBot.h"
#include "app/ScreenTapper.h"

#include <memory>
#include <string>

namespace engine {
class PreferenceStore;
class World;
}

namespace app {

// Spends what the cargo mode earns, as a player does, and checks the store after every step:
// it plays cargo level 1 (a CargoBot run) until the coins reach the second truck and one engine,
// speed and fuel upgrade for it; buys that truck in the cargo menu's shop, paints it in the
// garage and buys the three upgrades there, all with the real buttons; then plays level 1 with
// it. Each step that the store confirms prints "economy: <step> ok"; the first mismatch prints
// what the store holds instead and ends the run with a non-zero exit code.
class EconomyBot : public Bot {
public:
    // At most `earningRuns` level 1 runs for the coins; what they leave short is written into the
    // store, and the bot says so ("economy: seeded N coins for the test").
    explicit EconomyBot(int earningRuns);

    // The plan "economy": the bot with as many earning runs as the suite's time allows.
    static std::unique_ptr<Bot> parse(const std::string& plan, std::string& error);

    void step(engine::World& world) override;
    bool finished() const override { return finished_; }
    int exitCode() const override { return failed_ ? 1 : 0; }

private:
    enum class Phase {
        Earning, LevelMenu, TruckShop, ToGarage, Garage, Paint, Upgrades, ToMenuForPlay, ToMainForPlay,
        Playing, Done
    };

    void earn(engine::World& world);
    void startRun(engine::World& world);
    bool runOver(engine::World& world);
    void levelMenu(engine::World& world);
    void truckShop(engine::World& world);
    void toGarage(engine::World& world);
    void garage(engine::World& world);
    void paint(engine::World& world);
    void upgrades(engine::World& world);
    void play(engine::World& world);
    void sceneLoaded(engine::World& world);

    void expectScene(Phase next, const std::string& scene);
    bool tapOrFail(engine::World& world, const std::string& op);
    bool tapOrFail(engine::World& world, const std::string& op, const engine::OpArg& arg);
    bool check(bool holds, const std::string& what);
    void passed(const std::string& step);
    void fail(const std::string& what);

    int earningRuns_;
    int runsPlayed_ = 0;
    Phase phase_ = Phase::Earning;
    Phase afterLoad_ = Phase::Done;
    std::string awaitedScene_;
    uint64_t seenLoads_ = 0;
    int waitFrames_;
    int idleFrames_ = 0;
    int menuTaps_ = 0;
    int upgradeStep_ = 0;       // engine, speed, fuel: the next to buy
    bool tapped_ = false;       // the step's button went down; look at the store next
    int coinsBefore_ = 0;
    int priceAsked_ = 0;
    int paintPicked_ = -1;
    int runCoins_ = -1;         // the coins the last run reported earning
    bool runFinished_ = false;  // the last run's line said it finished
    bool failed_ = false;
    bool finished_ = false;
    std::unique_ptr<CargoBot> run_;
    ScreenTapper finger_;
};

} // namespace app
