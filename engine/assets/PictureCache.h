#pragma once
#include <cstdint>
#include <string>

#include "engine/render/PixelBuffer.h"

namespace engine {

// Decoded pictures kept on disk, so that a later start reads a large picture's pixels back instead of inflating
// and unfiltering its PNG again (the main menu's background layers are most of its first frame's cost).
//
// An entry is one file in the folder, named after the picture's path, holding the pixels exactly as the decoder left
// them (premultiplied, the renderer's own layout), or one mip level made from them, behind a header with the
// picture's path, size and modification time, the level and a checksum over all of it. An entry is used only when
// all of that matches the picture as it is now and the file has exactly the expected length; anything else (a
// picture edited since, a file cut short or damaged, a hash collision between two paths, another program's file) is
// ignored, and the next decode writes the entry again. Entries are written to a temporary name and renamed into
// place, so a reader never sees half of one; they are not flushed to the device, as the checksum already turns a
// torn entry after a power loss into a miss. Nothing here ever fails a load: the cache can be missing, read-only or
// full.
//
// A hit maps the entry privately instead of reading it: the texture's pixels are the page cache's pages, copied
// one page at a time only where something writes them, and never written back. That is what makes a hit cheap
// (fresh memory costs more to hand out than the decode it saves). The game only ever replaces an entry by a
// rename, so a mapped file stays whole; a program that cut an entry short in place while the game runs would
// make reading those pixels fault.
//
// Off (no folder) until SetFolder is called: the game turns it on; tests and tools decode as before.
class PictureCache {
public:
    // Pictures smaller than this many pixels decode in a tenth of a millisecond or less and get no entry; the
    // menu's clouds and buttons just above it took 0.3-0.5 ms each to decode.
    static constexpr int64_t kMinPixels = 128 * 128;

    // Where entries live; empty turns the cache off. The folder is made when the first entry is written.
    static void SetFolder(const std::string& folder);
    static const std::string& folder();
    // The user's cache folder for pictures: $XDG_CACHE_HOME/bramblix/pictures, else ~/.cache/bramblix/pictures;
    // empty when neither is known.
    static std::string DefaultFolder();

    // What identifies a picture's current contents; `known` is false when the cache is off or the picture is not
    // a regular file that can be looked at.
    struct Source {
        bool known = false;
        std::string path;
        uint64_t size = 0;
        int64_t mtimeNs = 0;
    };
    static Source Describe(const std::string& picturePath);

    // The cached pixels of the picture (or of its mip level `level`), when a whole entry matches it; false (out
    // untouched) otherwise.
    static bool Read(const Source& source, PixelBuffer& out, int level = 0);
    // Stores the decoded pixels of a picture (or a mip level made from them) of at least kMinPixels (best effort:
    // a failure leaves no entry and no temporary file behind).
    static void Write(const Source& source, const PixelBuffer& pixels, int level = 0);

    // The entry's file name for a picture or one of its mip levels (for tests that damage or inspect entries).
    static std::string EntryPath(const std::string& picturePath, int level = 0);

    // Entries outlive what they were made from: a moved or removed install, a deleted copy of the content (the
    // end-to-end tests make one a run), a picture edited and then dropped. Prune removes from `folder` the entries
    // whose picture is gone or no longer the one they were made from, the entries that are not whole, and the
    // temporary files of writes that stopped more than an hour ago; it looks only at file names the cache itself
    // writes, never follows a link and reads only the headers. Returns how many files it removed.
    static int Prune(const std::string& folder);
    // Whether a prune of `folder` is due (none in the last day); claiming it marks the folder, so that of many
    // games starting the same day only one prunes.
    static bool ClaimPrune(const std::string& folder);
    // Prunes the current folder on a thread of its own when it is due: the start does not wait for it.
    static void PruneInBackgroundIfDue();
};

}  // namespace engine
