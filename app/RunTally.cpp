/*
 * Watches the game from outside, once per frame, and turns each change between playing and not
 * playing into the start or end of a level run. Between those points the money observer adds up
 * coins as they move. At the end of a run the remaining figures are read from the level's objects
 * and the save, stored as a JSON record, and the whole report is written again.
 */
#include "app/RunTally.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Files.h"
#include "game/core/LevelSpawnManager.h"
#include "game/core/SA.h"
#include "game/economy/UIController.h"
#include "game/enemies/Level.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/ZombieController.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"

using StandardAssets::SA;

namespace {

constexpr int kReportVersion = 1;

// A type outside the table, negative ones included since the cast makes them huge, gives "?"
// instead of reading past the array.
const char* SoldierName(Tower::SoldierType type) {
    static const char* const names[] = {"Soldier1", "Soldier2", "Soldier3", "Soldier4", "Soldier5"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? names[i] : "?";
}

// Keeps two decimals: 12.346 becomes 1234.6, rounds to 1235 and gives 12.35.
double Rounded(double seconds) {
    return std::round(seconds * 100) / 100;
}

} // namespace

RunTally::RunTally(Options options) : options_(std::move(options)) {
    // The observer is one shared slot and captures this, so one tally at a time can listen. A
    // value of -30 raises spent_ by 30, and zero changes nothing.
    UIController::moneyObserver = [this](int value) {
        // A run's books run from the end of the one before: the menu's upgrades count with the level
        // they were bought for.
        if (value > 0)
            earned_ += value;
        else
            spent_ -= value;
    };
}

// Empties the slot, since the lambda would otherwise point to a destroyed tally.
RunTally::~RunTally() {
    UIController::moneyObserver = nullptr;
}

// Acts only on a change from the previous call, so calling it on every frame still gives one Begin
// and one End per run. playing_ is updated last because both tests need the old value.
void RunTally::AfterFrame() {
    const bool playing = SA::IsGame();
    if (playing && !playing_) Begin();
    if (!playing && playing_) End();
    playing_ = playing;
}

// Leaves earned_ and spent_ alone, as they may already hold purchases made before the level.
// Without a spawn manager the number comes from the saved level plus one and the template is 0.
void RunTally::Begin() {
    const LevelSpawnManager* levels = LevelSpawnManager::scr.Get();
    levelNumber_ = levels ? levels->levelNumber : SA::GetLevel() + 1;
    levelTemplate_ = levels ? levels->levelName : 0;
    templateName_ = LevelSpawnManager::TemplateName(levelTemplate_);
    startTime_ = engine::Engine::HasCurrent() ? engine::Engine::Current().clock().gameTime : 0;
}

// Reads the level's objects after play has stopped, so they must still exist on that frame; a
// missing level, base or save gives zeros and an empty tower list.
void RunTally::End() {
    const bool won = SA::LastRunWon();
    won ? ++wins_ : ++losses_;

    const Level* level = Level::scr.Get();
    int kills = 0; // the level's zombies are made before play and only ever die once
    if (level)
        for (const ZombieController* z : level->sceneObject().GetComponentsInChildren<ZombieController>(true))
            kills += z->IsDead() ? 1 : 0;
    const double time =
        engine::Engine::HasCurrent() ? engine::Engine::Current().clock().gameTime - startTime_ : 0;
    const PlayerBase* base = PlayerBase::scr.Get();
    const auto& save = SA::SaveData;

    nlohmann::ordered_json towers = nlohmann::ordered_json::array();
    if (level)
        for (Tower* t : level->sceneObject().GetComponentsInChildren<Tower>(true)) {
            // Plots that were not bought are left out; a bought one without a soldier is listed
            // with level 0.
            if (!t->bought) continue;
            const Soldier* soldier = t->soldier.Get();
            towers.push_back({{"plot", t->sceneObject().name},
                              {"soldier", SoldierName(t->soldierType)},
                              {"level", soldier ? soldier->level : 0}});
        }

    // ordered_json keeps the order of insertion, so the order of these lines is the order of keys
    // in the report.
    nlohmann::ordered_json r;
    r["level"] = levelNumber_;
    r["template"] = templateName_;
    r["result"] = won ? "win" : "lose";
    r["time"] = Rounded(time);
    r["kills"] = kills;
    r["coinsEarned"] = earned_;
    r["coinsSpent"] = spent_;
    r["coins"] = save ? save->coins : 0;
    // Health below zero is reported as 0, so -5 left after the last hit reads as 0.
    r["baseHealth"] = base ? std::max(base->Health(), 0) : 0;
    r["baseHealthFull"] = base ? base->BaseHealth() : 0;
    r["upgrades"] = {{"health", save ? save->healthLevel : 0},
                     {"damage", save ? save->damageLevel : 0},
                     {"speed", save ? save->speedLevel : 0}};
    r["towersBought"] = towers.size();
    r["towers"] = towers;
    records_.push_back(r);

    if (options_.progressLines) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", Rounded(time));
        std::cout << "progress: level=" << levelNumber_ << " template=" << levelTemplate_
                  << " result=" << (won ? "win" : "lose") << " time=" << seconds << " kills=" << r["kills"]
                  << " coins=+" << r["coinsEarned"] << "/-" << r["coinsSpent"] << " base=" << r["baseHealth"] << "/"
                  << r["baseHealthFull"] << std::endl;
    }
    // A failed write is only logged. The record stays in records_, so the next run's write tries
    // it again.
    if (!WriteReport()) engine::Log::Error(reportError_);
    // Cleared here and not in Begin: 30 spent in the menu and 20 in the level then make coinsSpent
    // 50.
    earned_ = spent_ = 0;
}

// Having no report file counts as success. Otherwise the file is replaced with every record so
// far, and reportError_ has meaning only after a false result.
bool RunTally::WriteReport() {
    if (options_.reportFile.empty()) return true;
    const std::string text = Report().dump(1) + "\n";
    std::string error;
    if (engine::Files::WriteAtomic(options_.reportFile,
                                   {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error))
        return true;
    reportError_ = "cannot write the report " + options_.reportFile + ": " + error;
    return false;
}

nlohmann::ordered_json RunTally::Report() const {
    nlohmann::ordered_json report;
    report["report"] = "vantro level runs";
    report["version"] = kReportVersion;
    // The key is absent when no seed was given, which differs from a seed of 0.
    if (options_.seed) report["seed"] = *options_.seed;
    report["runs"] = records_;
    return report;
}

std::string RunTally::Summary() const {
    const int coins = SA::SaveData ? SA::SaveData->coins : 0;
    return "summary: levels=" + std::to_string(Finished()) + " wins=" + std::to_string(wins_) +
           " losses=" + std::to_string(losses_) + " level=" + std::to_string(SA::GetLevel()) +
           " coins=" + std::to_string(coins);
}
