#pragma once

// Headers of reflected types only need to name the builder; their .cpp includes engine/reflect/Reflect.h.
namespace engine {
template <class T>
class TypeBuilder;
}
