#pragma once
// The readers of outside input, each as one fuzz target: bytes in, no crash, no sanitizer report, no
// hang. libFuzzer drives them in the fuzz build (scripts/fuzz.sh); the test suite replays their seed
// corpora and a few thousand fixed mutations of them (FuzzQuickTest.cpp).
#include <cstddef>
#include <cstdint>

namespace fuzz {

int SaveFile(const std::uint8_t* data, std::size_t size);    // save.data
int Content(const std::uint8_t* data, std::size_t size);     // a scene or template document
int Settings(const std::uint8_t* data, std::size_t size);    // the SettingsData resource
int InputScript(const std::uint8_t* data, std::size_t size); // an --input script

} // namespace fuzz
