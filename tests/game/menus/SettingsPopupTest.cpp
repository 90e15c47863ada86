/*
 * Drives the settings popup against stored preferences, the live sound service and the scene
 * transition. The stored values are the shared state: the popup shows them when it opens, its
 * toggles and sliders write them back, and the sound service follows at once. Tests therefore
 * clear or fill the preferences first, then spawn the popup and let one frame pass before looking
 * at it. The last test follows the two buttons that leave the scene, from closing the popup to the
 * new scene being active.
 */
#include "game/menus/SettingsPopup.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "framework/audio/SoundManager.h"
#include "framework/transition/TransitionManager.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

using engine::PlayerPrefs;
using menus_test::MenuTest;

// The game's settings popup template in the level select, with the sound service and transitions live.
class SettingsPopupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // This has to be set before the scene loads, because a TestSceneOnEditor that wakes while
        // Loaded is false sends the game through the Load scene first.
        InitialLoader::Loaded = true;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("LevelSelect"));
        // Start-up is skipped here, so the services and the default transition it would wire are
        // made by hand.
        sound_ = engine::GameObject::Create("SoundManager")->AddComponent<OrvandiLib::Audio::SoundManager>();
        engine::GameObject::Create("TransitionManager")->AddComponent<OrvandiLib::Transition::TransitionManager>();
        OrvandiLib::Transition::Transition::defaultTransitionPrefab = OrvandiLib::Transition::Transition::FromTemplate(
            engine::AssetDatabase::Load<engine::Prefab>("prefabs/transitions/DefaultTransition.prefab.json"));
    }
    // The frame after spawning gives the popup its turn to set itself up from the preferences
    // before a test looks at it.
    SettingsPopup* Open() {
        SettingsPopup* popup = Spawn<SettingsPopup>("prefabs/popups/SettingsPopup.prefab.json");
        Frame();
        return popup;
    }
    // Reads the audio source on the sound manager's own object, which is the volume in effect and
    // not the stored preference.
    float EffectsVolume() const { return sound_->GetComponent<engine::AudioSource>()->volume(); }
    // Comparing shared pointers asks for the very same sprite object, so a different sprite that
    // looks alike would not pass.
    static bool Shows(engine::Image* toggle, const std::shared_ptr<engine::Sprite>& sprite) {
        return toggle->sprite() == sprite;
    }

    OrvandiLib::Audio::SoundManager* sound_ = nullptr;
};

TEST_F(SettingsPopupTest, ItShowsTheStoredPreferences) {
    struct Case {
        const char* what;
        int sfxMute, bgmMute;  // -1: not stored
        // Here too a negative value means not stored, and the matching slider is then expected to
        // show 1.
        float sfxVolume, bgmVolume;
        bool sfxMuted, bgmMuted;
        float sfxShown, bgmShown;
    };
    // A mute leaves the stored volume visible: the second row is muted and still shows 0.3, with
    // its slider locked. The last row stores 2 and 5 to show that a mute flag is compared with 1
    // and not merely tested for being non-zero.
    const Case cases[] = {
        {"nothing stored", -1, -1, -1, -1, false, false, 1, 1},
        {"effects muted", 1, 0, 0.3f, -1, true, false, 0.3f, 1},
        {"music muted", -1, 1, -1, 0.6f, false, true, 1, 0.6f},
        {"only 1 mutes", 2, 5, 0.2f, 0.9f, false, false, 0.2f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Preferences outlive a popup, so they are cleared for each case, and the new ones are
        // written before the popup opens and reads them.
        PlayerPrefs::DeleteAll();
        if (c.sfxMute >= 0) PlayerPrefs::SetInt("SFXMute", c.sfxMute);
        if (c.bgmMute >= 0) PlayerPrefs::SetInt("BGMMute", c.bgmMute);
        if (c.sfxVolume >= 0) PlayerPrefs::SetFloat("SFXVolume", c.sfxVolume);
        if (c.bgmVolume >= 0) PlayerPrefs::SetFloat("BGMVolume", c.bgmVolume);
        SettingsPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(Shows(popup->sfxButton.get(), c.sfxMuted ? popup->sfxOff : popup->sfxOn));
        EXPECT_TRUE(Shows(popup->bgmButton.get(), c.bgmMuted ? popup->bgmOff : popup->bgmOn));
        EXPECT_EQ(popup->sfxSlider->interactable(), !c.sfxMuted);
        EXPECT_EQ(popup->bgmSlider->interactable(), !c.bgmMuted);
        EXPECT_FLOAT_EQ(popup->sfxSlider->value(), c.sfxShown);
        EXPECT_FLOAT_EQ(popup->bgmSlider->value(), c.bgmShown);
        EXPECT_FLOAT_EQ(popup->sfxSlider->maxValue(), 1.0f);
        EXPECT_FLOAT_EQ(popup->bgmSlider->maxValue(), 1.0f);
        // Without a stored effects volume, a key found now could only have been written by the
        // popup while it opened.
        if (c.sfxVolume < 0) {
            EXPECT_FALSE(PlayerPrefs::HasKey("SFXVolume")) << "the authored full value raises no change";
        }
        // The popup is removed before the next case opens its own, so that two of them do not
        // answer to the same preferences.
        engine::Destroy(popup->gameObject());
        Frame();
    }
}

TEST_F(SettingsPopupTest, TogglesFlipTheirMuteAndUnmutingKeepsTheVolume) {
    // Pointers to members let the effects and the music controls go through exactly the same
    // steps.
    struct Case {
        const char* key;
        void (SettingsPopup::*toggle)();
        void (SettingsPopup::*slide)(float);
        engine::Ref<engine::Image> SettingsPopup::*image;
        engine::Ref<engine::Slider> SettingsPopup::*slider;
        const char* volumeKey;
    };
    const Case cases[] = {
        {"SFXMute", &SettingsPopup::ToggleSFX, &SettingsPopup::SFXSliderChange, &SettingsPopup::sfxButton,
         &SettingsPopup::sfxSlider, "SFXVolume"},
        {"BGMMute", &SettingsPopup::ToggleBGM, &SettingsPopup::BGMSliderChange, &SettingsPopup::bgmButton,
         &SettingsPopup::bgmSlider, "BGMVolume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PlayerPrefs::DeleteAll();
        SettingsPopup* popup = Open();
        engine::Image* toggle = (popup->*c.image).get();
        engine::Slider* slider = (popup->*c.slider).get();
        // With nothing stored the popup opens unmuted, so this is the picture that must give way
        // on muting and return afterwards.
        std::shared_ptr<engine::Sprite> on = toggle->sprite();

        slider->SetValue(0.4f);  // as dragging does: the bound handler stores it
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(c.volumeKey, -1), 0.4f);

        // The capture begins after the slider has moved, so a click sound found in it belongs to
        // the toggle.
        engine::LogCapture log;
        (popup->*c.toggle)();
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 1);
        EXPECT_NE(toggle->sprite(), on);
        EXPECT_FALSE(slider->interactable());
        EXPECT_TRUE(log.Contains("button_press")) << "the toggle's click sound";

        (popup->*c.toggle)();
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 0);
        EXPECT_EQ(toggle->sprite(), on);
        EXPECT_TRUE(slider->interactable());
        // The 0.4 set before muting has to survive both toggles, in the slider as well as in the
        // preferences; a mute that wrote 0 as the volume would lose it.
        EXPECT_FLOAT_EQ(slider->value(), 0.4f);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(c.volumeKey, -1), 0.4f);

        (popup->*c.slide)(0.25f);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(c.volumeKey, -1), 0.25f);
        engine::Destroy(popup->gameObject());
        Frame();
    }
}

