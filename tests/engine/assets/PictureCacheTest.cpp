// The cache of decoded pictures must give back exactly the pixels a decode gives, only while the picture is
// unchanged, and must shrug off every kind of bad entry by decoding again and writing a good one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/PictureCache.h"
#include "engine/render/Texture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes NoisePng(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); ++i) {
        uint8_t v = static_cast<uint8_t>(rng());
        // Clear, opaque and translucent texels, so premultiplied storage differs from the file's bytes.
        if (i % 4 == 3) v = (v % 3 == 0) ? 0 : (v % 3 == 1) ? 255 : v;
        px[i] = v;
    }
    Bytes out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<Bytes*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

void WriteBytes(const fs::path& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void SetMtime(const fs::path& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

::testing::AssertionResult SamePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return ::testing::AssertionFailure() << a.width() << "x" << a.height() << " against " << b.width() << "x"
                                             << b.height();
    }
    const size_t n = static_cast<size_t>(a.width()) * static_cast<size_t>(a.height());
    for (size_t i = 0; i < n; ++i) {
        if (a.data()[i] != b.data()[i]) return ::testing::AssertionFailure() << "pixel " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

PixelBuffer Decoded(const fs::path& png) {
    std::string why;
    auto t = Texture::LoadFile(png.string(), &why);
    EXPECT_TRUE(t) << why;
    return t ? t->pixels() : PixelBuffer{};
}

class PictureCacheTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("bramblix-picture-cache-" + std::to_string(::getpid()));
    fs::path cache = dir / "cache";
    fs::path picture = dir / "picture.png";

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteBytes(picture, NoisePng(300, 260, 1));
        SetMtime(picture, 1700000000);
        PictureCache::SetFolder(cache.string());
    }
    void TearDown() override {
        PictureCache::SetFolder("");
        fs::remove_all(dir);
    }
    fs::path Entry() const { return PictureCache::EntryPath(picture.string()); }
    // The true pixels, decoded with the cache off.
    PixelBuffer Truth() {
        const std::string folder = PictureCache::folder();
        PictureCache::SetFolder("");
        PixelBuffer p = Decoded(picture);
        PictureCache::SetFolder(folder);
        return p;
    }
    // Whether the entry on disk is whole and matches the picture as it is now.
    bool EntryMatches(PixelBuffer* pixels = nullptr) {
        PixelBuffer p;
        const bool ok = PictureCache::Read(PictureCache::Describe(picture.string()), p);
        if (pixels) *pixels = p;
        return ok;
    }
};

// A prune keeps what a later start can use and removes what none can: entries of pictures since deleted (a
// removed copy of the content) or changed, entries cut short, writes left half done; and never a file the cache
// did not name itself, nor what a link points to.
TEST_F(PictureCacheTest, APruneRemovesTheEntriesNoStartCanUseAndNothingElse) {
    auto entryOf = [&](const fs::path& png, unsigned seed) {
        WriteBytes(png, NoisePng(200, 100, seed));
        Decoded(png);
        const fs::path entry = PictureCache::EntryPath(png.string());
        EXPECT_TRUE(fs::is_regular_file(entry)) << png;
        return entry;
    };
    const fs::path kept = entryOf(picture, 1);
    const fs::path wrongLevel = PictureCache::EntryPath(picture.string(), 1);
    WriteBytes(wrongLevel, ReadBytes(kept));  // whole, but the picture's own pixels under a mip level's name
    const fs::path deletedPng = dir / "copy" / "deleted.png";
    fs::create_directories(deletedPng.parent_path());
    const fs::path deleted = entryOf(deletedPng, 2);
    fs::remove_all(deletedPng.parent_path());
    const fs::path changedPng = dir / "changed.png";
    const fs::path changed = entryOf(changedPng, 3);
    SetMtime(changedPng, 1600000000);
    const fs::path shortPng = dir / "short.png";
    const fs::path cutShort = entryOf(shortPng, 4);
    Bytes bytes = ReadBytes(cutShort);
    bytes.resize(bytes.size() - 4);
    WriteBytes(cutShort, bytes);
    const fs::path garbled = cache / "00000000000000aa.mip2.pixels";
    WriteBytes(garbled, {1, 2, 3, 4});
    const fs::path oldTemp = fs::path(kept.string() + ".tmp123.4"), newTemp = fs::path(kept.string() + ".tmp77.0");
    WriteBytes(oldTemp, {5});
    WriteBytes(newTemp, {6});
    SetMtime(oldTemp, ::time(nullptr) - 2 * 60 * 60);
    // Not the cache's names: a user's file, a name almost like an entry's, an old file without the temporary's
    // form, and a link named like an entry to a file of the user's.
    const fs::path notes = cache / "notes.txt", almost = cache / "0123456789abcdeg.pixels",
                   oldOther = cache / "0123456789abcdef.pixels.bak", link = cache / "00000000000000bb.pixels";
    WriteBytes(notes, {7});
    WriteBytes(almost, {8});
    WriteBytes(oldOther, {9});
    SetMtime(oldOther, 1000000000);
    const fs::path target = dir / "user.bin";
    WriteBytes(target, {10});
    fs::create_symlink(target, link);

    EXPECT_EQ(PictureCache::Prune(cache.string()), 6);
    for (const fs::path& gone : {deleted, changed, cutShort, garbled, wrongLevel, oldTemp}) {
        EXPECT_FALSE(fs::exists(gone)) << gone;
    }
    for (const fs::path& stays : {kept, newTemp, notes, almost, oldOther, link, target}) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(stays))) << stays;
    }
    EXPECT_TRUE(EntryMatches()) << "the entry in use is whole";
    EXPECT_EQ(PictureCache::Prune(cache.string()), 0) << "nothing more to remove";
    EXPECT_EQ(PictureCache::Prune((dir / "no such folder").string()), 0);
}

