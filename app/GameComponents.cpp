/*
 * Ties the program's component classes to text names, so that code holding just a string such as
 * "Tower" can refer to the C++ type. One function does the work: it has the engine's component
 * groups registered, then adds the game's own types to the shared type registry, and last gives
 * names to four object layers. Where methods are to be reached by name as well, they are chained
 * onto their type's registration as operations. The long include list is part of the mechanism,
 * since taking the address of a member function needs the full class definition.
 */
#include "app/GameComponents.h"

#include "engine/animation/AnimationComponents.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/audio/AudioComponents.h"
#include "game/ui/SoundToggle.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "game/core/DefineManager.h"
#include "game/core/DevPanel.h"
#include "game/core/Development.h"
#include "game/core/DisableOnRelease.h"
#include "game/core/GameManager.h"
#include "game/core/Initialize.h"
#include "game/core/LevelSpawnManager.h"
#include "game/core/LevelTemplateName.h"
#include "game/core/LoadFillBar.h"
#include "game/core/LoadScript.h"
#include "game/core/OtherSettings.h"
#include "game/core/RandomGenerator.h"
#include "game/core/SA.h"
#include "game/core/SDKScript.h"
#include "game/economy/AutoHide.h"
#include "game/economy/BaseAlarm.h"
#include "game/economy/LevelRewards.h"
#include "game/economy/PlayOnly.h"
#include "game/economy/RewardCounter.h"
#include "game/economy/UIController.h"
#include "game/economy/UIMoveManager.h"
#include "game/economy/UIMover.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/enemies/EventHandler.h"
#include "game/enemies/Healthbar.h"
#include "game/enemies/Level.h"
#include "game/enemies/PlayerBase.h"
#include "game/enemies/ProgressManager.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieBase.h"
#include "game/enemies/ZombieController.h"
#include "game/player/Breakable.h"
#include "game/player/CameraController.h"
#include "game/player/Car.h"
#include "game/player/CarPart.h"
#include "game/player/Cell.h"
#include "game/player/DisappearAfter.h"
#include "game/player/ForceScript.h"
#include "game/player/GridManager.h"
#include "game/player/GridMovement.h"
#include "game/player/LookAtCamera.h"
#include "game/player/Obstacle.h"
#include "game/player/Player.h"
#include "game/player/TextureLevel.h"
#include "game/player/UICamera.h"
#include "game/player/Wall.h"
#include "game/towers/Bullet.h"
#include "game/towers/FollowOnScreen.h"
#include "game/towers/Gun.h"
#include "game/towers/Soldier.h"
#include "game/towers/Tower.h"
#include "game/towers/TowerButton.h"
#include "game/towers/TowerMarket.h"
#include "game/towers/Tutorial.h"
#include "game/ui/AdScript.h"
#include "game/ui/AnimationPopup.h"
#include "game/ui/AnimationPopupList.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/CanvasModifier.h"
#include "game/ui/ConnectionChecker.h"
#include "game/ui/EventScript.h"
#include "game/ui/FadeScript.h"
#include "game/ui/FOVScaler.h"
#include "game/ui/GetCurrentLevel.h"
#include "game/ui/ImageFadeIn.h"
#include "game/ui/LoadBlackImage.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelSafeArea.h"
#include "game/ui/PanelTypeHolder.h"
#include "game/ui/SettingsScript.h"
#include "game/ui/TextScript.h"
#include "game/ui/VisibilitySwitch.h"

