#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// The level complete popup's "watch" button: plays the run just driven again, from its start. Hidden when
// there is no completed run to show (a replay's own popup shows the same run again).
class WatchRunButton : public engine::Behaviour {
public:
    void Start() override;
    void Clicked();

    static void Reflect(engine::TypeBuilder<WatchRunButton>& t);
};
