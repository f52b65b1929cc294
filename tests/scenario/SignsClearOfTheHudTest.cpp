// The levels' hint signs (world texts) never pass under the on-screen controls while the player
// walks up to them, at every picture shape from 3:4 to 21:9.
//
// Each level is loaded as the game loads it. For every sign, the player stands on the ground
// below it at points along the way up to it (from eight units before it to one past), on the
// highest fixed ground under the sign's lower edge there, the camera placed by
// the level's own camera follow, and the sign's text block (its lines and longest line, at a
// generous width per character) is projected to the screen and compared with every control of
// the HUD that is drawn: the joystick, the jump button and the four ability buttons with the ring
// the chosen one wears.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/camera/CameraFollow.h"
#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Reflection.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/WorldText.h"

using namespace host;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Half again the width a character of the game's type takes on average, in line heights.
constexpr float kCharWidth = 0.56f;
// How far the player's origin stands above the ground.
constexpr float kStandHeight = 0.82f;

struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kShapes[] = {{"4:3", 1024, 768},  {"16:10", 1280, 800}, {"16:9", 1280, 720}, {"19.5:9", 1560, 720},
                             {"2.2:1", 1320, 600}, {"21:9", 1280, 548},  {"3:4", 768, 1024}};

struct Control {
    std::string name;
    Rect2D rect;
};

// The drawn controls of the HUD, in screen pixels; the ability buttons with the ring of the
// chosen one (1.4 times the button).
std::vector<Control> DrawnControls() {
    std::vector<Control> out;
    for (const char* name : {"Joystick", "JumpButton", "AirplaneButton", "SpringButton", "ScissorButton", "ThreadButton"}) {
        SceneObject* o = Engine::Current().FindByName(name);
        if (!o) continue;
        auto* image = o->GetComponent<UiImage>();
        auto* rect = o->GetComponent<UiRect>();
        if (!rect || !image || !image->isActiveAndEnabled() || image->color.a <= 0.0f) continue;
        Rect2D r = rect->ScreenRect();
        if (std::string(name).find("Button") != std::string::npos && std::string(name) != "JumpButton") {
            const Vector2 c = r.center();
            const float half = r.width() * 0.7f;
            r = {c.x - half, c.y - half, c.x + half, c.y + half};
        }
        out.push_back({name, r});
    }
    return out;
}

// The world rectangle of a sign's text block (x and y extents).
Rect2D SignBlock(const WorldText& t) {
    int lines = 1;
    size_t longest = 0, current = 0;
    for (char ch : t.text) {
        if (ch == '\n') {
            ++lines;
            current = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            longest = std::max(longest, ++current);
        }
    }
    const float w = static_cast<float>(longest) * kCharWidth * t.characterSize;
    const float h = static_cast<float>(lines) * t.characterSize * t.lineSpacing;
    const float ax = static_cast<float>(static_cast<int>(t.anchor) % 3) * 0.5f;
    const float ay = 1.0f - static_cast<float>(static_cast<int>(t.anchor) / 3) * 0.5f;
    const Vector3 p = t.transform().position();
    return {p.x - w * ax, p.y - h * ay, p.x + w * (1 - ax), p.y + h * (1 - ay)};
}

// Whether the transform is one of `movers` or lies under one.
bool Moved(const Transform& t, const std::vector<Transform*>& movers) {
    for (const Transform* p = &t; p; p = p->parent())
        if (std::find(movers.begin(), movers.end(), p) != movers.end()) return true;
    return false;
}

class SignsClearOfTheHud : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Assets::UseDefaultRoots();
        Project::Reset();
        ASSERT_TRUE(Project::Load());
        Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        engine.reset();
        Log::SetConsole(true);
    }
    std::unique_ptr<Engine> engine;
};

