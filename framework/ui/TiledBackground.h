#pragma once
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Camera;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

namespace OrvandiLib::UI {

// A quad that rides with its camera and covers 1.5 times the view each way, with texture coordinates taken
// from its own world rectangle: the repeating texture (one repeat per world unit) stays fixed in the world
// while the quad moves. The quad's vertices must run bottom-left, top-right, bottom-right, top-left. It
// rescales only when the camera's orthographic size changes.
class TiledBackground : public engine::Behaviour {
public:
    enum class UpdateType { EveryFrame = 0, AfterFrame = 1, PhysicsStep = 2 };

    std::string sortingLayer;
    int sortingOrder = 0;
    UpdateType updateType = UpdateType::EveryFrame;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

    // One refresh: rescale when the zoom changed, then the texture coordinates.
    void Refresh();

    engine::Vector2 imageScale() const { return imageScale_; }
    const std::vector<engine::Vector2>& uvs() const { return listUVs_; }
    int rescaleCount() const { return rescaleCount_; }

    static void Reflect(engine::TypeBuilder<TiledBackground>& t);

private:
    engine::Ref<engine::Camera> myCam_;
    engine::Ref<engine::MeshFilter> myMF_;
    engine::Ref<engine::MeshRenderer> myMR_;
    std::vector<engine::Vector2> listUVs_;
    engine::Vector2 imageScale_;
    float lastCameraZoom_ = 0.0f;
    int rescaleCount_ = 0;
};

}  // namespace OrvandiLib::UI

BRAMBLIX_ENUM_NAMES(OrvandiLib::UI::TiledBackground::UpdateType, "EveryFrame", "AfterFrame", "PhysicsStep");
