#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace StandardAssets {

// The advert facade. No advert provider stands behind it: interstitials and banners do nothing and a
// rewarded request is granted at once.
class AdScript : public engine::Component {
public:
    static bool adsActive;     // adverts switched on; nothing sets it
    static bool isRewardReady; // nothing sets or reads it

    static void StartInterstitial(const std::string& s, engine::Callback interNextAction);
    static void StartReward(const std::string& s, engine::Callback rvAction, engine::Callback cancelAction);
    static void StartBanner();
    static void StopBanner();

private:
    static bool free; // rewarded requests are granted without an advert
};

} // namespace StandardAssets
