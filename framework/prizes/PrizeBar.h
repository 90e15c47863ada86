#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
namespace OrvandiLib::UI {
class ProgressBar;
}

// A popup with a bar that fills toward milestones (a marker for each, at its fraction of the bar) and, when
// the next bar is not due yet, a cooldown text instead. Fills run on real time, so they go on behind a pause.
class PrizeBar : public PopupWindow {
public:
    using Clock = std::chrono::system_clock;

    static void Reflect(engine::TypeBuilder<PrizeBar>& t);

    std::vector<float> milestones;
    engine::Ref<OrvandiLib::UI::ProgressBar> progressBar;
    engine::Ref<engine::GameObject> waitBar;
    std::shared_ptr<engine::Prefab> milestoneObjectPrefab;
    engine::Ref<engine::Text> waitBarText;
    float milestoneHeight = 0.0f;
    float speed = 1.0f;
    float initialDelay = 0.0f;
    int hoursCooldown = 0;
    engine::Ref<engine::Button> nextButton;

    // Fills from currentBarPosition by increase on a bar of maxBar units; onMilestone runs to its end for each
    // milestone passed, onOverflow hears what went beyond a full bar.
    void SetBarContents(float currentBarPosition, float maxBar, float increase,
                        std::function<engine::Routine(int)> onMilestone, std::function<void(float)> onOverflow);
    // Shows the time left until hoursCooldown hours after nextBar instead of the bar.
    void SetBarCooldown(Clock::time_point nextBar);
    void PressNext() { nextRequested = true; }

    // "WAIT FOR NEXT BAR: 5H 59M 59S": hours within the day, minutes and seconds of what is left, each
    // truncated toward zero (negative once the cooldown is over).
    static std::string CooldownText(int hoursCooldown, Clock::duration sinceNextBar);

    // The clock the cooldown is counted on; tests set their own.
    static inline std::function<Clock::time_point()> now = [] { return Clock::now(); };

    float barPositionNow() const { return barPosition; }
    float overflowNow() const { return overflow; }
    const std::vector<engine::Ref<engine::RectTransform>>& markers() const { return instancedMilestones; }

    void Update() override;

private:
    engine::Routine Fill();

    std::vector<engine::Ref<engine::RectTransform>> instancedMilestones;
    float barPosition = 0.0f;
    float targetBarPosition = 0.0f;
    float overflow = -1.0f;
    float barSize = 0.0f;
    bool nextRequested = false;
    Clock::time_point nextBarTime{};
    std::function<engine::Routine(int)> onMilestone;
    std::function<void(float)> onOverflow;
    int closeListener_ = 0;
    bool reportedNoMarker_ = false;
    engine::RoutineHandle fill_;
};
