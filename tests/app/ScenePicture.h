// A headless picture of a scene of the build list, as the game draws it at its own size, for
// the tests that compare two ways of drawing the same scene.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "host/render/Drawer.h"
#include "tests/TestFiles.h"

namespace scenepicture {

// `o` says how to draw (renderer, trimming); `variant` names its data folder and picture in
// `dir`. nullptr when the run fails.
inline std::shared_ptr<host::Texture> Picture(app::GameOptions o, const std::string& scene, const std::string& variant,
                                              const std::filesystem::path& dir) {
    o.headless = true;
    o.scene = scene;
    o.frames = 90;  // past the opening fades of the chapter scenes
    o.dataDir = (dir / ("data-" + variant)).string();
    o.screenshot = (dir / (scene + "-" + variant + ".png")).string();
    if (app::RunGame(o) != 0) return nullptr;
    const std::string png = testfiles::ReadFile(o.screenshot);
    return host::Capture::DecodePng(std::vector<uint8_t>(png.begin(), png.end()));
}

}  // namespace scenepicture
