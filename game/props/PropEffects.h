#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {
class Component;
class GameObject;
class Prefab;
}  // namespace engine

// Effects the props leave behind, and the content problems they find on the way. A prop whose effect is
// missing still does its work; the problem is logged once per prop type and field for the whole run, not
// once per crate.
namespace PropEffects {

// A copy of the effect template at the position, with no rotation. Null, after reporting (once) that
// `field` of `propType` is not set, when there is no template.
engine::GameObject* Spawn(const std::shared_ptr<engine::Prefab>& effect, engine::Vector3 at,
                          const engine::Component& prop, std::string_view propType, std::string_view field,
                          std::string_view consequence);

// Logs a warning the first time `key` is reported in this run; later reports of the same key are silent.
void WarnOnce(const std::string& key, const std::string& message);

// Forgets what was reported (between runs of the engine, tests). Installed by RegisterPropsTypes.
void InstallResetHook();

}  // namespace PropEffects
