#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Renderer.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

class Mesh;
class Texture;

// Draws the Tilemap of the same object. The cells of each chunk are batched into one mesh per texture,
// rebuilt only when the chunk's version moves; a frame draws only the chunks inside the camera's view.
// Layers draw from the lowest z up.
//
// A chunk drawn twice in a row from the same place on the pixel grid (the same scale, the same fraction of a
// pixel, the same colour, tiles and textures: a camera at rest) is drawn once into a picture of its own, which
// later frames copy onto the target texel for texel until any of those change (a few pictures a frame, so a camera
// coming to rest spreads the work). A moving camera changes the fraction every frame, so its chunks draw their
// tiles as before and no picture is made for them.
class TilemapRenderer : public Renderer {
public:
    Color color = Color::white();
    // Off, every frame draws every visible chunk's tiles (benches and tests compare the two).
    bool cachePictures = true;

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
    size_t pictureBytes() const { return pictureBytes_; }

    static void Reflect(TypeBuilder<TilemapRenderer>& t);

private:
    struct Part {
        const Texture* texture = nullptr;
        std::shared_ptr<Texture> keep;
        std::shared_ptr<Mesh> mesh;
    };
    // What a chunk's picture depends on besides its tiles' version: the map to pixels less whole pixels, the
    // colour, and the textures' versions.
    struct PictureKey {
        Matrix2D toPixel;
        Color color;
        uint64_t version = 0, textures = 0;
        bool operator==(const PictureKey& o) const;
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
        int lastDrawn = 0;
    };
    void Build(const Tilemap::ChunkKey& key, const Tilemap::Chunk& chunk, const Tilemap& map, ChunkMesh& out);
    void DrawTiles(const ChunkMesh& cm, const Matrix2D& toPixel, const Material* material);
    // Copies the chunk's picture onto the target, drawing it first when the chunk stands still; false when the
    // tiles must be drawn instead.
    bool DrawPicture(ChunkMesh& cm, const Matrix2D& toPixel);
    void ReleasePicture(ChunkMesh& cm);

    std::unordered_map<Tilemap::ChunkKey, ChunkMesh, Tilemap::ChunkKeyHash> meshes_;
    std::vector<Vertex2D> scratch_;
    std::vector<std::pair<const Tilemap::ChunkKey*, const Tilemap::Chunk*>> visible_;
    int lastDrawnChunks_ = 0;
    int meshBuilds_ = 0;
    int lastCopiedChunks_ = 0;
    int pictureBuilds_ = 0;
    size_t pictureBytes_ = 0;
    int renders_ = 0;
    int buildsThisRender_ = 0;
};

}  // namespace engine
