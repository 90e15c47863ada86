/*
 * Keeps the object's children spaced along its spline while editing and leaves them alone in play.
 * Each edit-mode frame checks the setup, measures the curve, trims or adds children at the end and
 * then moves them into place. A child's index is its only link to a distance, so sibling order
 * decides where each one stands. The public layout methods repeat the setup check, since
 * reflection exposes them and they can run without EditorLayout.
 */
#include "game/world/CollectableGenerator.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/spline/SplineRenderer.h"
#include "engine/spline/SplineShape.h"
#include "game/world/SplineExtension.h"

using engine::Vector2;
using engine::Vector3;

void CollectableGenerator::Start() {
    // The curve is a layout guide: players see the copies, never the line.
    if (auto* drawing = gameObject()->GetComponent<engine::SplineRenderer>()) drawing->SetEnabled(false);
}

void CollectableGenerator::Update() {
    if (engine::Application::isPlaying()) return;
    EditorLayout();
}

// Problems are tested in order, so only the first is named. Written as a negated comparison, the
// spacing test also rejects NaN.
bool CollectableGenerator::CanLayOut() {
    if (!splineShape_) splineShape_ = gameObject()->GetComponent<engine::SplineShape>();
    std::string problem;
    if (!splineShape_) {
        problem = "has no SplineShape on its object";
    } else if (splineShape_->spline.GetPointCount() < 2) {
        problem = "needs a spline of at least two points, it has " +
                  std::to_string(splineShape_->spline.GetPointCount());
    } else if (!collectableTemplate || !collectableTemplate->root()) {
        problem = "collectableTemplate is not set";
    } else if (!(distanceBetweenCollectables > 0.0f) || !std::isfinite(distanceBetweenCollectables)) {
        // Zero spacing would ask for endless copies.
        problem = "distanceBetweenCollectables must be above 0, it is " + std::to_string(distanceBetweenCollectables);
    }
    if (problem.empty()) {
        // Forgetting the last problem lets the same one be logged again if it returns after a good
        // setup.
        lastProblem_.clear();
        return true;
    }
    if (problem != lastProblem_) {
        engine::Log::Error("CollectableGenerator on " + gameObject()->path() + ": " + problem + "; nothing is laid out");
        lastProblem_ = problem;
    }
    return false;
}

void CollectableGenerator::EditorLayout() {
    if (!CanLayOut()) return;
    splineDistance_ = SplineExtension::GetSplineTotalDistance(splineShape_->spline);
    // Count first, positions second: the set of children is settled before they are moved onto the
    // current curve.
    CleanPoints();
    UpdatePointPositions();
}

Vector3 CollectableGenerator::PlaceFor(float distance) const {
    // Only the object's position carries over: its rotation and scale do not bend the layout, and copies
    // always stand at depth 0.
    const Vector2 onCurve = SplineExtension::GetPointAtSpline(splineShape_->spline, distance);
    const Vector3 own = transform()->position();
    return {onCurve.x + own.x, onCurve.y + own.y, 0.0f};
}

void CollectableGenerator::AddCopy(float distance) {
    engine::Instantiate(collectableTemplate->root(), PlaceFor(distance), engine::Quaternion::identity(), transform());
}

int CollectableGenerator::CopyCount() const {
    // A curve of length 10 with spacing 3 gives 3 copies, at 0, 3 and 6; the place at 9 is on the
    // curve but is not filled.
    return static_cast<int>(std::trunc(splineDistance_ / distanceBetweenCollectables));
}

void CollectableGenerator::CleanPoints() {
    if (!CanLayOut()) return;
    splineDistance_ = SplineExtension::GetSplineTotalDistance(splineShape_->spline);
    // A child stays while its own distance is on the curve, even past the count: only the end is trimmed.
    for (int k = transform()->childCount() - 1; k >= 0; --k) {
        // With length 10 and spacing 3, an existing child 3 at distance 9 stays and child 4 at 12
        // goes. Counting down keeps the lower indices valid as children are removed.
        if (splineDistance_ < static_cast<float>(k) * distanceBetweenCollectables) {
            engine::DestroyImmediate(transform()->GetChild(k)->gameObject());
        }
    }
    const int wanted = CopyCount();
    // The child count doubles as the next index, so each new copy continues the row after those
    // that were kept.
    for (int c = transform()->childCount(); c < wanted; c = transform()->childCount()) {
        AddCopy(static_cast<float>(c) * distanceBetweenCollectables);
    }
}

void CollectableGenerator::GeneratePoints() {
    if (!CanLayOut()) return;
    splineDistance_ = SplineExtension::GetSplineTotalDistance(splineShape_->spline);
    for (int k = transform()->childCount() - 1; k >= 0; --k) {
        engine::DestroyImmediate(transform()->GetChild(k)->gameObject());
    }
    const int wanted = CopyCount();
    for (int k = 0; k < wanted; ++k) AddCopy(static_cast<float>(k) * distanceBetweenCollectables);
}

void CollectableGenerator::UpdatePointPositions() {
    if (!CanLayOut()) return;
    // Nothing is trimmed here: a child whose distance exceeds the curve lands at or near its end,
    // because GetPointAtSpline clamps the distance.
    for (int k = 0; k < transform()->childCount(); ++k) {
        transform()->GetChild(k)->SetPosition(PlaceFor(static_cast<float>(k) * distanceBetweenCollectables));
    }
}

void CollectableGenerator::Reflect(engine::TypeBuilder<CollectableGenerator>& t) {
    t.Field("distanceBetweenCollectables", &CollectableGenerator::distanceBetweenCollectables)
        .Field("collectableTemplate", &CollectableGenerator::collectableTemplate)
        .Method("CleanPoints", &CollectableGenerator::CleanPoints)
        .Method("GeneratePoints", &CollectableGenerator::GeneratePoints)
        .Method("UpdatePointPositions", &CollectableGenerator::UpdatePointPositions);
}
