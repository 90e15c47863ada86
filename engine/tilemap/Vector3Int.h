#pragma once
#include <cstdint>
#include <ostream>

namespace engine {

// An integer grid position: a tilemap cell (x to the right, y up, z the layer).
struct Vector3Int {
    int x = 0, y = 0, z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3Int operator+(Vector3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr bool operator==(const Vector3Int& o) const = default;
};

inline std::ostream& operator<<(std::ostream& os, Vector3Int v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
