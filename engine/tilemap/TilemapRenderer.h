#pragma once
#include <bitset>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/TileBlit.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

class Mesh;
class Texture;

// Draws the Tilemap of the same object. The cells of each chunk are batched into one mesh per texture,
// rebuilt only when the chunk's version moves; a frame draws only the chunks inside the camera's view.
// Layers draw from the lowest z up.
//
// A chunk is drawn into a picture of its own, which frames copy onto the target texel for texel until its tiles,
// colour, textures, scale or fraction of a pixel change; a move by whole pixels only moves the copy. The picture is
// put together from stamps: each tile drawn once, alone, at its own fraction of a pixel, and kept for every tile of
// the same look at the same fraction (on a camera whose cells span the same pixels, a few dozen stamps make a
// screenful). A panning camera changes the fraction every frame, and its pictures are put together again from new
// stamps. Where the tiles share too few stamps (a scale at which the columns of cells fall alike on the pixel grid
// only every third column or less often), a chunk blits its tiles straight to the target while it moves (TileBlit:
// the rasterizer's pixels without its set-up) and gets its picture drawn whole once it has stood still for a frame
// (a few such pictures a frame, so a camera coming to rest spreads the work). Tiles the blitter refuses (turned
// ones, a material's effect or added colour) go through the rasterizer.
class TilemapRenderer : public Renderer {
public:
    Color color = Color::white();
    // Off, every frame draws every visible chunk's tiles (benches and tests compare the two).
    bool cachePictures = true;
    // Off, the tiles go through the general rasterizer instead of the tile blitter (tests compare the two).
    bool blitTiles = true;

    void Render(const RenderContext& context) override;
    bool WorldBounds(Vector4& bounds) const override;

    // Builds the meshes of every chunk that changed (after loading a map, say), so that the first frame that
    // shows them does not pay for it.
    void BuildMeshes();
    // What the last Render did, for tests and benchmarks.
    int lastDrawnChunks() const { return lastDrawnChunks_; }
    int meshBuilds() const { return meshBuilds_; }
    // Chunks the last Render copied from their pictures, pictures drawn so far, and the memory they hold.
    int lastCopiedChunks() const { return lastCopiedChunks_; }
    int pictureBuilds() const { return pictureBuilds_; }
    // Pictures put together from stamps so far (a part of pictureBuilds), and the stamps drawn for them.
    int pictureComposes() const { return pictureComposes_; }
    int stampBuilds() const { return stampBuilds_; }
    size_t pictureBytes() const { return pictureBytes_; }

