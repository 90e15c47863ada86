#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// The small overlay a replay shows: the "REPLAY" label and a home button, which leaves the replay for the main
// menu (the level's own buttons do nothing while it plays).
class ReplayMark : public engine::Behaviour {
public:
    void HomeClicked();

    static void Reflect(engine::TypeBuilder<ReplayMark>& t);
};
