/*
 * Grants a rewarded request synchronously, inside StartReward itself, so the reward callback has
 * finished before the caller's next line runs.
 */
#include "game/ui/AdScript.h"

namespace StandardAssets {

bool AdScript::adsActive = false;
bool AdScript::isRewardReady = false;
bool AdScript::free = true;

void AdScript::StartInterstitial(const std::string&, engine::Callback) {}

void AdScript::StartReward(const std::string&, engine::Callback rvAction, engine::Callback) {
    if (free && rvAction) rvAction();
}

void AdScript::StartBanner() {}
void AdScript::StopBanner() {}

} // namespace StandardAssets
