#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace OrvandiLib::Audio {

// The one service that plays short sound effects by name. The names and clips come from the game's settings
// asset, handed over once at start-up; every effect is a one-shot on the service's single audio source, whose
// volume follows the player's effect preferences.
class SoundManager final : public engine::Behaviour {
public:
    // One named sound of the registry.
    struct ClipData {
        bool enabled = true;
        std::shared_ptr<engine::AudioClip> audioClip;
        float volume = 1.0f;
        static void Reflect(engine::TypeBuilder<ClipData>& t);
    };
    using Library = std::unordered_map<std::string, ClipData>;

    static inline engine::Ref<SoundManager> Instance;

    static void Reflect(engine::TypeBuilder<SoundManager>& t);

    void Awake() override;
    void Start() override;

    // Held, not copied: the registry is the settings asset's own table.
    void SetSFXLibrary(std::shared_ptr<const Library> lib);
    const std::shared_ptr<const Library>& library() const { return sfxLib; }

    static void PlaySFX(const std::string& key) { PlaySFX(key, 1.0f); }
    static void PlaySFX(const std::string& key, float volume);
    static void Play3DSFX(const std::string& key, const engine::Transform* transform) {
        Play3DSFX(key, transform, 1.0f);
    }
    // Quieter with distance from the main camera: full volume up to 1 unit away, then 1 / distance.
    static void Play3DSFX(const std::string& key, const engine::Transform* transform, float volume);

    void UpdateVolume();

private:
    void Play(const std::string& key, float volume);

    std::shared_ptr<const Library> sfxLib;
    engine::Ref<engine::AudioSource> audioSource;
};

}  // namespace OrvandiLib::Audio
