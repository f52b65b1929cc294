/*
 * Checks how content paths become files and files become cached assets, using a scratch folder
 * named after the process id. A path is resolved against the roots, then the loader registered for
 * the asset type builds the object, and the result, even a failure, is kept for later loads. The
 * roots and loaders belong to static Assets calls shared by the whole process, so each test sets
 * its root before loading and puts "content" back at the end. The second test runs the same path
 * through the shared JSON loader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/core/Asset.h"
#include "host/core/JsonAsset.h"
#include "host/core/Log.h"

using namespace host;

namespace {

// The smallest asset that can show which file was read: its text is the first line of that file.
class Blob : public Asset {
public:
    static constexpr const char* kAssetType = "Blob";
    const char* AssetType() const override { return kAssetType; }
    std::string text;
};

// Built from a JSON document {"title": "..."} by the shared JSON loader.
class Card : public Asset {
public:
    // The string a loader is registered under; Load<Card> reaches the loader through it, so the
    // two must agree.
    static constexpr const char* kAssetType = "Card";
    const char* AssetType() const override { return kAssetType; }
    // builtFrom keeps the path handed to the build function, which lets the test see that it is
    // the content-relative path and not the resolved one.
    std::string title, builtFrom;
};

TEST(Assets, ResolveSearchesRootsInOrderAndRefusesEscapes) {
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / ("paperstitch_asset_test_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "main/a");
    fs::create_directories(base / "gen/a");
    std::ofstream(base / "main/a/one.txt") << "main";
    std::ofstream(base / "gen/a/one.txt") << "gen";
    std::ofstream(base / "gen/a/two.txt") << "gen2";
    // "main" is searched before "gen". one.txt exists in both, so main's copy wins; two.txt exists
    // only in gen, so the search falls through to the second root.
    Assets::SetRoot((base / "main").string());
    Assets::AddSearchRoot((base / "gen").string());
    EXPECT_EQ(Assets::Resolve("a/one.txt"), (base / "main/a/one.txt").string());
    EXPECT_EQ(Assets::Resolve("a/two.txt"), (base / "gen/a/two.txt").string());
    // An empty string is the refusal: neither a path climbing out through ".." nor an absolute one
    // is resolved, whether or not such a file exists.
    EXPECT_EQ(Assets::Resolve("../secret"), "");
    EXPECT_EQ(Assets::Resolve("/etc/passwd"), "");

    int loads = 0;
    Assets::RegisterLoader(Blob::kAssetType, [&](const std::string& path) -> std::shared_ptr<Asset> {
        // Counted before the file is opened, so failed attempts count too: two.txt makes 1, the
        // first load of missing.txt makes 2, and the repeats add nothing.
        ++loads;
        std::ifstream in(Assets::Resolve(path));
        if (!in) return nullptr;
        auto b = std::make_shared<Blob>();
        std::getline(in, b->text);
        return b;
    });
    auto two = Assets::Load<Blob>("a/two.txt");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->text, "gen2");
    // The name is the file name without folder or extension.
    EXPECT_EQ(two->name(), "two");
    EXPECT_EQ(Assets::Load<Blob>("a/two.txt"), two);  // cached
    Log::SetConsole(false);
    EXPECT_EQ(Assets::Load<Blob>("a/missing.txt"), nullptr);
    EXPECT_EQ(Assets::Load<Blob>("a/missing.txt"), nullptr);
    Log::SetConsole(true);
    EXPECT_EQ(loads, 2);  // a failure is remembered, not retried at every reference

    // Symbolic links may point elsewhere inside the content folder, never out of it.
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside/secret.txt") << "secret";
    fs::create_directory_symlink(base / "outside", base / "main/link");
    // A relative link target is read from the link's own folder: from gen/a, two steps up is the
    // base folder, so this lands in outside/, beyond both roots.
    fs::create_symlink("../../outside/secret.txt", base / "gen/a/leak.txt");
    fs::create_directory_symlink("a", base / "main/inner");
    EXPECT_EQ(Assets::Resolve("link/secret.txt"), "");
    EXPECT_EQ(Assets::Resolve("a/leak.txt"), "");
    // A link that stays inside is accepted, and the result keeps the link's name instead of the
    // folder it points to.
    EXPECT_EQ(Assets::Resolve("inner/one.txt"), (base / "main/inner/one.txt").string());
    Log::ClearCapture();
    Log::SetConsole(false);
    EXPECT_EQ(Assets::Load<Blob>("link/secret.txt"), nullptr);
    EXPECT_EQ(Assets::Load<Blob>("a/leak.txt"), nullptr);
    Log::SetConsole(true);
    EXPECT_EQ(Log::Count("it must stay inside the content folder"), 2u);
    EXPECT_EQ(loads, 2);  // the loader never saw them
    ASSERT_NE(Assets::Load<Blob>("inner/one.txt"), nullptr);
    Assets::ClearSearchRoots();
    Assets::SetRoot("content");
    fs::remove_all(base);
}

TEST(Assets, JsonFilesAreReadParsedAndBuiltByOneLoader) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("paperstitch_json_asset_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Creates a folder with a card's file name for the first case, and the cards folder that the
    // other cases write into.
    fs::create_directories(root / "cards/folder.card.json");
    Assets::SetRoot(root.string());
    Assets::RegisterLoader(Card::kAssetType, JsonAssetLoader([](const Json& j, const std::string& path,
                                                                std::string& error) -> std::shared_ptr<Asset> {
        if (!j.is_object() || !j.contains("title") || !j["title"].is_string()) {
            error = "a card needs a \"title\"";
            return nullptr;
        }
        auto card = std::make_shared<Card>();
        card->title = j["title"].get<std::string>();
        card->builtFrom = path;
        return card;
    }));

    struct Case {
        const char* file;
        const char* text;  // nullptr: the path is a folder
        const char* line;
    };
    const Case cases[] = {
        {"cards/folder.card.json", nullptr, "\"cards/folder.card.json\": the file cannot be read (it is a folder)"},
        {"cards/cut.card.json", R"({"title": )", "\"cards/cut.card.json\": not valid JSON: "},
        {"cards/twice.card.json", R"({"title": "a", "title": "b"})", "\"cards/twice.card.json\": not valid JSON: "},
        {"cards/untitled.card.json", R"({"name": "x"})", "\"cards/untitled.card.json\": a card needs a \"title\""},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load below.
        if (c.text) std::ofstream(root / c.file) << c.text;
        Log::ClearCapture();
        Log::SetConsole(false);
        EXPECT_EQ(Assets::Load<Card>(c.file), nullptr) << c.file;
        EXPECT_EQ(Assets::Load<Card>(c.file), nullptr) << c.file;
        Log::SetConsole(true);
        // Two loads but one line: the remembered failure is not reported again.
        EXPECT_EQ(Log::Captured().size(), 1u) << c.file;
        EXPECT_TRUE(Log::Contains(std::string("[Assets] Could not load Card ") + c.line, LogLevel::Error)) << c.file;
    }

    std::ofstream(root / "cards/ace.card.json") << R"({"title": "Ace"})";
    auto ace = Assets::Load<Card>("cards/ace.card.json");
    ASSERT_NE(ace, nullptr);
    EXPECT_EQ(ace->title, "Ace");
    EXPECT_EQ(ace->builtFrom, "cards/ace.card.json");
    EXPECT_EQ(ace->path(), "cards/ace.card.json");

    std::string error;
    // The build function here would succeed on any document, so a null result shows that the
    // cut-off text was stopped at parsing, before building.
    EXPECT_EQ(BuildFromJsonText("[1,", error, [](const Json&, std::string&) { return std::make_shared<Card>(); }),
              nullptr);
    EXPECT_EQ(error.rfind("not valid JSON: ", 0), 0u) << error;
    Assets::SetRoot("content");
    fs::remove_all(root);
}

}  // namespace
