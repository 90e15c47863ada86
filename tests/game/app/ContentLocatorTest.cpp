/*
 * Checks the order in which the game's content folder is chosen: a folder given by the caller,
 * then content beside the binary, then the share folder of the same prefix, and last the source
 * tree's folder. Each test lays out a throwaway prefix on disk and passes its bin folder to
 * Locate.
 */
#include "app/ContentLocator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using bramblix::ContentLocator;

namespace {

// A prefix with bin/ and, on request, content beside the binary and under share/.
class ContentLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep prefixes apart, so tests running at the same time
        // do not delete each other's folders.
        root = fs::temp_directory_path() / ("bramblix_locator_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "bin");
    }
    void TearDown() override { fs::remove_all(root); }
    void MakeContent(const fs::path& dir, bool withCatalog = true) {
        fs::create_directories(dir);
        // An empty JSON object is enough here. The temporary stream closes at the end of the
        // statement, so the file is complete before Locate looks for it.
        if (withCatalog) std::ofstream(dir / "catalog.json") << "{}";
    }
    std::string Bin() const { return (root / "bin").string(); }
    fs::path root;
};

TEST_F(ContentLocatorTest, AGivenFolderWinsEvenWhenInstalledContentExists) {
    MakeContent(root / "share/bramblix/content");
    // The given folder does not exist and still comes back unchanged, so it is not checked for a
    // catalog.
    EXPECT_EQ(ContentLocator::Locate("/somewhere/else", Bin()), "/somewhere/else");
}

TEST_F(ContentLocatorTest, AnInstalledGameReadsThePrefixShareFolder) {
    MakeContent(root / "share/bramblix/content");
    EXPECT_EQ(ContentLocator::Locate("", Bin()), (root / "share/bramblix/content").string());
}

TEST_F(ContentLocatorTest, ContentBesideTheBinaryComesBeforeTheShareFolder) {
    MakeContent(root / "bin/content");
    MakeContent(root / "share/bramblix/content");
    EXPECT_EQ(ContentLocator::Locate("", Bin()), (root / "bin/content").string());
}

TEST_F(ContentLocatorTest, AFolderWithoutACatalogIsPassedOver) {
    // The folder earlier in the order exists but has no catalog.json, so the search must go on to
    // the share folder.
    MakeContent(root / "bin/content", false);
    MakeContent(root / "share/bramblix/content");
    EXPECT_EQ(ContentLocator::Locate("", Bin()), (root / "share/bramblix/content").string());
}

TEST_F(ContentLocatorTest, WithNothingInstalledTheBuildTreeContentIsUsed) {
    // The test build itself: no content near a made-up binary, so the source tree's folder is found.
    EXPECT_EQ(ContentLocator::Locate("", Bin()), std::string(BRAMBLIX_CONTENT_DIR));
}

}  // namespace
