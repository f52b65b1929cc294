/*
 * Checks how asset paths are resolved and loaded, in a scratch folder with a main root and one
 * extra search root. Resolve is tested first, then Load through a loader that counts its runs, and
 * finally both again with symbolic links. The roots are set through static calls, so the test puts
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/core/Asset.h"
#include "host/core/Log.h"

using namespace host;

namespace {

class Blob : public Asset {
public:
    static constexpr const char* kAssetType = "Blob";
    const char* AssetType() const override { return kAssetType; }
    std::string text;
};

TEST(Assets, ResolveSearchesRootsInOrderAndRefusesEscapes) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path base = fs::temp_directory_path() / ("paperstitch_asset_test_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "main/a");
    fs::create_directories(base / "gen/a");
    std::ofstream(base / "main/a/one.txt") << "main";
    std::ofstream(base / "gen/a/one.txt") << "gen";
    std::ofstream(base / "gen/a/two.txt") << "gen2";
    Assets::SetRoot((base / "main").string());
    Assets::AddSearchRoot((base / "gen").string());
    // one.txt exists under both roots and the main one wins; two.txt exists only under the extra
    // root, so the search goes on to it.
    EXPECT_EQ(Assets::Resolve("a/one.txt"), (base / "main/a/one.txt").string());
    EXPECT_EQ(Assets::Resolve("a/two.txt"), (base / "gen/a/two.txt").string());
    // Resolve refuses a path by returning an empty string, here for climbing out with ".." and for
    // being absolute.
    EXPECT_EQ(Assets::Resolve("../secret"), "");
    EXPECT_EQ(Assets::Resolve("/etc/passwd"), "");

    // Ends at 2 although four loads follow: one run for a/two.txt and one for a/missing.txt.
    int loads = 0;
    Assets::RegisterLoader(Blob::kAssetType, [&](const std::string& path) -> std::shared_ptr<Asset> {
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
    // The target is read from the link's own folder, so gen/a plus "../../outside" lands in
    // base/outside, beyond both roots.
    fs::create_symlink("../../outside/secret.txt", base / "gen/a/leak.txt");
    fs::create_directory_symlink("a", base / "main/inner");
    EXPECT_EQ(Assets::Resolve("link/secret.txt"), "");
    EXPECT_EQ(Assets::Resolve("a/leak.txt"), "");
    // The answer keeps the path as spelled through the link, not the main/a it leads to.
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

}  // namespace
