/*
 * Plain value types for colours and rectangles, usable in constant expressions except for
 * interpolation and byte output. Colour arithmetic works on floats and does not clamp, so sums may
 * pass 1 until r8 and its siblings bring them back into byte range.
 */
#pragma once
#include <cstdint>

#include "engine/math/Mathf.h"

namespace engine {

// Linear RGBA in [0, 1].
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    // A straight division by 255 with no gamma conversion; r8 and the others return the same
    // bytes.
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    static Color Lerp(Color x, Color y, float t) {
        // Clamping t means the result never runs past x or y.
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color& o) const = default;

    uint8_t r8() const { return ToByte(r); }
    uint8_t g8() const { return ToByte(g); }
    uint8_t b8() const { return ToByte(b); }
    uint8_t a8() const { return ToByte(a); }

private:
    // Adding 0.5 rounds to nearest, as the cast truncates: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255.5, cut to 255.
    static uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }
};

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // The far edges are excluded, so a point on the border of two adjoining rectangles belongs to
    // one of them. A rectangle of zero width or height contains nothing.
    constexpr bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    constexpr bool operator==(const Rect& o) const = default;
};

}  // namespace engine
