#pragma once
#include "engine/reflect/FieldCodec.h"

namespace OrvandiLib::Utils {

// The 48 shapes of an auto-tile; the value is also the index into the asset's tiles and tables.
enum class TileID : int {
    Standard = 0, TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight, BottomLeft, BottomCenter,
    BottomRight, InnerTopLeft, InnerTopRight, InnerBottomLeft, InnerBottomRight, DiagonalLeft, DiagonalRight,
    SingleLeft, SingleCenter, SingleRight, SingleTop, SingleMiddle, SingleBottom, Single, SHTopLeft, SHTopRight,
    SHMiddleLeft, SHMiddleRight, SHBottomLeft, SHBottomRight, SVTopLeft, SVTopCenter, SVTopRight, SVBottomLeft,
    SVBottomCenter, SVBottomRight, SSTopLeft, SSTopCenter, SSTopRight, SSMiddleLeft, SSMiddleCenter, SSMiddleRight,
    SSBottomLeft, SSBottomCenter, SSBottomRight, SITopLeft, SITopRight, SIBottomLeft, SIBottomRight,
};
constexpr int kTileIDCount = 48;

// Editor data: how a shape's picture is flipped or turned (the matrix in TileProperties is what counts).
enum class TileDistortion : int { None = 0, FlipHorizontal, FlipVertical, RotateCW, RotateCCW, Rotate180 };
enum class FallbackPriority : int { Horizontal = 0, Vertical, Custom };
enum class FallbackRespect : int { None = 0, Top, Bottom, Both, Best };
enum class FallbackForce : int { None = 0, Horizontal, Vertical, Both };
// A shape's own collider choice; anything but Standard v reaches the tilemap as its collider type v - 1.
enum class ColliderType : int { Standard = 0, None, Sprite, Grid };

// The shape's name ("TopLeft"), or "?" outside 0..47.
const char* TileIDName(int id);

}  // namespace OrvandiLib::Utils

BRAMBLIX_ENUM_NAMES(OrvandiLib::Utils::TileID, "Standard", "TopLeft", "TopCenter", "TopRight", "MiddleLeft",
                    "MiddleCenter", "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight", "InnerTopLeft",
                    "InnerTopRight", "InnerBottomLeft", "InnerBottomRight", "DiagonalLeft", "DiagonalRight",
                    "SingleLeft", "SingleCenter", "SingleRight", "SingleTop", "SingleMiddle", "SingleBottom", "Single",
                    "SHTopLeft", "SHTopRight", "SHMiddleLeft", "SHMiddleRight", "SHBottomLeft", "SHBottomRight",
                    "SVTopLeft", "SVTopCenter", "SVTopRight", "SVBottomLeft", "SVBottomCenter", "SVBottomRight",
                    "SSTopLeft", "SSTopCenter", "SSTopRight", "SSMiddleLeft", "SSMiddleCenter", "SSMiddleRight",
                    "SSBottomLeft", "SSBottomCenter", "SSBottomRight", "SITopLeft", "SITopRight", "SIBottomLeft",
                    "SIBottomRight");
BRAMBLIX_ENUM_NAMES(OrvandiLib::Utils::TileDistortion, "None", "FlipHorizontal", "FlipVertical", "RotateCW",
                    "RotateCCW", "Rotate180");
BRAMBLIX_ENUM_NAMES(OrvandiLib::Utils::FallbackPriority, "Horizontal", "Vertical", "Custom");
BRAMBLIX_ENUM_NAMES(OrvandiLib::Utils::FallbackRespect, "None", "Top", "Bottom", "Both", "Best");
BRAMBLIX_ENUM_NAMES(OrvandiLib::Utils::FallbackForce, "None", "Horizontal", "Vertical", "Both");
BRAMBLIX_ENUM_NAMES(OrvandiLib::Utils::ColliderType, "Standard", "None", "Sprite", "Grid");
