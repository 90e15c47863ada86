#pragma once
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"

// Decides what music plays: a random menu song in the menus, drawn anew after it has played loopAmount
// times (on real time, so a pause does not hold it), and a gameplay song once a level starts, kept for as
// long as the player stays in levels of one world: the world's own song, or one drawn from the settings
// asset's list for a world without one.
class BramblixOSTController final : public engine::Behaviour {
public:
    static inline engine::Ref<BramblixOSTController> Instance;

    static void Reflect(engine::TypeBuilder<BramblixOSTController>& t);

    int loopAmount = 3;

    void Awake() override;
    void Start() override;

    void StartMainMenuMusic();
    void StartGameMusic() { StartGameMusic(nullptr); }
    // worldSong: the song of the level's world (null: draw one). A level of another world changes the song.
    void StartGameMusic(const std::shared_ptr<engine::AudioClip>& worldSong);
    // Waits amount lengths of clip in real time, then calls after (if any).
    engine::Routine WaitForAllLoops(std::shared_ptr<engine::AudioClip> clip, int amount, std::function<void()> after);

private:
    void PlayNextMenuSong();

    bool onMainMenu = false;
    std::shared_ptr<engine::AudioClip> worldSong_;  // the world song playing in levels, if any
};
