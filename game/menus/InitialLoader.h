#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// Start-up, in the "Load" scene: before its first frame it schedules the first real scene, then wires the
// services of the scene to the game's settings (default transition, sound registry) and loads the save
// record, all before that scene starts.
class InitialLoader final : public engine::Behaviour {
public:
    // Start-up has run in this process; never reset.
    static inline bool Loaded = false;
    // The scene start-up goes to next; emptied once used.
    static inline std::string OverrideScene = "MainMenu";

    static void Reflect(engine::TypeBuilder<InitialLoader>& t);

    void Start() override;
};
