// Set-up of the menu, popup and screenshot tests: the sound fixture's engine, a content folder of
// the test's own and a data folder of its own (the preferences store and the screenshots), and a
// few helpers that build objects the way a scene does.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/core/SceneObject.h"
#include "host/core/Engine.h"
#include "host/data/DataFolder.h"
#include "host/data/Prefs.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "tests/game/audio/SoundFixture.h"

namespace menustest {

class MenusTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "paperstitch-menus-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dataDir = tmpl;
        host::DataFolder::Set(dataDir);
        content = std::make_unique<soundtest::Content>();
    }
    void TearDown() override {
        host::Time::SetScale(1.0f);
        SoundTest::TearDown();
        content.reset();
        host::DataFolder::Set("");
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    static host::Prefs& Prefs() { return host::Prefs::Shared(); }
    // What the preferences file on disk holds, read afresh.
    host::Prefs PrefsOnDisk() const { return host::Prefs((std::filesystem::path(dataDir) / "prefs.json").string()); }

    // A key pressed in one frame and released in the next.
    void Press(host::Key key) {
        host::Input::Get().KeyDown(key);
        Frames(1);
        host::Input::Get().KeyUp(key);
        Frames(1);
    }
    // Loads a scene of the test's build list and runs a frame so that it completes.
    void LoadNow(const std::string& name) {
        host::SceneLoader::Current().Load(name);
        Frames(1);
    }
    // A plain object built staged, so that the set-up runs before its creation step.
    template <typename Setup>
    auto Build(const char* name, Setup setup) {
        engine->BeginStaging();
        host::SceneObject* o = host::SceneObject::Create(name);
        auto* result = setup(o);
        engine->EndStaging();
        return result;
    }

    std::string dataDir;
    std::unique_ptr<soundtest::Content> content;
};

}  // namespace menustest