// A new component needs its header included above and a registration here. The compiler checks the
// class and the method pointers but not the strings: a misspelt name still builds and simply
// becomes the registered name. For the same reason, renaming a class in C++ leaves its text name
// as it was until the string is changed too.
void RegisterGameComponents() {
    using namespace StandardAssets;
    // Held by reference because Get hands out an existing registry. A plain auto would ask for a
    // copy, and whatever was added to a copy would be gone when this function returns.
    auto& r = engine::TypeRegistry::Get();
    // These six calls take no argument and do not go through r here; the engine's groups are kept
    // in their own functions, so an engine component is added there and not in the list below.
    engine::RegisterPhysicsComponents();
    engine::RegisterAudioComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterRenderComponents();
    engine::RegisterCanvasComponents();
    // framework
    r.Register<SA>("SA");
    r.Register<Initialize>("Initialize");
    r.Register<LoadScript>("LoadScript");
    // A nested class is registered under its outer class's name and a dot, where C++ writes two
    // colons. LoadScript and its two nested classes are thus three separate entries.
    r.Register<LoadScript::DirectlyLoad>("LoadScript.DirectlyLoad");
    r.Register<LoadScript::AsyncLoad>("LoadScript.AsyncLoad");
    r.Register<LoadFillBar>("LoadFillBar");
    r.Register<FadeScript>("FadeScript");
    r.Register<EventScript>("EventScript");
    r.Register<AdScript>("AdScript");
    r.Register<Development>("Development");
    // The using directive above already makes this name visible; the explicit qualification also
    // picks this class should another OtherSettings be in scope. The namespace is not part of the
    // text name.
    r.Register<StandardAssets::OtherSettings>("OtherSettings");
    r.Register<SDKScript>("SDKScript");
    // The operations are member function pointers, so nothing is called here and an object is
    // needed when one is invoked. The cast on ReloadScene fixes the signature to one taking a
    // single string, which settles the choice if the method is overloaded; changing that parameter
    // type stops the build here.
    r.Register<PanelManager>("PanelManager")
        .Operation("MenuPanel", &PanelManager::MenuPanel)
        .Operation("SettingsPanel", &PanelManager::SettingsPanel)
        .Operation("DevPanel", &PanelManager::DevPanel)
        .Operation("StartGame", &PanelManager::StartGame)
        .Operation("NextScene", &PanelManager::NextScene)
        .Operation("ReloadScene", static_cast<void (PanelManager::*)(const std::string&)>(&PanelManager::ReloadScene));
    r.Register<PanelTypeHolder>("PanelTypeHolder");
    r.Register<ConnectionChecker>("ConnectionChecker")
        .Operation("Connection", &ConnectionChecker::Connection)
        .Operation("NoConnection", &ConnectionChecker::NoConnection);
    r.Register<LevelSpawnManager>("LevelSpawnManager");
    r.Register<LevelTemplateName>("LevelTemplateName");
    // interface framework and developer tools
    r.Register<TextScript>("TextScript");
    r.Register<CanvasModifier>("CanvasModifier");
    r.Register<FOVScaler>("FOVScaler");
    r.Register<LoadBlackImage>("LoadBlackImage");
    r.Register<ImageFadeIn>("ImageFadeIn");
    r.Register<PanelSafeArea>("PanelSafeArea");
    r.Register<VisibilitySwitch>("VisibilitySwitch").Operation("Show", &VisibilitySwitch::Show).Operation("Hide", &VisibilitySwitch::Hide);
    // The last operation's text name differs from its method: "RemoveLastBreakPoint" leads to
    // RemoveLastBreakPointOperation. Searching the code for the text name alone can miss the
    // method that runs.
    r.Register<AnimationPopupList>("AnimationPopupList")
        .Operation("AddBreakPoint", &AnimationPopupList::AddBreakPoint)
        .Operation("RemoveBreakPoint", &AnimationPopupList::RemoveBreakPoint)
        .Operation("RemoveLastBreakPoint", &AnimationPopupList::RemoveLastBreakPointOperation);
    r.Register<AnimationPopup>("AnimationPopup");
    r.Register<SettingsScript>("SettingsScript").Operation("AddValues", &SettingsScript::AddValues);
    r.Register<ButtonClick>("ButtonClick");
    r.Register<SoundToggle>("SoundToggle").Operation("Toggle", &SoundToggle::Toggle);
    r.Register<GetCurrentLevel>("GetCurrentLevel");
    // "DevPanel" is a type name here and an operation name on PanelManager above; the two are
    // registered separately and lead to different code.
    r.Register<DevPanel>("DevPanel").Operation("Call", &DevPanel::Call).Operation("ResetData", &DevPanel::ResetData);
    r.Register<DisableOnRelease>("DisableOnRelease");
    r.Register<RandomGenerator>("RandomGenerator");
    // The Editor namespace is left out of the text name, so a DefineManager from another namespace
    // would need a different string to be told apart from this one.
    r.Register<Editor::DefineManager>("DefineManager");
    // game
    r.Register<GameManager>("GameManager")
        .Operation("Win", &GameManager::Win)
        .Operation("Lose", &GameManager::Lose)
        .Operation("EventTutorial", &GameManager::EventTutorial); // for interface events; the game sends none
    // waves and enemies
    r.Register<Level>("Level");
    r.Register<ProgressManager>("ProgressManager");
    r.Register<ZombieBase>("ZombieBase");
    r.Register<ZombieController>("ZombieController");
    r.Register<Zombie>("Zombie");
    r.Register<EventHandler>("EventHandler");
    r.Register<PlayerBase>("PlayerBase").Operation("ChangeView", &PlayerBase::ChangeView);
    r.Register<Healthbar>("Healthbar");
    // economy and HUD
    r.Register<UIController>("UIController");
    r.Register<UIMoveManager>("UIMoveManager");
    r.Register<UIMover>("UIMover");
    r.Register<AutoHide>("AutoHide");
    r.Register<LevelRewards>("LevelRewards");
    r.Register<RewardCounter>("RewardCounter");
    r.Register<PlayOnly>("PlayOnly");
    r.Register<BaseAlarm>("BaseAlarm");
    using UpgradeByText = void (UpgradeController::*)(const std::string&);
    // As with ReloadScene, the cast selects the form of Upgrade that takes a string; the alias
    // only keeps the line readable.
    r.Register<UpgradeController>("UpgradeController")
        .Operation("Upgrade", static_cast<UpgradeByText>(&UpgradeController::Upgrade))
        .Operation("UpdateButtons", &UpgradeController::UpdateButtons);
    r.Register<UpgradeButton>("UpgradeButton").Operation("UpdateButton", &UpgradeButton::UpdateButton);
    // towers and the tutorial
    r.Register<Bullet>("Bullet");
    r.Register<Gun>("Gun");
    r.Register<Soldier>("Soldier");
    r.Register<Tower>("Tower").Operation("Show", &Tower::Show).Operation("UpgradeTower", &Tower::UpgradeTower);
    // Operation names belong to the type they are chained to, so they may repeat: "Hide" is here
    // and on VisibilitySwitch, "Show" on VisibilitySwitch and on Tower.
    r.Register<TowerMarket>("TowerMarket")
        .Operation("Hide", &TowerMarket::Hide)
        .Operation("BuyTower", &TowerMarket::BuyTower)
        .Operation("SetInfo", &TowerMarket::SetInfo);
    r.Register<TowerButton>("TowerButton");
    r.Register<FollowOnScreen>("FollowOnScreen");
    r.Register<Tutorial>("Tutorial");
    // player and map
    r.Register<Cell>("Cell");
    r.Register<Wall>("Wall");
    r.Register<Obstacle>("Obstacle");
    r.Register<Breakable>("Breakable");
    r.Register<GridManager>("GridManager");
    r.Register<TextureLevel>("TextureLevel");
    r.Register<GridMovement>("GridMovement");
    r.Register<Player>("Player");
    r.Register<Car>("Car");
    r.Register<CarPart>("CarPart");
    r.Register<CameraController>("CameraController");
    r.Register<LookAtCamera>("LookAtCamera");
    r.Register<UICamera>("UICamera");
    r.Register<DisappearAfter>("DisappearAfter");
    r.Register<ForceScript>("ForceScript");
    // Road cells are the ground the zombies walk on; walls and obstacles stop the car's ray.
    engine::TemplateBuilder::SetLayerName(8, "Ground");
    // Layer names are separate from type names, though "Obstacle", "Zombie" and "Player" occur as
    // both: registering the Obstacle type does not put its objects on layer 9. Number and name
    // form a pair, so renumbering a layer here has to be matched wherever its number is used.
    engine::TemplateBuilder::SetLayerName(9, "Obstacle");
    engine::TemplateBuilder::SetLayerName(10, "Zombie");
    engine::TemplateBuilder::SetLayerName(11, "Player");
}