TEST_P(SignsClearOfTheHud, NoSignPassesUnderAControl) {
    engine = std::make_unique<Engine>();
    auto op = engine->Service<SceneLoader>().Load(GetParam());
    engine->RunFrames(12, kFrame);
    ASSERT_TRUE(op->done && !op->failed);
    auto* player = engine->FindFirst<game::PlayerController>();
    auto* follow = engine->FindFirst<game::CameraFollow>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(follow, nullptr);
    const LayerMask ground = player->groundLayer;

    // What the level's cages and drops move.
    std::vector<Transform*> cages;
    for (const TypeInfo* type : {TypeRegistry::Find("ButtonCage"), TypeRegistry::Find("LineRemovalEvent"),
                                 TypeRegistry::Find("LineRemovalEvent1")}) {
        ASSERT_NE(type, nullptr);
        engine->ForEachOfType(*type, true, [&](Component* c) {
            if (Transform* t = c->Field<Ref<Transform>>("cage")->Get()) cages.push_back(t);
        });
    }

    std::vector<WorldText*> signs;
    for (WorldText* t : engine->FindAll<WorldText>(true))
        if (t->text.size() > 1) signs.push_back(t);
    ASSERT_FALSE(signs.empty());

    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Screen::SetSize(shape.w, shape.h);
        engine->RunFrames(1, kFrame);
        const std::vector<Control> controls = DrawnControls();
        ASSERT_FALSE(controls.empty());
        Camera* camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
        for (WorldText* sign : signs) {
            const Rect2D block = SignBlock(*sign);
            const Vector3 at = sign->transform().position();
            for (float dx = -8.0f; dx <= 1.0f; dx += 0.5f) {
                // The level's own ground: moving bodies and the cages that mechanisms lower (a deck
                // hung out of reach) are not where the player walks up.
                const RaycastHit* found = nullptr;
                const std::vector<RaycastHit> hits = Physics::RaycastAll({at.x + dx, block.yMin - 0.05f, 0.0f}, {0, -1, 0},
                                                                         12.0f, ground, QueryTriggers::Ignore);
                for (const RaycastHit& h : hits)
                    if (!h.collider->attachedBody() && !Moved(h.collider->transform(), cages)) {
                        found = &h;
                        break;
                    }
                if (!found) continue;
                const RaycastHit& hit = *found;
                player->transform().SetPosition({at.x + dx, hit.point.y + kStandHeight, 0.0f});
                follow->OnLateFrame();
                const Vector3 a = camera->WorldToScreenPoint({block.xMin, block.yMin, at.z});
                const Vector3 b = camera->WorldToScreenPoint({block.xMax, block.yMax, at.z});
                const Rect2D onScreen{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
                for (const Control& c : controls) {
                    const Rect2D o = Rect2D::Intersect(onScreen, c.rect);
                    EXPECT_FALSE(o.width() > 0.0f && o.height() > 0.0f)
                        << "\"" << sign->text << "\" (" << sign->object().name() << " at " << at.x << ", " << at.y
                        << ") under " << c.name << " with the player at x " << at.x + dx << " on ground "
                        << hit.point.y << " (" << hit.collider->object().name() << ")";
                    if (o.width() > 0.0f && o.height() > 0.0f) break;
                }
            }
        }
    }
}

// The signs a level opens with (those whole on the screen where it begins, in the 16:9 picture
// it is laid out for) lie whole on the screen there at every shape: a newcomer reads them before
// he moves, and at the start he cannot step back to bring a cut one into view.
class SignsAtTheStart : public SignsClearOfTheHud {};

TEST_P(SignsAtTheStart, TheSignsALevelOpensWithLieWholeOnTheScreenAtEveryShape) {
    engine = std::make_unique<Engine>();
    auto op = engine->Service<SceneLoader>().Load(GetParam());
    engine->RunFrames(12, kFrame);
    ASSERT_TRUE(op->done && !op->failed);
    auto* follow = engine->FindFirst<game::CameraFollow>();
    ASSERT_NE(follow, nullptr);
    std::vector<WorldText*> signs;
    for (WorldText* t : engine->FindAll<WorldText>(true))
        if (t->text.size() > 1) signs.push_back(t);

    // The sign's block on the screen of the given shape, as the camera stands at the start.
    const auto onScreen = [&](const WorldText& sign, int w, int h) {
        Screen::SetSize(w, h);
        engine->RunFrames(1, kFrame);
        follow->OnLateFrame();
        const Camera* camera = Camera::Main();
        const Rect2D block = SignBlock(sign);
        const float z = sign.transform().position().z;
        const Vector3 a = camera->WorldToScreenPoint({block.xMin, block.yMin, z});
        const Vector3 b = camera->WorldToScreenPoint({block.xMax, block.yMax, z});
        return Rect2D{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    const auto whole = [](const Rect2D& r, int w, int h) {
        return r.xMin >= 0.0f && r.yMin >= 0.0f && r.xMax <= static_cast<float>(w) && r.yMax <= static_cast<float>(h);
    };

    std::vector<WorldText*> opening;
    for (WorldText* sign : signs)
        if (whole(onScreen(*sign, 1280, 720), 1280, 720)) opening.push_back(sign);
    ASSERT_FALSE(opening.empty()) << "a level opens with a sign saying where we are";

    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        for (WorldText* sign : opening) {
            const Rect2D r = onScreen(*sign, shape.w, shape.h);
            EXPECT_TRUE(whole(r, shape.w, shape.h))
                << "\"" << sign->text << "\" (" << sign->object().name() << ") runs from " << r.xMin << ", " << r.yMin
                << " to " << r.xMax << ", " << r.yMax << " on a screen " << shape.w << " by " << shape.h;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SignsClearOfTheHud,
                         // The keyboard variant of the first level draws no controls.
                         ::testing::Values("Level1", "Level2", "Interlude", "Mill", "Loom", "Attic", "Harbour", "Level3", "Chapter2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Levels, SignsAtTheStart, ::testing::Values("Level2", "Mill", "Loom", "Attic", "Harbour"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
