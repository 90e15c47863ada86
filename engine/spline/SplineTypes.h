#pragma once

namespace engine {

// The curve components and their records.
void RegisterSplineTypes();

}  // namespace engine
