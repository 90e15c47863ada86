#pragma once
#include "engine/math/Vector.h"

namespace OrvandiLib::Utils {

// Small stateless helpers on 2D vectors. Angles are degrees, counter-clockwise positive.
namespace VectorExtensions {

inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 0.017453292f;

// Direction of the vector, in (-180, 180].
float DeltaToAngle(engine::Vector2 vec);
// Direction from one point to another.
float AngleBetweenPoints(engine::Vector2 vec, engine::Vector2 other);
// polar.x is the angle in degrees, polar.y the radius.
engine::Vector2 AngularToCartesian(engine::Vector2 polar);
float DistanceToSegment(engine::Vector2 pt, engine::Vector2 p1, engine::Vector2 p2, engine::Vector2& closest);
float DistanceToSegment(engine::Vector2 pt, engine::Vector2 p1, engine::Vector2 p2);
engine::Vector2 Rotate(engine::Vector2 v, float degrees);

}  // namespace VectorExtensions

}  // namespace OrvandiLib::Utils
