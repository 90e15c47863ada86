/*
 * Sizes a quad to its camera's zoom and derives its texture coordinates from its world position.
 * Awake looks up the components, and each of the three engine update calls compares updateType
 * with its own value, so just the chosen one runs Refresh. Refresh sets the scale first because
 * the coordinates are computed from imageScale_.
 */
#include "framework/ui/TiledBackground.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace OrvandiLib::UI {

void TiledBackground::Awake() {
    myCam_ = GetComponentInParent<engine::Camera>();
    myMF_ = GetComponent<engine::MeshFilter>();
    myMR_ = GetComponent<engine::MeshRenderer>();
    // An empty name also counts as blank, since all_of is true for an empty range; the renderer
    // then keeps its own layer and order.
    const bool blank = std::all_of(sortingLayer.begin(), sortingLayer.end(),
                                   [](unsigned char ch) { return std::isspace(ch) != 0; });
    if (!blank && myMR_) {
        myMR_->sortingLayerName = sortingLayer;
        myMR_->sortingOrder = sortingOrder;
    }
    listUVs_.clear();
    listUVs_.reserve(4);
    listUVs_.assign({{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
    if (!myCam_ || !myMF_ || !myMF_->sharedMesh()) {
        engine::Log::Error("TiledBackground on " + gameObject()->path() +
                           ": needs a camera on the object or above it and a quad mesh on the object; it is not drawn to fit");
    }
}

void TiledBackground::Update() {
    if (updateType == UpdateType::EveryFrame) Refresh();
}

void TiledBackground::LateUpdate() {
    if (updateType == UpdateType::AfterFrame) Refresh();
}

void TiledBackground::FixedUpdate() {
    if (updateType == UpdateType::PhysicsStep) Refresh();
}

void TiledBackground::Refresh() {
    if (!myCam_ || !myMF_ || !myMF_->sharedMesh()) return;
    const float zoom = myCam_->orthographicSize;
    // lastCameraZoom_ starts at 0, so the first refresh with a non-zero zoom sets the scale.
    if (zoom != lastCameraZoom_) {
        lastCameraZoom_ = zoom;
        // With zoom 5 and aspect 2 the view is 20 by 10 units and the scale becomes 30 by 15.
        imageScale_ = {zoom * myCam_->aspect() * 3.0f, zoom * 3.0f};
        // z stays 1: a flat z scale would make the object's frame singular for anything below it.
        transform()->SetLocalScale({imageScale_.x, imageScale_.y, 1.0f});
        ++rescaleCount_;
    }
    const engine::Vector3 p = transform()->position();
    // At x = 4 with width 30 the left edge is 4 - 15 = -11 and the right edge 19.
    const float a = p.x - imageScale_.x * 0.5f;
    const float b = p.y - imageScale_.y * 0.5f;
    listUVs_ = {{a, b}, {a + imageScale_.x, b}, {a, b + imageScale_.y}, {a + imageScale_.x, b + imageScale_.y}};
    engine::Mesh* mesh = myMF_->mesh();
    // listUVs_ holds four entries, so a mesh with another vertex count keeps its coordinates.
    if (mesh && mesh->vertexCount() == 4) mesh->SetUVs(0, listUVs_);
}

void TiledBackground::Reflect(engine::TypeBuilder<TiledBackground>& t) {
    t.Field("sortingLayer", &TiledBackground::sortingLayer)
        .Field("sortingOrder", &TiledBackground::sortingOrder)
        .Field("updateType", &TiledBackground::updateType)
        .Method("Refresh", &TiledBackground::Refresh);
}

}  // namespace OrvandiLib::UI
