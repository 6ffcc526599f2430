#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// Picks the level template from the number of levels won and spawns it into the game scene. The first
// pass plays templates 1..levelCount in order; after it the game cycles, in order, through the
// templates that are not tutorial levels, for ever. It keeps the numbers the analytics events report.
class LevelSpawnManager : public engine::Component {
public:
    static engine::Ref<LevelSpawnManager> scr;
    static engine::Ref<engine::SceneObject> currentLevel; // the spawned copy; cleared with the manager

    std::int32_t levelCount = 1;              // templates "Levels/Level 1" .. "Levels/Level <levelCount>"
    std::vector<std::int32_t> tutorialLevels; // played only in the first pass
    bool openThis = false;                    // test switch: play openThisLevel instead
    engine::TemplateRef openThisLevel;

    std::int32_t levelNumber = 0; // saved level + 1, "level_number"
    std::int32_t levelName = 0;   // number of the template played, "level_name"
    std::int32_t loops = 0;       // completed cycles through the non-tutorial templates

    // More templates than this is a mistake in the content, not a level list.
    static constexpr std::int32_t kMaxLevelCount = 10000;

    // Works out the numbers, then spawns the template. Called once by the game manager.
    void Spawn();

    // The resource name of template `number`: "Levels/Level 12".
    static std::string TemplateName(std::int32_t number);

    static void Fields(engine::FieldList<LevelSpawnManager>& f);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void SetValues();
    void SpawnLevel();
    // Distinct numbers from 1 to levelCount that leave at least one template for the cycles.
    bool TutorialLevelsFit() const;
    // Spawns the first template from 1 up that can be built, after `failed` could not be.
    engine::SceneObject* SpawnFallback(const std::string& failed, std::int32_t skip);

    std::vector<std::int32_t> lvlList;
    bool looped = false;
    bool tutorialLevelsFit = true;
    engine::TemplateRef obj;
};
