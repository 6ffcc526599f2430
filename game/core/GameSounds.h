#pragma once
#include <array>
#include <string>

#include "engine/audio/SoundCue.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

// The moments of play that make a sound.
enum class GameSound {
    SwipeStart, // the car sets off after a swipe
    WallBump,   // the car stops against a wall
    RamHit,     // the moving car hits a zombie
    ZombieDeath,
    CoinArrival, // a zombie's coin reaches the counter; quick series climb in pitch
    SoldierShot,
    BulletHit,
    BaseHit, // a zombie strikes the base
    WaveBanner,
    UpgradeBought, // a car upgrade in the garage or a tower's next level
    TowerBought,
    ButtonTap,
    Win,
    Lose,
    Count
};

// The game's sound: one cue per moment and the two music loops, read from the resource "Sounds/Cues"
// with every clip made ready when the first sound plays, so play itself reads no file. Content without
// that resource (a test's small world) is silent; a damaged one is reported once. The player's
// switches come from the preferences file.
class GameSounds : public engine::Service {
public:
    struct Table {
        engine::SoundCue swipeStart, wallBump, ramHit, zombieDeath, coinArrival, soldierShot, bulletHit,
            baseHit, waveBanner, upgradeBought, towerBought, buttonTap, win, lose;
        std::string menuMusic; // resource names of the loops
        std::string playMusic;
        float musicFade = 1.0f; // seconds of fade between loops

        static void Fields(engine::FieldList<Table>& f);
    };

    GameSounds();

    static void Play(GameSound sound);
    // The garage and menus, and a level in play.
    static void MenuMusic();
    static void PlayMusic();
    static void StopMusic();

    // The player's sound and music switches: read from the preferences file when the game's sound
    // first starts, written back at each change.
    static bool IsOn(engine::SoundGroup group);
    static void SetOn(engine::SoundGroup group, bool on);

private:
    static GameSounds& Get();
    engine::SoundCue& Cue(GameSound sound);

    Table table_;
    bool loaded_ = false;
};
