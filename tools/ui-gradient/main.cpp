// ui-gradient: bakes a designer's colour gradient into a texture and shows it on an interface image.
//   ui-gradient [--content DIR] create|refresh|reset SETTINGS.json
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "UIGradientScript.h"

namespace {

// Runs the gradient baker from the command line: it reads a settings file into a UIGradientScript,
// applies one command to it and writes the settings back over the same file. Wrong usage exits
// with 2, and a failed read, parse, bake or write with 1. The baker's log goes to standard output
// and its errors to standard error.
const char* kUsage =
    "usage: ui-gradient [--content DIR] create|refresh|reset SETTINGS.json\n"
    "  create   bake the gradient (a new uniqueID when it has none) and show it on the image\n"
    "  refresh  bake it under a new uniqueID\n"
    "  reset    clear the uniqueID\n"
    "  --content DIR  the content folder (default: ./content)\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "ui-gradient: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path content = "content";
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size())
            content = args[++i];
        else if (args[i] == "--help" || args[i] == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else
            rest.push_back(args[i]);
    }
    if (rest.size() != 2 || (rest[0] != "create" && rest[0] != "refresh" && rest[0] != "reset")) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::filesystem::path settingsFile = rest[1];
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in) return Fail("cannot read " + settingsFile.string());
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off parse exceptions; bad input gives a discarded value instead, tested on
    // the next line.
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) return Fail(settingsFile.string() + " is not valid JSON");
    std::string error;
    auto script = StandardAssets::UIGradientScript::FromJson(doc, error);
    if (!script) return Fail(settingsFile.string() + ": " + error);

    StandardAssets::UIGradientScript::Context context;
    context.contentRoot = content;
    context.log = &std::cout;
    context.errors = &std::cerr;
    bool ok = true;
    if (rest[0] == "create")
        ok = script->Create(context, error);
    else if (rest[0] == "refresh")
        ok = script->Refresh(context, error);
    else
        script->Reset();

    // The settings keep what the baker chose (a new uniqueID, the sprite) even when baking stopped.
    std::ofstream out(settingsFile, std::ios::binary | std::ios::trunc);
    out << script->ToJson().dump(1) << '\n';
    // Flushing here brings out a failed write while it can still be reported; the destructor would
    // swallow it.
    if (!out.flush()) return Fail("cannot write " + settingsFile.string());
    // A baking error waits until the settings are saved, so a uniqueID chosen before the failure
    // is reused by the next create.
    if (!ok) return Fail(error);
    // Reset clears only the uniqueID, so the command is tested too and a leftover sprite name is
    // not announced as baked.
    if (!script->sprite.empty() && rest[0] != "reset")
        std::printf("%s: %s on %s\n", script->img.object.c_str(), script->sprite.c_str(),
                    script->img.file.c_str());
    return 0;
}
