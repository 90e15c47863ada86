/*
 * Registers the spline records and components for reflection, with the render types first and each
 * record before the type that holds it.
 */
#include "engine/spline/SplineTypes.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/spline/SplineRenderer.h"
#include "engine/spline/SplineShape.h"

namespace engine {

void RegisterSplineTypes() {
    RegisterRenderTypes();
    RegisterType<SplineControlPoint>();
    RegisterType<Spline>();
    RegisterType<SplineShape>();
    RegisterType<SplineRenderer>();
}

}  // namespace engine
