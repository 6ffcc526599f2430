/*
 * Turns the saved level L into a template and a copy of it in the scene. SetValues must run first:
 * it brings levelCount into range, checks the tutorial list against it and builds the list of
 * playable numbers, from which SpawnLevel picks. With levelCount 5 and tutorial levels {1, 2}, L
 * from 0 to 4 plays templates 1 to 5, and from L = 5 on the order is 3, 4, 5, 3 and so on. If the
 * chosen template cannot be built, SpawnFallback looks for another.
 */
#include "game/core/LevelSpawnManager.h"

#include <algorithm>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/core/SA.h"
#include "game/core/SaveData.h"

using StandardAssets::SA;

engine::Ref<LevelSpawnManager> LevelSpawnManager::scr;
engine::Ref<engine::SceneObject> LevelSpawnManager::currentLevel;

namespace {

std::string ListText(const std::vector<std::int32_t>& list) {
    std::string text = "{";
    for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + std::to_string(list[i]);
    return text + "}";
}

} // namespace

void LevelSpawnManager::Fields(engine::FieldList<LevelSpawnManager>& f) {
    f.Add("levelCount", &LevelSpawnManager::levelCount);
    f.Add("tutorialLevels", &LevelSpawnManager::tutorialLevels);
    f.Add("openThis", &LevelSpawnManager::openThis);
    f.Add("openThisLevel", &LevelSpawnManager::openThisLevel);
}

void LevelSpawnManager::OnCreate() {
    scr = this;
}

void LevelSpawnManager::OnDestroy() {
    // The reference is static and would otherwise outlast this manager.
    currentLevel.Reset();
}

std::string LevelSpawnManager::TemplateName(std::int32_t number) {
    return "Levels/Level " + std::to_string(number);
}

void LevelSpawnManager::Spawn() {
    SetValues();
    SpawnLevel();
}

bool LevelSpawnManager::TutorialLevelsFit() const {
    // One template must remain, because SetValues divides by the length of the shortened list:
    // with levelCount 3, {1, 2} passes and {1, 2, 3} does not.
    if (static_cast<std::int64_t>(tutorialLevels.size()) >= levelCount) return false;
    std::set<std::int32_t> seen;
    // The insert reports false for a number already seen, which is how {2, 2} is refused. An empty
    // list passes.
    for (std::int32_t t : tutorialLevels)
        if (t < 1 || t > levelCount || !seen.insert(t).second) return false;
    return true;
}

void LevelSpawnManager::SetValues() {
    // The same limits the level designer's editor keeps.
    if (levelCount < 1) {
        engine::Log::Warning("LevelSpawnManager.levelCount " + std::to_string(levelCount) +
                             " is below 1; 1 is used");
        levelCount = 1;
    } else if (levelCount > kMaxLevelCount) {
        engine::Log::Error("LevelSpawnManager.levelCount " + std::to_string(levelCount) + " is above " +
                           std::to_string(kMaxLevelCount) + "; " + std::to_string(kMaxLevelCount) +
                           " is used");
        levelCount = kMaxLevelCount;
    }
    tutorialLevelsFit = TutorialLevelsFit();
    if (!tutorialLevelsFit) {
        engine::Log::Error("LevelSpawnManager.tutorialLevels " + ListText(tutorialLevels) +
                           " must hold distinct level numbers from 1 to " + std::to_string(levelCount) +
                           " and leave at least one level; after the first pass " + TemplateName(1) +
                           " is played instead");
    }

    const std::int32_t L = SA::GetLevel();
    const auto T = static_cast<std::int32_t>(tutorialLevels.size());
    // Held at the top of the range, like the saved counter itself.
    levelNumber = StandardAssets::SaveData::Add(L, 1);

    lvlList.clear();
    for (std::int32_t n = 1; n <= levelCount; ++n) lvlList.push_back(n);
    const auto C = static_cast<std::int32_t>(lvlList.size());

    // L counts from 0, so L equal to C is the first level after the full pass: with C = 5, L = 4
    // still plays template 5.
    if (L >= C) {
        // The first pass is over: the tutorial levels leave the list.
        for (std::int32_t t : tutorialLevels) {
            // The search can fail with a broken list: a repeated number is already gone and one
            // out of range was never there. Erasing at end() would be undefined behaviour.
            if (auto it = std::find(lvlList.begin(), lvlList.end(), t); it != lvlList.end())
                lvlList.erase(it);
        }
        // The loop count below leaves the tutorial levels out: with 5 templates and 2 tutorial
        // levels, L = 5 gives (5 - 2) / 3 = 1 and L = 8 gives 2, so the first pass counts as one.
        looped = true;
        // With a broken tutorial list there is no cycle to count: whole passes through every template.
        loops = tutorialLevelsFit ? (L - T) / static_cast<std::int32_t>(lvlList.size()) : L / C;
    } else if (looped && tutorialLevelsFit) {
        loops = (L - T) / C;
    }
}

void LevelSpawnManager::SpawnLevel() {
    const std::int32_t L = SA::GetLevel();
    const auto T = static_cast<std::int32_t>(tutorialLevels.size());
    std::int32_t number = 0; // the template tried first, 0 for openThisLevel
    std::string name;

    // The test switch leaves levelName untouched and number at 0, so the fallback may try every
    // template.
    if (openThis && !openThisLevel.Empty()) {
        name = openThisLevel.name;
    } else {
        if (L < 0) {
            // Only a developer change of the saved level gets here.
            engine::Log::Error("Saved level " + std::to_string(L) + " is below 0; " + TemplateName(1) +
                               " is played instead");
            number = 1;
        } else if (looped && !tutorialLevelsFit) {
            number = 1; // the list may be empty: nothing to cycle through
        } else if (looped) {
            const auto count = static_cast<std::int64_t>(lvlList.size());
            // Taking T off makes the cycle begin at its first entry: with {3, 4, 5} and T = 2, L =
            // 5 gives index 0, template 3, and L = 6 gives template 4. Adding count keeps the
            // index from going below 0, as % keeps the sign of a negative left side.
            const std::int64_t index = ((static_cast<std::int64_t>(L) - T) % count + count) % count;
            number = lvlList[static_cast<std::size_t>(index)];
        } else {
            // Entry L holds the number L + 1, so L = 2 plays template 3.
            number = lvlList[static_cast<std::size_t>(L) % lvlList.size()];
        }
        levelName = number;
        name = TemplateName(number);
    }

    obj = engine::TemplateRef{name};
    // A template that exists may still give null here; both cases go to the fallback.
    engine::SceneObject* copy = engine::Resources::Exists(name) ? engine::Instantiate(name) : nullptr;
    if (!copy) copy = SpawnFallback(name, number);
    currentLevel = copy;
}

engine::SceneObject* LevelSpawnManager::SpawnFallback(const std::string& failed, std::int32_t skip) {
    const std::string why = engine::Resources::Exists(failed) ? " could not be built" : " not found";
    for (std::int32_t n = 1; n <= levelCount; ++n) {
        if (n == skip) continue;
        const std::string name = TemplateName(n);
        if (!engine::Resources::Exists(name)) continue;
        if (engine::SceneObject* copy = engine::Instantiate(name)) {
            engine::Log::Error("Level template " + failed + why + "; " + name + " is played instead");
            // The reported template number follows the replacement, while levelNumber keeps the
            // player's own progress.
            levelName = n;
            obj = engine::TemplateRef{name};
            return copy;
        }
    }
    engine::Log::Error("Level template " + failed + why + " and no template from " + TemplateName(1) +
                       " to " + TemplateName(levelCount) + " could be spawned; no level is played");
    return nullptr;
}
