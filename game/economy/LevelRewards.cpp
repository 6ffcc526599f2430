/*
 * Defines the static reference that OnCreate points at the latest instance.
 */
#include "game/economy/LevelRewards.h"

engine::Ref<LevelRewards> LevelRewards::scr;
