#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// On a stunt title's copy: its pop-up animation calls Remove when it has played, since the level never
// removes the titles it shows.
class StuntTitle : public engine::Behaviour {
public:
    void Remove();

    static void Reflect(engine::TypeBuilder<StuntTitle>& t);
};
