// The tilemap at level size: 1,000 x 200 cells with 50,000 painted with the rock auto-tile (a ground 40 cells
// deep along the whole map and 100 floating blocks of 20 x 5). Budgets: loading the map with its meshes and
// collider built 50 ms; repainting one cell (its neighbourhood refreshed, its chunk's mesh and collider pieces
// rebuilt) 0.2 ms; drawing a screenful of tiles into a 1280x720 frame 1 ms, at rest and while the camera pans. A
// camera at rest copies the chunks' pictures; a panning one (a fraction of a pixel each frame, as when following
// the car) puts the pictures together again from stamps of its tiles and copies them where the cells fall alike on
// the pixel grid at least every other column and row, and blits the tiles straight to the frame elsewhere. The
// draws with pictures turned off (every tile blitted), and the panning at scales under which the columns of cells
// fall alike only every third or ninth column (so the chunks blit their tiles), show what the pictures save. The
// machine is often shared:
// read the CPU column, and for the draw run it once more with BRAMBLIX_RENDER_THREADS=1, since the pixel
// work runs on the render workers, whose time the CPU column of a threaded run leaves out.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/render/PixelBuffer.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapCollider2D.h"
#include "engine/tilemap/TilemapRenderer.h"
#include "framework/FrameworkTypes.h"

using namespace engine;

