#pragma once

// Makes every component class of the engine and the game known to content files by name.
void RegisterGameComponents();
