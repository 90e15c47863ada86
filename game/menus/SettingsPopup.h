#pragma once
#include <memory>

#include "engine/object/Ref.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class Image;
class Slider;
class Sprite;
}  // namespace engine

// The audio settings popup (also the level's pause popup): mute toggles and volume sliders for effects and
// music, close, back to the main menu, and restart of the active scene.
class SettingsPopup : public PopupWindow {
public:
    static void Reflect(engine::TypeBuilder<SettingsPopup>& t);

    engine::Ref<engine::Image> sfxButton;
    engine::Ref<engine::Image> bgmButton;
    engine::Ref<engine::Slider> sfxSlider;
    engine::Ref<engine::Slider> bgmSlider;
    std::shared_ptr<engine::Sprite> sfxOn;
    std::shared_ptr<engine::Sprite> sfxOff;
    std::shared_ptr<engine::Sprite> bgmOn;
    std::shared_ptr<engine::Sprite> bgmOff;

    void Start() override;

    void ToggleSFX();
    void ToggleBGM();
    void SFXSliderChange(float value);
    void BGMSliderChange(float value);
    void CloseWithSound();
    void HomeClick();
    void RestartClick();
};