namespace {

constexpr int kWidth = 1000, kHeight = 200, kGround = 40;

std::string MapText() {
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
    // Rows are written top first: row r is y = kHeight - 1 - r.
    for (int y = 0; y < kGround; ++y) rows[static_cast<size_t>(kHeight - 1 - y)].assign(kWidth, '#');
    for (int b = 0; b < 100; ++b) {
        const int x0 = (b % 25) * 40 + 5, y0 = kGround + 10 + (b / 25) * 35 + (b % 3) * 6;
        for (int y = y0; y < y0 + 5; ++y) {
            for (int x = x0; x < x0 + 20; ++x) rows[static_cast<size_t>(kHeight - 1 - y)][static_cast<size_t>(x)] = '#';
        }
    }
    std::string text = R"({"legend": {"#": "tiles/Rock.json"}, "origin": [0, 0], "layers": [{"z": 0, "rows": [)";
    for (size_t r = 0; r < rows.size(); ++r) text += (r ? ",\"" : "\"") + rows[r] + "\"";
    return text + "]}]}";
}

struct MapRig {
    GameObject* go = nullptr;
    Tilemap* map = nullptr;
    TilemapRenderer* renderer = nullptr;
    TilemapCollider2D* collider = nullptr;
};

void Boot() {
    Log::SetStderrEnabled(false);
    Application::SetContentPath(std::string(BRAMBLIX_SOURCE_DIR) + "/content");
    ProjectSettings::Load();
    Runtime::Get().Reset();
    RegisterCoreTypes();
    OrvandiLib::RegisterFrameworkTypes();
    Random::InitState(1);
}

MapRig Make() {
    MapRig rig;
    rig.go = GameObject::Create("Map");
    rig.map = rig.go->AddComponent<Tilemap>();
    rig.renderer = rig.go->AddComponent<TilemapRenderer>();
    rig.collider = rig.go->AddComponent<TilemapCollider2D>();
    return rig;
}

void Load(MapRig& rig, const std::string& text) {
    rig.map->LoadLayoutText(text, "bench.tiles.json");
    rig.renderer->BuildMeshes();
    rig.collider->Sync();
}

void BM_LoadMap(benchmark::State& state) {
    Boot();
    const std::string text = MapText();
    for (auto _ : state) {
        state.PauseTiming();
        MapRig rig = Make();
        state.ResumeTiming();
        Load(rig, text);
        state.PauseTiming();
        if (rig.map->tileCount() != 50000) state.SkipWithError("the map does not have 50,000 cells");
        Runtime::Get().Reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = 50000;
    Runtime::Get().Reset();
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RepaintCell(benchmark::State& state) {
    Boot();
    MapRig rig = Make();
    Load(rig, MapText());
    // A cell on the ground's surface in the middle of the map, erased and painted in turn.
    const Vector3Int cell{500, kGround - 1, 0};
    auto owner = AssetDatabase::Load<TileBase>("tiles/Rock.json");
    bool erase = true;
    for (auto _ : state) {
        rig.map->SetTile(cell, erase ? nullptr : owner);
        rig.renderer->BuildMeshes();
        rig.collider->Sync();
        if (rig.collider->lastRebuiltChunks() != 1) state.SkipWithError("the repaint remade more than its chunk");
        erase = !erase;
        // A frame passes between repaints, as in play: the physics step settles the new shapes in.
        state.PauseTiming();
        Runtime::Get().RunFrame(1.0f / 60.0f);
        state.ResumeTiming();
    }
    Runtime::Get().Reset();
}
BENCHMARK(BM_RepaintCell)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_DrawScreenful(benchmark::State& state) {
    Boot();
    MapRig rig = Make();
    Load(rig, MapText());
    PixelBuffer target(1280, 720, 0xFF8FD3F4u);
    Draw2D::TargetScope scope(&target, {});
    // The game's camera (24 m of height on 720 rows) looking at the ground's surface with blocks above it.
    const float ppu = 720.0f / 24.0f, cx = 500.0f, cy = static_cast<float>(kGround) + 6.0f;
    RenderContext ctx;
    ctx.worldToPixel = Matrix2D::Translate({640.0f - cx * ppu, 360.0f - cy * ppu}) * Matrix2D::Scale({ppu, ppu});
    ctx.viewBounds = {cx - 640.0f / ppu, cy - 12.0f, cx + 640.0f / ppu, cy + 12.0f};
    rig.renderer->Render(ctx);
    Draw2D::Flush();
    for (auto _ : state) {
        rig.renderer->Render(ctx);
        Draw2D::Flush();
    }
    state.counters["chunks"] = rig.renderer->lastDrawnChunks();
    state.counters["copied"] = rig.renderer->lastCopiedChunks();
    Runtime::Get().Reset();
}
BENCHMARK(BM_DrawScreenful)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// At rest with pictures turned off: every frame draws every tile.
void BM_DrawScreenfulTiles(benchmark::State& state) {
    Boot();
    MapRig rig = Make();
    Load(rig, MapText());
    rig.renderer->cachePictures = false;
    PixelBuffer target(1280, 720, 0xFF8FD3F4u);
    Draw2D::TargetScope scope(&target, {});
    const float ppu = 720.0f / 24.0f, cx = 500.0f, cy = static_cast<float>(kGround) + 6.0f;
    RenderContext ctx;
    ctx.worldToPixel = Matrix2D::Translate({640.0f - cx * ppu, 360.0f - cy * ppu}) * Matrix2D::Scale({ppu, ppu});
    ctx.viewBounds = {cx - 640.0f / ppu, cy - 12.0f, cx + 640.0f / ppu, cy + 12.0f};
    for (auto _ : state) {
        rig.renderer->Render(ctx);
        Draw2D::Flush();
    }
    state.counters["chunks"] = rig.renderer->lastDrawnChunks();
    Runtime::Get().Reset();
}
BENCHMARK(BM_DrawScreenfulTiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A camera panning 0.37 pixels a frame, back and forth over 40 pixels. Arg pictures: on (the default) or off;
// scale: 0 is 30 pixels a cell (24 m on 720 rows); 1 is the game's follow camera at 16:9 (the width of 3:2 kept:
// 36 m on 1280 columns, 35.56 pixels a cell, so the cells fall alike on the pixel grid only every ninth column and
// row); 2 is 33.33 pixels a cell (24 m on 800 rows).
void BM_DrawScreenfulPanning(benchmark::State& state) {
    Boot();
    MapRig rig = Make();
    Load(rig, MapText());
    const bool pictures = state.range(0) != 0;
    rig.renderer->cachePictures = pictures;
    PixelBuffer target(1280, 720, 0xFF8FD3F4u);
    Draw2D::TargetScope scope(&target, {});
    const float scales[] = {720.0f / 24.0f, 1280.0f / 36.0f, 800.0f / 24.0f};
    const float ppu = scales[state.range(1)], cy = static_cast<float>(kGround) + 6.0f;
    int frame = 0, copied = 0, frames = 0;
    const int composes = rig.renderer->pictureComposes(), stamps = rig.renderer->stampBuilds();
    for (auto _ : state) {
        const float cx = 500.0f + static_cast<float>(frame++ % 108) * 0.37f / ppu;
        RenderContext ctx;
        ctx.worldToPixel = Matrix2D::Translate({640.0f - cx * ppu, 360.0f - cy * ppu}) * Matrix2D::Scale({ppu, ppu});
        ctx.viewBounds = {cx - 640.0f / ppu, cy - 360.0f / ppu, cx + 640.0f / ppu, cy + 360.0f / ppu};
        rig.renderer->Render(ctx);
        Draw2D::Flush();
        copied += rig.renderer->lastCopiedChunks();
        ++frames;
    }
    if (!pictures && copied != 0) state.SkipWithError("the tiles were copied from pictures");
    if (pictures && state.range(1) == 0 && copied != frames * rig.renderer->lastDrawnChunks()) {
        state.SkipWithError("a panning camera did not copy every chunk from its picture");
    }
    state.counters["chunks"] = rig.renderer->lastDrawnChunks();
    state.counters["copied"] = benchmark::Counter(copied, benchmark::Counter::kAvgIterations);
    state.counters["composed"] =
        benchmark::Counter(rig.renderer->pictureComposes() - composes, benchmark::Counter::kAvgIterations);
    state.counters["stamps"] =
        benchmark::Counter(rig.renderer->stampBuilds() - stamps, benchmark::Counter::kAvgIterations);
    Runtime::Get().Reset();
}
BENCHMARK(BM_DrawScreenfulPanning)
    ->ArgNames({"pictures", "scale"})
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The camera stops after a pan: the first frame at rest already copies every chunk's picture, put together from
// stamps ("frames" counts the frames until every chunk is copied; the time is for all of them).
void BM_DrawScreenfulComingToRest(benchmark::State& state) {
    Boot();
    MapRig rig = Make();
    Load(rig, MapText());
    PixelBuffer target(1280, 720, 0xFF8FD3F4u);
    Draw2D::TargetScope scope(&target, {});
    const float ppu = 720.0f / 24.0f, cy = static_cast<float>(kGround) + 6.0f;
    int frame = 0;
    for (auto _ : state) {
        const float cx = 500.0f + static_cast<float>(frame++ % 108) * 0.37f / ppu;
        RenderContext ctx;
        ctx.worldToPixel = Matrix2D::Translate({640.0f - cx * ppu, 360.0f - cy * ppu}) * Matrix2D::Scale({ppu, ppu});
        ctx.viewBounds = {cx - 640.0f / ppu, cy - 12.0f, cx + 640.0f / ppu, cy + 12.0f};
        int frames = 0;
        do {
            rig.renderer->Render(ctx);
            Draw2D::Flush();
            ++frames;
        } while (rig.renderer->lastCopiedChunks() != rig.renderer->lastDrawnChunks() && frames < 20);
        state.counters["frames"] = frames;
    }
    if (rig.renderer->lastCopiedChunks() != rig.renderer->lastDrawnChunks()) state.SkipWithError("no pictures");
    Runtime::Get().Reset();
}
BENCHMARK(BM_DrawScreenfulComingToRest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
