#pragma once
#include <memory>

#include "engine/object/Ref.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class Image;
class Slider;
class Sprite;
}  // namespace engine

// The settings popup (also the level's pause popup): mute toggles and volume sliders for effects and music,
// the ghost car of a level's best run on or off, close, back to the main menu, and restart of the active scene.
class SettingsPopup : public PopupWindow {
public:
    static void Reflect(engine::TypeBuilder<SettingsPopup>& t);

    // The preference that shows a level's best run as a ghost car (1, the default) or not (0).
    static constexpr const char* kGhostsKey = "ghosts";
    static bool GhostsShown();

    engine::Ref<engine::Image> sfxButton;
    engine::Ref<engine::Image> bgmButton;
    engine::Ref<engine::Slider> sfxSlider;
    engine::Ref<engine::Slider> bgmSlider;
    std::shared_ptr<engine::Sprite> sfxOn;
    std::shared_ptr<engine::Sprite> sfxOff;
    std::shared_ptr<engine::Sprite> bgmOn;
    std::shared_ptr<engine::Sprite> bgmOff;
    engine::Ref<engine::Image> ghostButton;
    std::shared_ptr<engine::Sprite> ghostOn;
    std::shared_ptr<engine::Sprite> ghostOff;

    void Start() override;

    void ToggleSFX();
    void ToggleBGM();
    void ToggleGhosts();
    void SFXSliderChange(float value);
    void BGMSliderChange(float value);
    void CloseWithSound();
    void HomeClick();
    void RestartClick();
};
