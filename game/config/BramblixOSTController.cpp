#include "game/config/BramblixOSTController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "framework/audio/OSTManager.h"
#include "game/config/BramblixSettings.h"

namespace {

const std::vector<std::shared_ptr<engine::AudioClip>>* MenuSongs() {
    auto settings = BramblixSettings::GetDefaultSettings();
    return settings ? &settings->mainMenuSongs : nullptr;
}

const std::vector<std::shared_ptr<engine::AudioClip>>* GameplaySongs() {
    auto settings = BramblixSettings::GetDefaultSettings();
    return settings ? &settings->gameplaySongs : nullptr;
}

std::shared_ptr<engine::AudioClip> Draw(const std::vector<std::shared_ptr<engine::AudioClip>>* songs) {
    if (!songs || songs->empty()) return nullptr;
    return (*songs)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(songs->size())))];
}

}  // namespace

void BramblixOSTController::Reflect(engine::TypeBuilder<BramblixOSTController>& t) {
    t.Field("loopAmount", &BramblixOSTController::loopAmount)
        .Method("StartMainMenuMusic", &BramblixOSTController::StartMainMenuMusic)
        .Method("StartGameMusic", static_cast<void (BramblixOSTController::*)()>(&BramblixOSTController::StartGameMusic));
}

void BramblixOSTController::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void BramblixOSTController::Start() {
    // Both lists are required; say so once here rather than on every song change.
    auto menu = MenuSongs();
    auto gameplay = GameplaySongs();
    if (!menu || menu->empty()) engine::Log::Error("BramblixSettings: mainMenuSongs has no songs; the menus stay silent");
    if (!gameplay || gameplay->empty()) engine::Log::Error("BramblixSettings: gameplaySongs has no songs; levels stay silent");
    StartMainMenuMusic();
}

void BramblixOSTController::StartMainMenuMusic() {
    if (onMainMenu) return;
    onMainMenu = true;
    PlayNextMenuSong();
}

void BramblixOSTController::PlayNextMenuSong() {
    std::shared_ptr<engine::AudioClip> song = Draw(MenuSongs());
    if (!song) return;
    if (OrvandiLib::Audio::OSTManager::Instance) OrvandiLib::Audio::OSTManager::Instance->PlayClip(song);
    // A song of no length (a clip that failed to load) would redraw every frame; it stays on instead.
    if (song->length() <= 0.0f) return;
    StartRoutine(WaitForAllLoops(song, loopAmount, [this] { PlayNextMenuSong(); }));
}

void BramblixOSTController::StartGameMusic(const std::shared_ptr<engine::AudioClip>& worldSong) {
    // Restarts and the next level of the same world keep the song; crossing into a world with another song
    // (or from one with a song into one without) changes it.
    if (!onMainMenu && worldSong == worldSong_) return;
    StopAllRoutines();
    std::shared_ptr<engine::AudioClip> song = worldSong ? worldSong : Draw(GameplaySongs());
    if (song && OrvandiLib::Audio::OSTManager::Instance) OrvandiLib::Audio::OSTManager::Instance->PlayClip(song);
    worldSong_ = worldSong;
    onMainMenu = false;
}

engine::Routine BramblixOSTController::WaitForAllLoops(std::shared_ptr<engine::AudioClip> clip, int amount,
                                                       std::function<void()> after) {
    co_await engine::WaitForSecondsRealtime{static_cast<float>(amount) * (clip ? clip->length() : 0.0f)};
    if (after) after();
}
