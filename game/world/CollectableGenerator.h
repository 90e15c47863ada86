#pragma once
#include <memory>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class SplineShape;
}

// Lays copies of a pickup along the curve of the SplineShape on its object, one every
// `distanceBetweenCollectables` world units measured along the curve. The layout happens at edit time (the
// bake tool runs it): the copies become ordinary children of this object, child k at distance k × spacing,
// and are saved with the level. In play the copies are left alone and only the curve's drawing is hidden.
class CollectableGenerator : public engine::Behaviour {
public:
    float distanceBetweenCollectables = 2.0f;
    std::shared_ptr<engine::Prefab> collectableTemplate;

    void Start() override;
    void Update() override;
    bool runsInEditMode() const override { return true; }

    // Removes copies that lie past the end of the curve and adds the missing ones at the end.
    void CleanPoints();
    // Throws every child away and lays all copies out afresh (an editor command).
    void GeneratePoints();
    // Moves each existing child to its place on the curve (an editor command).
    void UpdatePointPositions();

    float splineDistance() const { return splineDistance_; }

    static void Reflect(engine::TypeBuilder<CollectableGenerator>& t);

private:
    // The edit-time work of one frame.
    void EditorLayout();
    // Checks what the layout needs; names the object and the problem once, not every frame.
    bool CanLayOut();
    engine::Vector3 PlaceFor(float distance) const;
    void AddCopy(float distance);
    int CopyCount() const;

    engine::Ref<engine::SplineShape> splineShape_;
    float splineDistance_ = -1.0f;
    std::string lastProblem_;
};
