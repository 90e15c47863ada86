/*
 * Registers the framework's types with the engine's reflection, so it is the place where a new
 * framework type has to be added. The engine's own audio, render and UI types go first and its
 * tilemap types follow just before the terrain that uses them, then the remaining types, and at
 * the end the analytics client is brought up.
 */
#include "framework/FrameworkTypes.h"

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/audio/AudioTypes.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/tilemap/TilemapTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/analytics/AnalyticsManager.h"
#include "framework/audio/OSTManager.h"
#include "framework/audio/OSTMusicChanger.h"
#include "framework/audio/SFXVolumeController.h"
#include "framework/audio/SoundManager.h"
#include "framework/levels/WorldCollection.h"
#include "framework/levels/WorldSO.h"
#include "framework/logs/Pop.h"
#include "framework/logs/PopLog.h"
#include "framework/parallax/ParallaxBackground.h"
#include "framework/parallax/ParallaxElement.h"
#include "framework/particle/ParticleActions.h"
#include "framework/particle/ParticleAttractor.h"
#include "framework/particle/ParticleSystemAutoDestroy.h"
#include "framework/saving/SaveGameManager.h"
#include "framework/settings/CustomSettingsObject.h"
#include "framework/settings/CustomSettingsTemplate.h"
#include "framework/ui/ButtonHitZone.h"
#include "framework/ui/DragAreaDetector.h"
#include "framework/ui/HorizontalCaroussel.h"
#include "framework/ui/SwipeDetection.h"
#include "framework/ui/TiledBackground.h"
#include "framework/utils/AnimationEventForwarder.h"
#include "framework/utils/BillboardText.h"
#include "framework/utils/DestroyAfter.h"
#include "framework/utils/DisableInProduction.h"
#include "framework/utils/FramerateLabel.h"
#include "framework/utils/OmniTerrain.h"
#include "framework/utils/RandomAnimationStartTime.h"

namespace OrvandiLib {

void RegisterFrameworkTypes() {
    // The audio services sit on audio sources and name clips by path; worlds name their pictures; the
    // on-screen log and the frame-rate label are texts on canvases.
    engine::RegisterAudioTypes();
    engine::RegisterRenderTypes();
    // Does more than register types: it also adds the UI pass to the runtime, the font loaders to
    // the asset database and the UI handler to scripted input.
    engine::RegisterUiTypes();

    engine::RegisterType<Settings::CustomSettingsObject>();
    engine::RegisterType<Settings::CustomSettingsTemplate>();
    engine::RegisterType<Levels::WorldSO>();
    engine::RegisterType<Levels::WorldCollection>();
    engine::RegisterType<Audio::SoundManager>();
    // A type nested in the manager still gets a call of its own, as do EmptyGraphic and
    // ParallaxLayer further down.
    engine::RegisterType<Audio::SoundManager::ClipData>();
    engine::RegisterType<Audio::SFXVolumeController>();
    engine::RegisterType<Audio::OSTManager>();
    engine::RegisterType<Audio::OSTMusicChanger>();
    engine::RegisterType<Analytics::AnalyticsManager>();
    engine::RegisterType<Logs::PopLog>();
    engine::RegisterType<Logs::Pop>();
    engine::RegisterType<UI::DragAreaDetector>();
    engine::RegisterType<UI::HorizontalCaroussel>();
    engine::RegisterType<UI::ButtonHitZone>();
    engine::RegisterType<UI::ButtonHitZone::EmptyGraphic>();
    // Named without an inner namespace, unlike the types around it, although its header sits with
    // the UI ones.
    engine::RegisterType<SwipeDetection>();
    engine::RegisterType<Saving::SaveGameManager>();
    engine::RegisterType<Utils::DisableInProduction>();
    engine::RegisterType<Utils::FramerateLabel>();
    engine::RegisterType<Utils::AnimationEventForwarder>();
    // Auto-tiles are tile assets on the engine's tilemap.
    engine::RegisterTilemapTypes();
    // Stays below the tilemap registration, so the engine's tile types are already known when this
    // one is added.
    engine::RegisterType<Utils::OmniTerrain>();
    // Backgrounds and effects.
    engine::RegisterType<Parallax::ParallaxBackground::ParallaxLayer>();
    engine::RegisterType<Parallax::ParallaxBackground>();
    engine::RegisterType<Parallax::ParallaxElement>();
    engine::RegisterType<UI::TiledBackground>();
    engine::RegisterType<Particle::ParticleActions>();
    engine::RegisterType<Particle::ParticleAttractor>();
    engine::RegisterType<Particle::ParticleSystemAutoDestroy>();
    engine::RegisterType<Utils::BillboardText>();
    engine::RegisterType<Utils::RandomAnimationStartTime>();
    // A state machine behaviour goes through its own registration function instead of
    // RegisterType. Another behaviour of this kind needs the same call.
    engine::RegisterStateMachineBehaviour<Utils::DestroyAfter>();

    // Plugged into the frame here, at start-up, rather than on the first event in the middle of a frame.
    Analytics::AnalyticsClient::Get();
}

}  // namespace OrvandiLib
