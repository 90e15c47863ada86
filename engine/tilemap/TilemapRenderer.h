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
class TilemapRenderer : public Renderer {
public:
    Color color = Color::white();

    void Render(const RenderContext& context) override;
    bool WorldBounds(Vector4& bounds) const override;

    // Builds the meshes of every chunk that changed (after loading a map, say), so that the first frame that
    // shows them does not pay for it.
    void BuildMeshes();
    // What the last Render did, for tests and benchmarks.
    int lastDrawnChunks() const { return lastDrawnChunks_; }
    int meshBuilds() const { return meshBuilds_; }

    static void Reflect(TypeBuilder<TilemapRenderer>& t);

private:
    struct Part {
        const Texture* texture = nullptr;
        std::shared_ptr<Texture> keep;
        std::shared_ptr<Mesh> mesh;
    };
    struct ChunkMesh {
        uint64_t version = 0;
        std::vector<Part> parts;
    };
    void Build(const Tilemap::ChunkKey& key, const Tilemap::Chunk& chunk, const Tilemap& map, ChunkMesh& out);

    std::unordered_map<Tilemap::ChunkKey, ChunkMesh, Tilemap::ChunkKeyHash> meshes_;
    std::vector<Vertex2D> scratch_;
    std::vector<std::pair<const Tilemap::ChunkKey*, const Tilemap::Chunk*>> visible_;
    int lastDrawnChunks_ = 0;
    int meshBuilds_ = 0;
};

}  // namespace engine