// Of many starts on one day, one prunes: the first claims the folder until a day has gone by.
TEST_F(PictureCacheTest, APruneIsClaimedOnceADay) {
    EXPECT_FALSE(PictureCache::ClaimPrune(cache.string())) << "no folder yet: nothing to prune";
    fs::create_directories(cache);
    EXPECT_TRUE(PictureCache::ClaimPrune(cache.string()));
    EXPECT_FALSE(PictureCache::ClaimPrune(cache.string())) << "claimed a moment ago";
    SetMtime(cache / "pruned", ::time(nullptr) - 25 * 60 * 60);
    EXPECT_TRUE(PictureCache::ClaimPrune(cache.string())) << "a day later";
    EXPECT_FALSE(PictureCache::ClaimPrune(cache.string()));
    EXPECT_FALSE(PictureCache::ClaimPrune("")) << "the cache is off";
}

}  // namespace

TEST_F(PictureCacheTest, AnEntryIsWrittenAtTheFirstDecodeAndReadBackWhileThePictureIsUnchanged) {
    const PixelBuffer truth = Truth();
    EXPECT_FALSE(fs::exists(cache)) << "with the cache off nothing is written";
    EXPECT_TRUE(SamePixels(Decoded(picture), truth));
    ASSERT_TRUE(fs::is_regular_file(Entry()));
    PixelBuffer cached;
    ASSERT_TRUE(EntryMatches(&cached));
    EXPECT_TRUE(SamePixels(cached, truth));

    // Pixels read back are the texture's own: writing them changes neither the entry nor a copy.
    const Bytes entry = ReadBytes(Entry());
    {
        std::string why;
        auto t = Texture::LoadFile(picture.string(), &why);
        ASSERT_TRUE(t) << why;
        PixelBuffer copy = t->pixels();
        t->pixels().Fill(0xFF00FF00u);
        t->SetPixel(3, 4, Color{1.0f, 0.0f, 0.0f, 1.0f});
        EXPECT_TRUE(SamePixels(copy, truth));
        EXPECT_EQ(t->pixels().data()[0], 0xFF00FF00u);
        copy.Fill(0u);
        EXPECT_EQ(t->pixels().data()[1], 0xFF00FF00u);
    }
    EXPECT_EQ(ReadBytes(Entry()), entry);
    EXPECT_TRUE(SamePixels(Decoded(picture), truth));

    // Another picture of the same length and modification time, in the same place: the entry still answers,
    // which shows the pixels come from it and not from a decode.
    Bytes other = NoisePng(300, 260, 2);
    other.resize(fs::file_size(picture), 0);
    WriteBytes(picture, other);
    SetMtime(picture, 1700000000);
    EXPECT_TRUE(SamePixels(Decoded(picture), truth));
    for (auto& e : fs::directory_iterator(cache)) EXPECT_EQ(e.path(), Entry()) << "no temporary file is left";
}

TEST_F(PictureCacheTest, AChangedPictureIsDecodedAgainAndItsEntryRewritten) {
    (void)Decoded(picture);
    ASSERT_TRUE(EntryMatches());
    const struct {
        const char* what;
        Bytes file;
        time_t mtime;
    } cases[] = {
        {"the same file touched", ReadBytes(picture), 1700000001},
        {"another picture of another size, same time", NoisePng(280, 300, 3), 1700000000},
        {"another picture, new time", NoisePng(300, 260, 4), 1700000100},
    };
    for (const auto& c : cases) {
        WriteBytes(picture, c.file);
        SetMtime(picture, c.mtime);
        EXPECT_FALSE(EntryMatches()) << c.what << ": the old entry no longer answers";
        const PixelBuffer truth = Truth();
        EXPECT_TRUE(SamePixels(Decoded(picture), truth)) << c.what;
        PixelBuffer cached;
        EXPECT_TRUE(EntryMatches(&cached)) << c.what;
        EXPECT_TRUE(SamePixels(cached, truth)) << c.what;
    }
}

