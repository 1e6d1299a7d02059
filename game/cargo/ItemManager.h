#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/cargo/RunClock.h"

#include <cstdint>
#include <string>

namespace engine {
class AudioSource;
class GameObject;
class Registry;
class Slider;
class Text;
}

namespace game {

// Runs one cargo level in the truck play scene: the coin balance (the player's whole balance,
// taken from "Coins" and written back every 3 s), the fuel that burns one unit per interval,
// the run clock and the level's best time. The play scene holds exactly one; the triggers, the
// pause panel and the truck's upgrade loader find it by class.
class ItemManager : public engine::Component, public UpClock {
public:
    int32_t TotalScore = 0;
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> FinishMenuText; // on the out-of-fuel panel
    engine::Ref<engine::Slider> FuelSlider;   // its range is scene data
    engine::Ref<engine::Text> FuelText;
    int32_t TotalFuel = 100;
    float FualInterval = 0.3f; // game seconds per fuel unit; read afresh before every wait
    engine::Ref<engine::AudioSource> Alarm; // played by the item trigger for the player's truck
    engine::Ref<engine::GameObject> finishMenu; // the out-of-fuel panel
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::Text> bestTime;    // written at the finish
    engine::Ref<engine::Text> currentTime; // written at the finish
    // Optional, on the finish panel: the coins this run brought in, and a mark shown when the
    // run set the level's best time.
    engine::Ref<engine::Text> coinsEarned;
    engine::Ref<engine::GameObject> newBestMark;
    // startTime, textTime, guiTime, minutes, seconds: the run clock (UpClock).

    void start() override;
    void update() override;

    // The run clock, every frame: minutes and seconds since startTime, shown in timerText. It
    // runs on after the finish and after the fuel runs out.
    void TimeUP();
    void AddScore(int value);
    // Stores the current clock as the level's best time when it is the first or strictly shorter.
    void SaveBestTime();
    // Fills the finish panel's coins earned and new-best mark (after SaveBestTime).
    void ShowRunResults();
    // The level's stored best time, "00:00" when it has none; this run's time.
    std::string ReadBestTime() const;
    std::string ReadCurrentTIme() const;
    // The coins this run has earned so far (the finish panel posts them as a score).
    int32_t runCoins() const { return TotalScore - coinsAtStart_; }

    // Timed sequences: the set-up with its coin save, started at start; the fuel burn.
    engine::Routine SetUp();
    engine::Routine FuelValue();

    static void registerClass(engine::Registry& registry);

private:
    void showFuel();
    void runOutOfFuel();
    int levelId() const;

    int32_t coinsAtStart_ = 0;
    bool newBest_ = false; // the last SaveBestTime stored this run's time
};

} // namespace game
