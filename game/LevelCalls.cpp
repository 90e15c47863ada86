/*
 * Forwards calls from the car and the props to the attached level. Each call is first reported, to
 * the trace for props and then to the observer, and only afterwards is the level looked up and
 * called. An observer that attaches another level therefore changes who receives that same call.
 */
#include "game/LevelCalls.h"

#include <string>

#include "engine/core/Trace.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace LevelCalls {
namespace {

// One slot for the whole program: attaching replaces the previous level, which does not come back
// when the newer one is destroyed.
engine::Ref<engine::Component> attached;

// Level does not derive from Component, so this cast succeeds only for an object that is both;
// null or any other component gives null, and the call ends after its report.
Level* Live() { return dynamic_cast<Level*>(attached.get()); }

void Notify(std::string_view call, float value = 0.0f) {
    if (observer) observer(call, nullptr, value);
}

// The trace is written even with no observer set, and a null prop is traced with an empty path.
void NotifyProp(std::string_view call, const engine::Component* prop, float value = 0.0f) {
    engine::Trace::Write("prop", {{"call", std::string(call)},
                                  {"object", prop ? prop->gameObject()->path() : std::string()},
                                  {"value", value}});
    if (observer) observer(call, prop, value);
}

}  // namespace

void Attach(engine::Component* level) { attached = level; }

void OnCarBackflip() {
    Notify("OnCarBackflip");
    if (Level* live = Live()) live->OnCarBackflip();
}

void OnCarFrontflip() {
    Notify("OnCarFrontflip");
    if (Level* live = Live()) live->OnCarFrontflip();
}

void CarTouchedFloor(float timeInAir) {
    Notify("CarTouchedFloor", timeInAir);
    if (Level* live = Live()) live->CarTouchedFloor(timeInAir);
}

void OpenLosePopup() {
    Notify("OpenLosePopup");
    if (Level* live = Live()) live->OpenLosePopup();
}

void ScreenShake(float amount) {
    Notify("ScreenShake", amount);
    if (Level* live = Live()) live->ScreenShake(amount);
}

void Kill(bool explode) {
    // The observer's argument is a float, so explode arrives there as 1 or 0.
    Notify("Kill", explode ? 1.0f : 0.0f);
    if (Level* live = Live()) live->Kill(explode);
}

void CollectBoost(const engine::Component* prop, float value) {
    NotifyProp("CollectBoost", prop, value);
    if (Level* live = Live()) live->CollectBoost(value);
}

void BreakBox(const engine::Component* prop) {
    NotifyProp("BreakBox", prop);
    if (Level* live = Live()) live->BreakBox();
}

void SetCarOnFire(const engine::Component* prop) {
    NotifyProp("SetCarOnFire", prop);
    if (Level* live = Live()) live->SetCarOnFire();
}

void EnableBubbles(const engine::Component* prop) {
    NotifyProp("EnableBubbles", prop);
    if (Level* live = Live()) live->EnableBubbles();
}

void OnDetonateTnt(const engine::Component* prop) {
    NotifyProp("OnDetonateTnt", prop);
    if (Level* live = Live()) live->OnDetonateTnt();
}

void OnFireRing(engine::Component* ring) {
    NotifyProp("OnFireRing", ring);
    if (Level* live = Live()) live->OnFireRing(ring);
}

void EnterGroundBoost(engine::Component* pad) {
    NotifyProp("EnterGroundBoost", pad);
    if (Level* live = Live()) live->EnterGroundBoost(pad);
}

void ExitGroundBoost(engine::Component* pad) {
    NotifyProp("ExitGroundBoost", pad);
    if (Level* live = Live()) live->ExitGroundBoost(pad);
}

}  // namespace LevelCalls
