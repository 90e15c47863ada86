#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

struct Collision2D;
class Collider2D;

// A component with the lifecycle calls and an enabled switch. Override only the calls you use: the
// runtime lists a behaviour in the Update, FixedUpdate and LateUpdate loops only when its type overrides them.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

    // Whether the runtime wakes and runs this behaviour while the application is not playing (edit-time
    // layout, baking). Most game code must not run then, so the default is no.
    virtual bool runsInEditMode() const { return false; }

    // Runs the routine up to its first wait now; the runtime resumes it from then on. Starting a routine on
    // an inactive object does nothing and logs a warning.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    bool isBehaviour() const override { return true; }
    bool hasStarted() const { return started_; }
    uint32_t callbackFlags() const { return callbackFlags_; }
    void SetCallbackFlags(uint32_t flags) { callbackFlags_ = flags; }

private:
    friend struct ObjectAccess;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    bool startQueued_ = false;
    bool destroyCalled_ = false;
    uint32_t callbackFlags_ = 0;
    int updateSlot_ = -1;
    int fixedSlot_ = -1;
    int lateSlot_ = -1;
    std::vector<std::weak_ptr<RoutineState>> routines_;
};

// The loops a behaviour type takes part in, found from which calls it overrides.
template <class T>
constexpr uint32_t CallbackFlagsOf() {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        uint32_t flags = 0;
        if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) flags |= 1u;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) flags |= 2u;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) flags |= 4u;
        return flags;
    } else {
        return 0;
    }
}

}  // namespace engine
