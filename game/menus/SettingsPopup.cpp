/*
 * Shows the stored audio and ghost preferences and writes each change straight back to
 * PlayerPrefs. Start copies the preferences into the icons and sliders; from then on the handlers,
 * registered by name, change one preference at a time, and the audio ones also tell the
 * SoundManager to update. The popup keeps no copy of a volume or a mute, so the preference store
 * is what its handlers share.
 */
#include "game/menus/SettingsPopup.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "framework/audio/AudioPreferences.h"
#include "framework/audio/SoundManager.h"
#include "framework/transition/Transition.h"

namespace {

using OrvandiLib::Audio::AudioPreferences;
using OrvandiLib::Audio::SoundManager;

// Keeps icon and slider in step: a muted channel shows the off sprite and its slider cannot be
// moved. A null toggle or slider is skipped, so a popup may leave out either control.
void ShowMute(engine::Image* toggle, engine::Slider* slider, bool muted, const std::shared_ptr<engine::Sprite>& on,
              const std::shared_ptr<engine::Sprite>& off) {
    if (toggle) toggle->SetSprite(muted ? off : on);
    if (slider) slider->SetInteractable(!muted);
}

void ShowVolume(engine::Slider* slider, float volume) {
    if (!slider) return;
    // The maximum comes before the value, so that a stored volume such as 0.8 is applied to a
    // range ending at 1 and not to the authored one.
    slider->SetMaxValue(1.0f);
    slider->SetValue(volume);
}

// The key holds a mute when non-zero here, as the toggle flips it.
void FlipMute(const char* key, engine::Image* toggle, engine::Slider* slider, const std::shared_ptr<engine::Sprite>& on,
              const std::shared_ptr<engine::Sprite>& off) {
    // A key that was never stored reads as 0, which counts as not muted, so the first flip stores
    // 1.
    bool mutedNow = engine::PlayerPrefs::GetInt(key, 0) != 0;
    engine::PlayerPrefs::SetInt(key, mutedNow ? 0 : 1);
    // mutedNow is the state before the flip, so its negation is shown: from a stored 0, 1 is
    // written and the controls appear muted.
    ShowMute(toggle, slider, !mutedNow, on, off);
    // UpdateVolume is given no value, so the preference has to be stored before this call.
    if (SoundManager* sound = SoundManager::Instance.get()) sound->UpdateVolume();
}

}  // namespace

void SettingsPopup::Reflect(engine::TypeBuilder<SettingsPopup>& t) {
    t.Base<PopupWindow>()
        .Field("sfxButton", &SettingsPopup::sfxButton)
        .Field("bgmButton", &SettingsPopup::bgmButton)
        .Field("sfxSlider", &SettingsPopup::sfxSlider)
        .Field("bgmSlider", &SettingsPopup::bgmSlider)
        .Field("sfxOn", &SettingsPopup::sfxOn)
        .Field("sfxOff", &SettingsPopup::sfxOff)
        .Field("bgmOn", &SettingsPopup::bgmOn)
        .Field("bgmOff", &SettingsPopup::bgmOff)
        .Field("ghostButton", &SettingsPopup::ghostButton)
        .Field("ghostOn", &SettingsPopup::ghostOn)
        .Field("ghostOff", &SettingsPopup::ghostOff)
        .Method("ToggleSFX", &SettingsPopup::ToggleSFX)
        .Method("ToggleBGM", &SettingsPopup::ToggleBGM)
        .Method("ToggleGhosts", &SettingsPopup::ToggleGhosts)
        .Method("SFXSliderChange", &SettingsPopup::SFXSliderChange)
        .Method("BGMSliderChange", &SettingsPopup::BGMSliderChange)
        .Method("CloseWithSound", &SettingsPopup::CloseWithSound)
        .Method("HomeClick", &SettingsPopup::HomeClick)
        .Method("RestartClick", &SettingsPopup::RestartClick);
}

void SettingsPopup::Start() {
    ShowMute(sfxButton.get(), sfxSlider.get(), AudioPreferences::SFXMuted(), sfxOn, sfxOff);
    ShowMute(bgmButton.get(), bgmSlider.get(), AudioPreferences::BGMMuted(), bgmOn, bgmOff);
    if (ghostButton) ghostButton->SetSprite(GhostsShown() ? ghostOn : ghostOff);
    // A value other than the authored one raises the sliders' change events, which store it again.
    ShowVolume(sfxSlider.get(), AudioPreferences::SFXVolume());
    ShowVolume(bgmSlider.get(), AudioPreferences::BGMVolume());
}

void SettingsPopup::ToggleSFX() {
    // Requested before the change: heard when muting, silent when unmuting.
    SoundManager::PlaySFX("button_press");
    FlipMute(AudioPreferences::kSFXMute, sfxButton.get(), sfxSlider.get(), sfxOn, sfxOff);
}

void SettingsPopup::ToggleBGM() {
    SoundManager::PlaySFX("button_press");
    FlipMute(AudioPreferences::kBGMMute, bgmButton.get(), bgmSlider.get(), bgmOn, bgmOff);
}

// Defaults to 1, so ghosts are shown until the player turns them off. It is static, so the
// preference can be read without a popup.
bool SettingsPopup::GhostsShown() { return engine::PlayerPrefs::GetInt(kGhostsKey, 1) != 0; }

void SettingsPopup::ToggleGhosts() {
    SoundManager::PlaySFX("button_press");
    // A level's ghost reads the preference every frame, so it shows or hides at once, even under the pause.
    const bool shown = !GhostsShown();
    engine::PlayerPrefs::SetInt(kGhostsKey, shown ? 1 : 0);
    // shown is already the new state, unlike mutedNow in FlipMute, which holds the old one.
    if (ghostButton) ghostButton->SetSprite(shown ? ghostOn : ghostOff);
}

void SettingsPopup::SFXSliderChange(float value) {
    // Stored before the manager is told, in the same order as in FlipMute.
    engine::PlayerPrefs::SetFloat(AudioPreferences::kSFXVolume, value);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->UpdateVolume();
}

void SettingsPopup::BGMSliderChange(float value) {
    engine::PlayerPrefs::SetFloat(AudioPreferences::kBGMVolume, value);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->UpdateVolume();
}

void SettingsPopup::CloseWithSound() {
    SoundManager::PlaySFX("button press");
    ClosePopup();
}

void SettingsPopup::HomeClick() {
    // The popup is closed before the transition is started; RestartClick keeps the same order.
    ClosePopup();
    OrvandiLib::Transition::Transition::Goto("MainMenu", nullptr);
}

void SettingsPopup::RestartClick() {
    ClosePopup();
    // The name is read at the moment of the press, so the same popup restarts whichever scene it
    // was opened in.
    OrvandiLib::Transition::Transition::Goto(engine::SceneManager::activeSceneName(), nullptr);
}