TEST_F(PictureCacheTest, ADamagedOrForeignEntryIsIgnoredAndReplacedByAGoodOne) {
    const PixelBuffer truth = Truth();
    (void)Decoded(picture);
    const Bytes good = ReadBytes(Entry());
    // Another picture's entry (a path of the same length), as a collision of two paths' names would leave it.
    const fs::path second = dir / "picturf.png";
    WriteBytes(second, ReadBytes(picture));
    SetMtime(second, 1700000000);
    (void)Decoded(second);
    const Bytes foreign = ReadBytes(PictureCache::EntryPath(second.string()));
    ASSERT_EQ(foreign.size(), good.size());

    auto flipped = [&](size_t at) {
        Bytes b = good;
        b[at] ^= 0x10;
        return b;
    };
    const struct {
        const char* what;
        Bytes entry;
    } cases[] = {
        {"empty", {}},
        {"cut short", Bytes(good.begin(), good.end() - 4)},
        {"longer", [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"a pixel changed", flipped(good.size() - 1000)},
        {"the width changed", flipped(12)},
        {"the path changed", flipped(48 + 3)},
        {"the magic changed", flipped(0)},
        {"another picture's entry", foreign},
    };
    for (const auto& c : cases) {
        WriteBytes(Entry(), c.entry);
        EXPECT_FALSE(EntryMatches()) << c.what;
        EXPECT_TRUE(SamePixels(Decoded(picture), truth)) << c.what;
        EXPECT_EQ(ReadBytes(Entry()), good) << c.what << ": the entry is written again";
    }

    // Something other than a file under the entry's name: a folder is left alone (nothing can be renamed over
    // it); a link is never followed, and is replaced by the entry itself.
    fs::remove(Entry());
    fs::create_directory(Entry());
    EXPECT_TRUE(SamePixels(Decoded(picture), truth)) << "a folder";
    fs::remove(Entry());
    const fs::path target = dir / "target";
    WriteBytes(target, good);
    fs::create_symlink(target, Entry());
    EXPECT_FALSE(EntryMatches()) << "a link to a good entry is not read";
    EXPECT_TRUE(SamePixels(Decoded(picture), truth)) << "a link";
    EXPECT_FALSE(fs::is_symlink(Entry()));
    EXPECT_TRUE(EntryMatches());
    EXPECT_EQ(ReadBytes(target), good) << "what the link pointed to is untouched";
}

TEST_F(PictureCacheTest, SmallPicturesAndAnUnusableFolderDecodeWithoutAnEntry) {
    const fs::path small = dir / "small.png";
    WriteBytes(small, NoisePng(100, 100, 5));
    const PixelBuffer truthSmall = Decoded(small);
    EXPECT_FALSE(fs::exists(PictureCache::EntryPath(small.string()))) << "10,000 pixels get no entry";

    // A file where the folder should be: nothing can be cached, everything still loads.
    fs::remove_all(cache);
    WriteBytes(cache, {1, 2, 3});
    const PixelBuffer truth = Truth();
    EXPECT_TRUE(SamePixels(Decoded(picture), truth));
    EXPECT_TRUE(SamePixels(Decoded(small), truthSmall));
    EXPECT_EQ(ReadBytes(cache), (Bytes{1, 2, 3}));
}

TEST_F(PictureCacheTest, MipLevelsOfAPictureAsLoadedAreCachedAndAChangedTextureMakesItsOwn) {
    auto load = [&] {
        std::string why;
        auto t = Texture::LoadFile(picture.string(), &why);
        EXPECT_TRUE(t) << why;
        return t;
    };
    auto halved = [](const PixelBuffer& from) {
        PixelBuffer out;
        PixelBuffer::HalveInto(from, out);
        return out;
    };
    // Level 1 is 200x100 pixels, enough for an entry; level 2 is not.
    WriteBytes(picture, NoisePng(400, 200, 9));
    const PixelBuffer truth = Truth();
    const PixelBuffer level1 = halved(truth);
    {
        auto t = load();
        EXPECT_TRUE(SamePixels(t->Mip(1), level1));
        EXPECT_TRUE(SamePixels(t->Mip(2), halved(level1)));
    }
    ASSERT_TRUE(fs::is_regular_file(PictureCache::EntryPath(picture.string(), 1)));
    EXPECT_FALSE(fs::exists(PictureCache::EntryPath(picture.string(), 2)));
    PixelBuffer cached;
    ASSERT_TRUE(PictureCache::Read(PictureCache::Describe(picture.string()), cached, 1));
    EXPECT_TRUE(SamePixels(cached, level1));
    EXPECT_FALSE(PictureCache::Read(PictureCache::Describe(picture.string()), cached, 3)) << "no such level";

    // Read back: the same levels. Changed and marked: levels of the new pixels, and the entry stays as it was.
    auto t = load();
    EXPECT_TRUE(SamePixels(t->Mip(1), level1));
    const Bytes entry = ReadBytes(PictureCache::EntryPath(picture.string(), 1));
    t->pixels().Fill(0x80402010u);
    t->MarkChanged();
    EXPECT_TRUE(SamePixels(t->Mip(1), halved(t->pixels())));
    EXPECT_EQ(ReadBytes(PictureCache::EntryPath(picture.string(), 1)), entry);
}
