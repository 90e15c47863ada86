#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Matrix2D.h"
#include "engine/render/Effect.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/SpriteGeometry.h"

namespace engine {

// The former name of Matrix2D, kept while callers move over (the physics code has its own Affine2D).
using Affine2D = Matrix2D;

class Material;
class Sprite;
class Texture;

// A corner of 2D geometry: position in target pixels (origin at the bottom left, y up, as input and the UI
// count), texture coordinates ((0, 0) at the texture's bottom left) and a colour.
struct Vertex2D {
    Vector2 position;
    Vector2 uv;
    Color color = Color::white();
};

// Immediate 2D drawing into the current target: the screen while the canvases draw, a render texture while a
// camera renders into one. Cameras draw their renderers with these same calls, and the UI builds on them.
// Every call goes through the material's effect (none: the plain sprite look).
class Draw2D {
public:
    static PixelBuffer* target();
    // Draws are queued and filled in parallel bands; this finishes them now (scope changes do it anyway).
    static void Flush();
    static int targetWidth();
    static int targetHeight();
    static const EffectContext& effectContext();

    // Points drawing at another buffer until the scope ends (clip rectangles are saved and reset too).
    class TargetScope {
    public:
        TargetScope(PixelBuffer* target, const EffectContext& context);
        ~TargetScope();
        TargetScope(const TargetScope&) = delete;
        TargetScope& operator=(const TargetScope&) = delete;

    private:
        PixelBuffer* previous_;
        EffectContext previousContext_;
        std::vector<Rect> previousClips_;
    };

    // Only pixels inside every pushed rectangle (target pixels, origin bottom left) change.
    // Every pixel of the target set to one premultiplied value, queued with the draws: what opaque draws after it
    // cover is never written twice. Clip rectangles do not apply.
    static void Clear(uint32_t value);

    static void PushClipRect(Rect pixels);
    static void PopClipRect();
    // Sets the state's clip rectangle (buffer pixels, rows from the top) to the one draws get now.
    static void ApplyClip(RasterState& state);

    // Triangles through the material's effect. blend is the base blend (the effect may change it).
    static void DrawGeometry(const Vertex2D* vertices, int vertexCount, const int* indices, int indexCount,
                             const Texture* texture, const Material* material = nullptr,
                             BlendMode blend = BlendMode::Alpha, bool repeat = false);
    // A Mesh2D placed by xf, in one colour.
    static void DrawMesh(const Mesh2D& mesh, const Matrix2D& xf, const Texture* texture, Color color,
                         const Material* material = nullptr, BlendMode blend = BlendMode::Alpha, bool repeat = false);

    static void FillRect(Rect rect, Color color, const Matrix2D& xf = {});
    // uv: (xMin, yMin, xMax, yMax) of the texture shown.
    static void DrawTexture(const Texture* texture, Rect rect, Color color, Vector4 uv = {0, 0, 1, 1},
                            const Matrix2D& xf = {}, const Material* material = nullptr);
    static void DrawSprite(const Sprite* sprite, Rect rect, Color color, const Matrix2D& xf = {},
                           const Material* material = nullptr);
    // pixelSize: target pixels per sprite pixel for the borders.
    static void DrawSliced(const Sprite* sprite, Rect rect, Color color, float pixelSize = 1.0f, bool fillCenter = true,
                           const Matrix2D& xf = {}, const Material* material = nullptr);
    static void DrawTiled(const Sprite* sprite, Rect rect, Color color, float pixelSize = 1.0f, const Matrix2D& xf = {},
                          const Material* material = nullptr);
    static void DrawFilled(const Sprite* sprite, Rect rect, Color color, FillMethod method, int origin, float amount,
                           bool clockwise = true, const Matrix2D& xf = {}, const Material* material = nullptr);
    static void DrawLine(Vector2 from, Vector2 to, float width, Color color);
};

}  // namespace engine
