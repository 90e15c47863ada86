/*
 * Forwards what the props do to the running level. Each call goes through Notify first, which
 * writes a trace entry and tells the observer, and then to the GameManager instance if there is
 * one. The level part is compiled in only when its header can be found, so the props also build
 * and report without it.
 */
#include "game/props/PropReports.h"

#include <string>

#include "engine/core/Trace.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "game/props/FireRing.h"
#include "game/props/GroundBoost.h"

#if __has_include("game/level/GameManager.h")
#include "game/level/GameManager.h"
#define BRAMBLIX_PROPS_HAVE_LEVEL 1
#else
// With 0 the calls still reach the trace and the observer, but Level() and its uses drop out of
// the build.
#define BRAMBLIX_PROPS_HAVE_LEVEL 0
#endif

namespace PropReports {
namespace {

// A null prop is traced with an empty object path, and the observer then receives the null pointer
// as it is.
void Notify(std::string_view call, const engine::Component* prop, float value = 0.0f) {
    engine::Trace::Write("prop", {{"call", std::string(call)},
                                  {"object", prop ? prop->gameObject()->path() : std::string()},
                                  {"value", value}});
    // Runs before the level is told, so an observer sees the level as it was before the call. An
    // unset std::function would throw when called, hence the test.
    if (observer) observer(call, prop, value);
}

#if BRAMBLIX_PROPS_HAVE_LEVEL
GameManager* Level() { return GameManager::Instance.get(); }
#endif

}  // namespace

void CollectBoost(const engine::Component* prop, float value) {
    Notify("CollectBoost", prop, value);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->CollectBoost(value);
#endif
}

void BreakBox(const engine::Component* prop) {
    Notify("BreakBox", prop);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->BreakBox();
#endif
}

void SetCarOnFire(const engine::Component* prop) {
    Notify("SetCarOnFire", prop);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->SetCarOnFire();
#endif
}

void EnableBubbles(const engine::Component* prop) {
    Notify("EnableBubbles", prop);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->EnableBubbles();
#endif
}

void OnDetonateTnt(const engine::Component* prop) {
    Notify("OnDetonateTnt", prop);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->OnDetonateTnt();
#endif
}

void OnFireRing(FireRing* ring) {
    // Passing the ring as an engine::Component needs its full class, not just the header's forward
    // declaration.
    Notify("OnFireRing", ring);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->OnFireRing(ring);
#endif
}

void EnterGroundBoost(GroundBoost* pad) {
    Notify("EnterGroundBoost", pad);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->EnterGroundBoost(pad);
#endif
}

void ExitGroundBoost(GroundBoost* pad) {
    Notify("ExitGroundBoost", pad);
#if BRAMBLIX_PROPS_HAVE_LEVEL
    if (GameManager* level = Level()) level->ExitGroundBoost(pad);
#endif
}

}  // namespace PropReports
