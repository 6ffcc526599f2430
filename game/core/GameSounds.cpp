/*
 * Holds the cue table and passes sound requests on to engine::Audio. The constructor applies the
 * player's switches, then loads the table; loaded_ tells whether that worked, and the play and
 * music calls do nothing without it. The public static methods test that an engine exists before
 * they fetch the service through Get(). IsOn and SetOn do not look at loaded_, so the switches
 * work in a silent world too.
 */
#include "game/core/GameSounds.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/core/Preferences.h"

namespace {
constexpr const char* kTable = "Sounds/Cues";
}

void GameSounds::Table::Fields(engine::FieldList<Table>& f) {
    f.Add("swipeStart", &Table::swipeStart)
        .Add("wallBump", &Table::wallBump)
        .Add("ramHit", &Table::ramHit)
        .Add("zombieDeath", &Table::zombieDeath)
        .Add("coinArrival", &Table::coinArrival)
        .Add("soldierShot", &Table::soldierShot)
        .Add("bulletHit", &Table::bulletHit)
        .Add("baseHit", &Table::baseHit)
        .Add("waveBanner", &Table::waveBanner)
        .Add("upgradeBought", &Table::upgradeBought)
        .Add("towerBought", &Table::towerBought)
        .Add("buttonTap", &Table::buttonTap)
        .Add("win", &Table::win)
        .Add("lose", &Table::lose)
        .Add("menuMusic", &Table::menuMusic)
        .Add("playMusic", &Table::playMusic)
        .Add("musicFade", &Table::musicFade);
}

GameSounds::GameSounds() {
    const Preferences chosen = Preferences::Load(Preferences::File());
    // Set ahead of the early returns below, so the player's choice holds even when there is no cue
    // table.
    engine::Audio::SetOn(engine::SoundGroup::Effects, chosen.sound);
    engine::Audio::SetOn(engine::SoundGroup::Music, chosen.music);
    if (!engine::Resources::Exists(kTable)) return;
    std::string error;
    auto doc = engine::Resources::LoadJson(kTable, &error);
    std::vector<std::string> errors;
    if (!doc) {
        errors.push_back(error);
    } else if (!doc->is_object() || !doc->contains("fields")) {
        errors.push_back(std::string(kTable) + ": no \"fields\" object");
    } else {
        // Errors found while reading the fields do not clear loaded_: they are logged below and
        // the table is used as far as it was filled. A document that cannot be loaded or has no
        // "fields" object leaves the game silent.
        engine::ReadRecord((*doc)["fields"], table_, kTable, errors);
        loaded_ = true;
    }
    for (const auto& e : errors) engine::Log::Warning("Sound: " + e);
    if (!loaded_) return;
    // Count equals the number of sounds because it stands last and the values run from 0; a new
    // sound must go before it to be prepared here.
    for (int s = 0; s < static_cast<int>(GameSound::Count); ++s)
        engine::Audio::Prepare(Cue(static_cast<GameSound>(s)));
}

GameSounds& GameSounds::Get() {
    return engine::Engine::Current().GetService<GameSounds>();
}

engine::SoundCue& GameSounds::Cue(GameSound sound) {
    switch (sound) {
    case GameSound::SwipeStart:
        return table_.swipeStart;
    case GameSound::WallBump:
        return table_.wallBump;
    case GameSound::RamHit:
        return table_.ramHit;
    case GameSound::ZombieDeath:
        return table_.zombieDeath;
    case GameSound::CoinArrival:
        return table_.coinArrival;
    case GameSound::SoldierShot:
        return table_.soldierShot;
    case GameSound::BulletHit:
        return table_.bulletHit;
    case GameSound::BaseHit:
        return table_.baseHit;
    case GameSound::WaveBanner:
        return table_.waveBanner;
    case GameSound::UpgradeBought:
        return table_.upgradeBought;
    case GameSound::TowerBought:
        return table_.towerBought;
    case GameSound::ButtonTap:
        return table_.buttonTap;
    case GameSound::Win:
        return table_.win;
    case GameSound::Lose:
    // Count is no sound. It shares the final return because the function must have a cue to refer
    // to for whatever value it gets.
    case GameSound::Count:
        break;
    }
    return table_.lose;
}

void GameSounds::Play(GameSound sound) {
    if (!engine::Engine::HasCurrent()) return;
    GameSounds& g = Get();
    if (g.loaded_) engine::Audio::Play(g.Cue(sound));
}

void GameSounds::MenuMusic() {
    if (!engine::Engine::HasCurrent()) return;
    GameSounds& g = Get();
    if (g.loaded_) engine::Audio::PlayMusic(g.table_.menuMusic, g.table_.musicFade);
}

void GameSounds::PlayMusic() {
    if (!engine::Engine::HasCurrent()) return;
    GameSounds& g = Get();
    if (g.loaded_) engine::Audio::PlayMusic(g.table_.playMusic, g.table_.musicFade);
}

void GameSounds::StopMusic() {
    if (!engine::Engine::HasCurrent()) return;
    GameSounds& g = Get();
    // Music stops in half the time a change of loop takes: a musicFade of 1.0 gives 0.5 s.
    if (g.loaded_) engine::Audio::StopMusic(g.table_.musicFade * 0.5f);
}

bool GameSounds::IsOn(engine::SoundGroup group) {
    if (!engine::Engine::HasCurrent()) return true;
    // The result is not used. The call makes sure the constructor has put the saved switches into
    // Audio before they are read.
    Get();
    return engine::Audio::IsOn(group);
}

void GameSounds::SetOn(engine::SoundGroup group, bool on) {
    if (!engine::Engine::HasCurrent()) return;
    Get();
    engine::Audio::SetOn(group, on);
    // This object starts with default values, so both switches are copied back from Audio; filling
    // in just the changed one would save the default for the other.
    Preferences p;
    p.sound = engine::Audio::IsOn(engine::SoundGroup::Effects);
    p.music = engine::Audio::IsOn(engine::SoundGroup::Music);
    std::string error;
    if (!p.Save(Preferences::File(), error))
        engine::Log::Warning("The preferences could not be saved (" + error +
                             "); the change holds until the game closes");
}