// Muting silences the source without forgetting the volume: 0.5 goes to 0 and back to 0.5, with no
// frame run in between.
TEST_F(SettingsPopupTest, TheEffectsServiceFollowsMuteAndVolumeAtOnce) {
    PlayerPrefs::DeleteAll();
    SettingsPopup* popup = Open();
    popup->SFXSliderChange(0.5f);
    EXPECT_FLOAT_EQ(EffectsVolume(), 0.5f);
    popup->ToggleSFX();
    EXPECT_FLOAT_EQ(EffectsVolume(), 0.0f);
    popup->ToggleSFX();
    EXPECT_FLOAT_EQ(EffectsVolume(), 0.5f);
}

TEST_F(SettingsPopupTest, HomeAndRestartCloseFirstThenChangeScene) {
    struct Case {
        void (SettingsPopup::*click)();
        const char* scene;
    };
    const Case cases[] = {{&SettingsPopup::HomeClick, "MainMenu"}, {&SettingsPopup::RestartClick, "LevelSelect"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The first case ends in the main menu, so the level select is loaded again to give both
        // cases the same start.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("LevelSelect"));
        SettingsPopup* popup = Open();
        popup->OpenPopup();
        // Starts as true so that the check below also fails if the close event is not raised at
        // all.
        bool coveredWhenClosed = true;
        popup->OnClose.Add([&](PopupWindow*, const PopupWindow::EventArgs&) {
            coveredWhenClosed = static_cast<bool>(OrvandiLib::Transition::Transition::ST);
        });
        // Restarting loads a scene of the same name, so the active name alone could not prove a
        // change. This reference to an object of the old scene becomes empty once that scene is
        // gone.
        engine::Ref<engine::GameObject> back(engine::GameObject::Find("Canvas/Back"));
        (popup->*c.click)();
        EXPECT_FALSE(coveredWhenClosed) << "the popup closes before the scene change begins";
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(OrvandiLib::Transition::TransitionManager::Instance->preparedScene(), c.scene);
        // Stops as soon as the old scene has gone, with 60 frames as the upper bound so that a
        // change that does not come fails instead of hanging.
        for (int i = 0; i < 60 && back; ++i) Frame();
        EXPECT_FALSE(back) << "the scene was replaced";
        EXPECT_EQ(Active(), c.scene);
        // Gives the transition time to finish, so that the next case does not begin in the middle
        // of it.
        Frames(40);
    }
}

}  // namespace