    static void Reflect(TypeBuilder<TilemapRenderer>& t);

private:
    struct Part {
        const Texture* texture = nullptr;
        std::shared_ptr<Texture> keep;
        std::shared_ptr<Mesh> mesh;
    };
    // What a chunk's picture depends on besides its tiles' version: the map to pixels less whole pixels, the
    // colour (the material's tint included), and the textures' versions.
    struct PictureKey {
        Matrix2D toPixel;
        Color color;
        uint64_t version = 0, textures = 0;
        bool operator==(const PictureKey& o) const;
    };
    struct Stamp;
    // A tile's place in a picture being put together: its stamp and the picture pixel of the stamp's corner.
    struct Placed {
        Stamp* stamp;
        int x, y;
    };
    struct ChunkMesh {
        uint64_t version = 0;
        std::vector<Part> parts;
        Vector4 bounds;  // of the vertices, in the map's plane
        // The key of the last draw, and the picture with the key it was drawn for.
        PictureKey lastKey;
        bool hasLastKey = false;
        PictureKey pictureKey;
        std::shared_ptr<Texture> picture;
        // The columns [first, second) of each picture row that hold anything, cleared before the picture is put
        // together again in place.
        std::vector<std::pair<int, int>> written;
        int lastDrawn = 0;
        bool copy = false;         // this Render copies the picture (else it draws the tiles)
        bool layDown = false;      // this Render puts the picture together from the stamps in `placed`
        std::vector<Placed> placed;
        int copyX = 0, copyY = 0;  // to this target pixel (the picture's bottom left, rows up)
    };
    // A tile drawn alone (premultiplied, rows from the top) into the pixels its corners fall in; its key is what
    // the rasterizer's pixels depend on: the corners less that whole pixel, the texture coordinates, the colour,
    // and the texture with its version and sampling.
    struct StampKey {
        const Texture* texture = nullptr;
        uint64_t textureVersion = 0;
        float corners[8] = {};
        float uv[8] = {};
        float color[4] = {};
        int sampling = 0;
        bool operator==(const StampKey& o) const;
    };
    struct StampKeyHash {
        size_t operator()(const StampKey& k) const;
    };
    struct StampRow {
        int first = 0, last = 0;  // the columns [first, last) that are not clear
        bool opaque = false;      // every texel between them is opaque
    };
    struct Stamp {
        std::shared_ptr<const Texture> keep;  // so that no other texture takes its address while the key lives
        PixelBuffer pixels;
        std::vector<StampRow> rows;
        int lastUsed = 0;
    };
    void Build(const Tilemap::ChunkKey& key, const Tilemap::Chunk& chunk, const Tilemap& map, ChunkMesh& out);
    void DrawTiles(const ChunkMesh& cm, const Matrix2D& toPixel, const Material* material);
    // Adds the chunk's tiles to the blitter's list, in the colour of the plain look's pass; false (nothing added)
    // when one of them must be drawn the general way.
    bool BlitTiles(const ChunkMesh& cm, const Matrix2D& toPixel, Color passColor, const RasterState& clip);
    // Draws the blitter's list straight into the target, after everything queued before it.
    void FlushBlits();
    // Readies the chunk's picture for this frame (kept, put together from stamps, or drawn whole when the chunk
    // stands still); false when the tiles must be drawn instead.
    bool PreparePicture(ChunkMesh& cm, const Matrix2D& toPixel, Color tint);
    bool ComposePicture(ChunkMesh& cm, const Matrix2D& toPixel, Color tint, int ox, int oy, int w, int h);
    // Clears what the picture held and lays its stamps down (on a render worker).
    void LayDown(ChunkMesh& cm);
    void CopyPicture(const ChunkMesh& cm);
    void ReleasePicture(ChunkMesh& cm);
    // Before a picture is written in place: copies of it queued earlier must be drawn first.
    void FlushQueuedCopies();

    std::unordered_map<Tilemap::ChunkKey, ChunkMesh, Tilemap::ChunkKeyHash> meshes_;
    std::vector<Vertex2D> scratch_;
    std::unordered_map<StampKey, Stamp, StampKeyHash> stamps_;
    std::vector<Placed> placed_;
    // The looks of the new stamps of a picture being put together (a stamp key, its corners aside) and the places
    // on the pixel grid those stamps fall on (sixteenths of a pixel across and down).
    struct Look {
        StampKey key;
        std::bitset<256> places;
    };
    std::vector<Look> looks_;
    std::vector<ChunkMesh*> laying_;
    std::vector<std::pair<const StampKey*, Stamp*>> fresh_;
    RasterBatch stampBatch_;
    TileBlit blit_;
    TileBlit stampBlit_;
    bool copiesQueued_ = false;
    std::vector<std::pair<const Tilemap::ChunkKey*, const Tilemap::Chunk*>> visible_;
    std::vector<ChunkMesh*> drawn_;
    int lastDrawnChunks_ = 0;
    int meshBuilds_ = 0;
    int lastCopiedChunks_ = 0;
    int pictureBuilds_ = 0;
    int pictureComposes_ = 0;
    int stampBuilds_ = 0;
    size_t pictureBytes_ = 0;
    int renders_ = 0;
    int buildsThisRender_ = 0;
};

}  // namespace engine
