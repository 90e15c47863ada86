#pragma once
#include <memory>
#include <string>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/render/Matrix2D.h"

namespace engine {

// The former name of Matrix2D, kept while callers move over (the physics code has its own Affine2D).
using Affine2D = Matrix2D;

class Camera;
class Material;
class Transform;

// What a camera hands each renderer it draws.
struct RenderContext {
    const Camera* camera = nullptr;
    Matrix2D worldToPixel;  // world x, y to target pixels (origin bottom left)
    Vector4 viewBounds;     // the world rectangle the camera sees (xMin, yMin, xMax, yMax)
};

// A transform's placement in the world as a 2D map (rotations about x or y fold into it, so a 180-degree
// turn about y mirrors) plus its world depth.
struct WorldPlacement {
    Matrix2D matrix;
    float z = 0.0f;
};
WorldPlacement PlacementOf(const Transform* transform);

// The box (xMin, yMin, xMax, yMax) that holds a rectangle given the same way once the map has moved its corners.
Vector4 MappedBounds(const Matrix2D& map, const Vector4& rect);

// Base of everything a camera draws: sorting (layer by name, order inside it, then depth: farther first) and
// the material. `material()` gives this renderer its own copy of the shared material on first use, so
// changing it never changes other renderers; `sharedMaterial()` is the one shared with them.
class Renderer : public Behaviour {
public:
    ~Renderer() override;

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    std::shared_ptr<Material> sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    Material* material();
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // What drawing uses: the own copy once made, else the shared one (may be null: the plain sprite look).
    const Material* drawMaterial() const { return material_.get(); }

    int sortingLayerIndex() const;

    // Draws into the current Draw2D target.
    virtual void Render(const RenderContext& context) = 0;
    // World rectangle covered (xMin, yMin, xMax, yMax), for culling; false when unknown (always drawn).
    virtual bool WorldBounds(Vector4& bounds) const {
        (void)bounds;
        return false;
    }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Renderer>& t);

    // Registration order, the last tie-breaker of sorting.
    uint64_t sequence() const { return sequence_; }

protected:
    // What every renderer draws with: its object's local units to the world, and to the target's pixels.
    Matrix2D LocalToWorld() const { return PlacementOf(transform()).matrix; }
    Matrix2D LocalToPixel(const RenderContext& context) const { return context.worldToPixel * LocalToWorld(); }

private:
    friend class RenderSystem;
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
    uint64_t sequence_ = 0;
    int slot_ = -1;
};

}  // namespace engine
