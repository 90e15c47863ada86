#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tilemap/Matrix4x4.h"

namespace engine {

class Sprite;

// Which parts of a cell's record the tile owns; the tilemap leaves locked parts as the tile set them.
enum class TileFlags : int { None = 0, LockColor = 1, LockTransform = 2, LockAll = 3 };

// The collider a cell contributes: nothing, the sprite's outline, or the whole cell.
enum class TileColliderType : int { None = 0, Sprite = 1, Grid = 2 };

// A cell's rendering record: what a tile asset fills in, and what the tilemap keeps as the cell's last
// state (the picture it currently shows).
struct TileData {
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    Matrix4x4 transform;
    TileFlags flags = TileFlags::None;
    TileColliderType colliderType = TileColliderType::Sprite;
};

}  // namespace engine

BRAMBLIX_ENUM_NAMES(engine::TileFlags, "None", "LockColor", "LockTransform", "LockAll");
BRAMBLIX_ENUM_NAMES(engine::TileColliderType, "None", "Sprite", "Grid");
