/*
 * Waits up to five seconds for a popup manager, then opens the popup and passes it the authored
 * score, thresholds and medal. Start merely launches Open, which does the waiting and the
 * freezing; the result goes in through SetScore once the window is there.
 */
#include "game/level/EndgamePreview.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "framework/popup/PopupManager.h"
#include "game/level/EndgamePopup.h"

void EndgamePreview::Reflect(engine::TypeBuilder<EndgamePreview>& t) {
    t.Field("popup", &EndgamePreview::popup)
        .Field("score", &EndgamePreview::score)
        .Field("scores", &EndgamePreview::scores)
        .Field("medal", &EndgamePreview::medal)
        .Field("freezeTime", &EndgamePreview::freezeTime);
}

void EndgamePreview::Start() { StartRoutine(Open()); }

engine::Routine EndgamePreview::Open() {
    // Started directly, the scene first goes through start-up, which brings the popup manager.
    const float deadline = engine::Time::unscaledTime() + 5.0f;
    co_await engine::WaitUntil([deadline] {
        return OrvandiLib::Popup::PopupManager::Instance || engine::Time::unscaledTime() > deadline;
    });
    OrvandiLib::Popup::PopupManager* manager = OrvandiLib::Popup::PopupManager::Instance.get();
    if (!manager) {
        engine::Log::Error("EndgamePreview: no popup manager is running; start the scene through start-up");
        co_return;
    }
    // Done after the manager has been found, so a preview that cannot open leaves time running.
    if (freezeTime) engine::Time::SetTimeScale(0.0f);
    // The callback holds copies, so it does not need this component to be alive when the popup
    // opens.
    const int s = score;
    const std::vector<float> thresholds = scores;
    const int m = medal;
    manager->OpenPopup(popup, 50, [s, thresholds, m](PopupWindow* window) {
        if (auto* endgame = dynamic_cast<EndgamePopup*>(window)) {
            endgame->SetScore(s, thresholds, m);
        } else {
            engine::Log::Error("EndgamePreview: the opened popup is not a level complete popup");
        }
    });
}
