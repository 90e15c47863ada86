/*
 * Spawns prop effects and, where a template is missing, logs that once instead of failing. Spawn
 * reports through WarnOnce, which remembers its keys in one process-wide set; the system installed
 * by InstallResetHook empties that set when the engine resets.
 */
#include "game/props/PropEffects.h"

#include <set>

#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/runtime/EngineSystem.h"
#include "engine/runtime/Runtime.h"

namespace PropEffects {
namespace {

std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

class ReportResetSystem final : public engine::EngineSystem {
public:
    void OnReset() override { Reported().clear(); }
};

}  // namespace

void WarnOnce(const std::string& key, const std::string& message) {
    // insert reports false in `second` when the key was already there, so one lookup both tests
    // and records it.
    if (!Reported().insert(key).second) return;
    engine::Log::Warning(message);
}

engine::GameObject* Spawn(const std::shared_ptr<engine::Prefab>& effect, engine::Vector3 at,
                          const engine::Component& prop, std::string_view propType, std::string_view field,
                          std::string_view consequence) {
    if (effect && effect->root()) {
        return engine::Instantiate(effect->root(), at, engine::Quaternion::identity());
    }
    // The key leaves out the object, for example "ExplosionTNT.breakParticles", while the message
    // names the first object that hit the problem.
    std::string type(propType);
    WarnOnce(type + "." + std::string(field), type + " on " + prop.gameObject()->path() + ": " + std::string(field) +
                                                  " is not set; " + std::string(consequence));
    return nullptr;
}

void InstallResetHook() {
    // Static because the runtime is handed a bare pointer to it.
    static ReportResetSystem system;
    engine::Runtime::Get().AddSystem(&system);
}

}  // namespace PropEffects
