/*
 * Checks how materials are shared, copied, blended and loaded, and how texture files are refused.
 * The first two tests build materials in code, give them to renderers or change their settings,
 * and read the results back. The last two write small files to a temporary folder and point the
 * asset root at it for the loads. A refused load has to return nothing and leave exactly one
 * captured log line, so the capture is cleared before each attempt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/SpriteRenderer.h"

using namespace host;

namespace {

TEST(Materials, OwnCopiesLeaveTheSharedMaterialAlone) {
    Engine engine;
    auto shared = Material::Create(Shader::kPipelineLit);
    shared->SetColor(Shader::kBaseColor, Color::Red());
    auto* a = SceneObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = SceneObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterials());
    // The first call swaps the shared material in this renderer's list for a copy, and later calls
    // return that same copy. Asking for it is therefore enough to detach a from shared, while b
    // still points at the original.
    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own);  // made once
    own->SetColor(Shader::kBaseColor, Color::Green());
    EXPECT_EQ(shared->GetColor(Shader::kBaseColor), Color::Red());
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(a->sharedMaterial(), own);  // the copy now stands in this renderer's list
    // Every setting travels with the copy.
    shared->EnableKeyword("GLOW");
    shared->SetRenderQueue(3100);
    auto copy = shared->Copy();
    EXPECT_TRUE(copy->IsKeywordEnabled("GLOW"));
    EXPECT_EQ(copy->renderQueue(), 3100);
    EXPECT_EQ(copy->shader(), shared->shader());
    // A renderer without any material gets a copy of its default one.
    auto* s = SceneObject::Create("s")->AddComponent<SpriteRenderer>();
    EXPECT_EQ(s->material()->shader()->name(), Shader::kSpriteDefault);
    // The copy must be a different object from the default, or a change made through one sprite
    // would show on all the others that use the default.
    EXPECT_NE(s->material(), DefaultSpriteMaterial());
}

TEST(Materials, PropertiesAndTheBlendingDrawn) {
    struct Case {
        const char* what;
        const char* shader;
        BlendFactor src, dst;
        // Zero is a real value here (opaque), so a negative number has to mark the rows that leave
        // the property alone.
        float surfaceType;  // < 0: not set
        Blending expected;
    };
    using B = BlendFactor;
    const Case cases[] = {
        {"classic lit starts opaque", Shader::kClassicLit, B::One, B::Zero, -1, Blending::Opaque},
        {"classic switched to alpha blending", Shader::kClassicLit, B::SrcAlpha, B::OneMinusSrcAlpha, -1,
         Blending::Alpha},
        {"premultiplied", Shader::kClassicLit, B::One, B::OneMinusSrcAlpha, -1, Blending::Premultiplied},
        {"additive", Shader::kUnlitColor, B::SrcAlpha, B::One, -1, Blending::Additive},
        {"pipeline follows its surface type, not the factors", Shader::kPipelineLit, B::SrcAlpha,
         B::OneMinusSrcAlpha, 0, Blending::Opaque},
        {"pipeline transparent surface", Shader::kPipelineLit, B::One, B::Zero, 1, Blending::Alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = Material::Create(c.shader);
        // The factors are set in every row, also where they must be ignored: the pipeline row with
        // SrcAlpha and OneMinusSrcAlpha would be Alpha by its factors, but surface type 0 makes it
        // Opaque.
        m->srcBlend = c.src;
        m->dstBlend = c.dst;
        if (c.surfaceType >= 0) m->SetFloat(Shader::kSurfaceType, c.surfaceType);
        EXPECT_EQ(m->blending(), c.expected);
    }
    // The two lit shaders declare different properties: the classic one has a main colour and a
    // rendering mode, the pipeline one a surface type. The Has calls answer for what the current
    // shader declares, so SetShader below changes their answers.
    auto classic = Material::Create(Shader::kClassicLit);
    EXPECT_TRUE(classic->HasColor(Shader::kMainColor));
    EXPECT_FALSE(classic->HasColor(Shader::kBaseColor));
    EXPECT_TRUE(classic->HasFloat(Shader::kRenderingMode));
    EXPECT_FALSE(classic->HasFloat(Shader::kSurfaceType));
    EXPECT_EQ(classic->renderQueue(), RenderQueue::Geometry);
    EXPECT_EQ(Material::Create(Shader::kSpriteDefault)->renderQueue(), RenderQueue::Transparent);
    // Changing the shader keeps the values both shaders declare.
    auto m = Material::Create(Shader::kClassicLit);
    m->SetColor(Shader::kEmissionColor, Color::Blue());
    m->SetShader(Shader::Find(Shader::kPipelineLit));
    EXPECT_EQ(m->emissionColor(), Color::Blue());
    EXPECT_TRUE(m->HasFloat(Shader::kSurfaceType));
    EXPECT_FALSE(m->HasFloat(Shader::kRenderingMode));
    // An unknown shader name gives the sprite default and one warning.
    Log::ClearCapture();
    EXPECT_EQ(Material::Create("Nope/Shader")->shader()->name(), Shader::kSpriteDefault);
    EXPECT_EQ(Log::Count("Unknown shader"), 1u);
}

TEST(Materials, FilesLoadOrAreRefusedWithTheirReason) {
    const auto root = std::filesystem::path(::testing::TempDir()) / "material_content";
    std::filesystem::create_directories(root / "materials");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a load reads it. It does not create folders, which is why the materials folder is
    // made first.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(root / "materials" / name) << text;
    };
    write("good.json",
          R"({"shader": "Pipeline/Lit", "colors": {"baseColor": [1, 0, 0, 0.5]}, "floats": {"surfaceType": 1},
              "renderQueue": 3000, "keywords": ["GLOW"], "textureScale": [2, 1]})");
    write("syntax.json", R"({"shader": )");
    // The second value is an unknown shader too, so the expected reason shows that the repeated
    // member is what gets reported.
    write("twice.json", R"({"shader": "Sprites/Default", "shader": "Nope"})");
    write("shader.json", R"({"shader": "Nope"})");
    write("member.json", R"({"shader": "Sprites/Default", "colour": {}})");
    write("color.json", R"({"colors": {"mainColor": [1, 0]}})");
    // The root is static state that outlives this test, so it is kept here and put back at the
    // end.
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(root.string());

    auto good = Assets::Load<Material>("materials/good.json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->shader()->name(), Shader::kPipelineLit);
    EXPECT_EQ(good->GetColor(Shader::kBaseColor), (Color{1, 0, 0, 0.5f}));
    // The file gives no blend factors; Alpha follows from its surfaceType of 1.
    EXPECT_EQ(good->blending(), Blending::Alpha);
    EXPECT_EQ(good->renderQueue(), 3000);
    EXPECT_TRUE(good->IsKeywordEnabled("GLOW"));
    EXPECT_EQ(good->textureScale.x, 2.0f);

    struct Case {
        const char* path;
        const char* reason;
    };
    const Case refused[] = {
        {"materials/syntax.json", "is not valid JSON"},
        {"materials/twice.json", "duplicate member \"shader\""},
        {"materials/shader.json", "unknown shader \"Nope\""},
        {"materials/member.json", "unknown setting \"colour\""},
        {"materials/color.json", "colour \"mainColor\" must be [r, g, b, a]"},
        {"materials/missing.json", "cannot be read"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        Log::ClearCapture();
        EXPECT_FALSE(Assets::Load<Material>(c.path));
        // An assertion that stops the test, because the lines below index the first captured
        // entry.
        ASSERT_EQ(Log::Captured().size(), 1u);  // one line, naming the file and the reason
        EXPECT_NE(Log::Captured()[0].text.find(c.path), std::string::npos);
        EXPECT_NE(Log::Captured()[0].text.find(c.reason), std::string::npos) << Log::Captured()[0].text;
    }
    Assets::SetRoot(oldRoot);
    std::filesystem::remove_all(root);
}

// Pictures are refused by the size they declare before anything is decoded, and files that are
// not pictures at all by what they are.
TEST(Textures, OversizedOrUnreadableFilesAreRefusedWithTheirReason) {
    namespace fs = std::filesystem;
    const auto root = fs::path(::testing::TempDir()) / "texture_content";
    // A folder with a picture's name: the path exists and the extension fits, yet there is no file
    // to read.
    fs::create_directories(root / "sprites" / "folder.png");
    // Builds only the start of a PNG: the signature, the IHDR length and type, the size and the
    // format bytes, then zeros. There is no checksum or compressed data, so the size can be read
    // but no picture decoded.
    auto header = [](uint32_t w, uint32_t h) {
        std::string b = "\x89PNG\r\n\x1a\n";
        // The length is passed because the literal begins with zero bytes; without it the string
        // would end at the first one.
        b += std::string("\0\0\0\x0dIHDR", 8);
        // PNG stores numbers with the highest byte first, so 16384 (0x4000) becomes 00 00 40 00.
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
        b += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
        return b + std::string(1 << 20, '\0');      // about a megabyte of claimed pixel data
    };
    // Breaks both limits: the side is over 8192, and 16384 x 16384 is 268435456 pixels. Binary
    // mode keeps the line-end bytes of the signature unchanged on every platform.
    std::ofstream(root / "sprites" / "huge.png", std::ios::binary) << header(16384, 16384);
    // Only 65536 pixels in all, far below the total limit, so this one is refused for its width
    // alone.
    std::ofstream(root / "sprites" / "wide.png", std::ios::binary) << header(16384, 4);
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(root.string());
    const std::pair<const char*, const char*> refused[] = {
        {"sprites/huge.png", "the picture is 16384 x 16384 pixels; at most 8192 on a side and 16777216 in all"},
        {"sprites/wide.png", "the picture is 16384 x 4 pixels"},
        {"sprites/folder.png", "it is a folder"},
        {"sprites/missing.png", "no such file"},
    };
    for (const auto& [path, reason] : refused) {
        SCOPED_TRACE(path);
        Log::ClearCapture();
        EXPECT_FALSE(Assets::Load<Texture>(path));
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_NE(Log::Captured()[0].text.find(reason), std::string::npos) << Log::Captured()[0].text;
    }
    Assets::SetRoot(oldRoot);
    fs::remove_all(root);
}

}  // namespace
