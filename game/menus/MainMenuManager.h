#pragma once
#include "engine/assets/Addressables.h"
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"

// The main menu: menu music, the play button (to the level select through a transition) and the settings
// button (the audio settings popup), and the three minigames, loaded at once without a transition as the
// level's own minigame buttons load them.
class MainMenuManager final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<MainMenuManager>& t);

    engine::AssetReference settingsPopup;

    void Start() override;

    void PlayClicked();
    void SettingsClicked();
    void LoadDestruction();
    void LoadFootball();
    void LoadDistance();
};
