/*
 * Fills a prize bar up to a target, stopping at milestones on the way, or shows a cooldown in its
 * place. SetBarContents sets the start, target and overflow and starts the Fill routine, which
 * moves barPosition; Update runs beside it, eases the visible bar towards barPosition and keeps
 * one marker per milestone. The fill begins only once the window is open, and the popup closes
 * after the next button has been released and the request to go on has come.
 */
#include "framework/prizes/PrizeBar.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ui/ProgressBar.h"

void PrizeBar::Reflect(engine::TypeBuilder<PrizeBar>& t) {
    t.Base<PopupWindow>()
        .Field("milestones", &PrizeBar::milestones)
        .Field("progressBar", &PrizeBar::progressBar)
        .Field("waitBar", &PrizeBar::waitBar)
        .Field("milestoneObjectPrefab", &PrizeBar::milestoneObjectPrefab)
        .Field("waitBarText", &PrizeBar::waitBarText)
        .Field("milestoneHeight", &PrizeBar::milestoneHeight)
        .Field("speed", &PrizeBar::speed)
        .Field("initialDelay", &PrizeBar::initialDelay)
        .Field("hoursCooldown", &PrizeBar::hoursCooldown)
        .Field("nextButton", &PrizeBar::nextButton)
        .Method("PressNext", &PrizeBar::PressNext);
}

void PrizeBar::SetBarContents(float currentBarPosition, float maxBar, float increase,
                              std::function<engine::Routine(int)> milestone, std::function<void(float)> overflowed) {
    if (engine::Button* next = nextButton.get()) next->SetInteractable(false);
    barPosition = currentBarPosition;
    targetBarPosition = currentBarPosition + increase;
    barSize = maxBar;
    onMilestone = std::move(milestone);
    onOverflow = std::move(overflowed);
    if (OrvandiLib::UI::ProgressBar* bar = progressBar.get()) {
        bar->maxValue = maxBar;
        bar->value = currentBarPosition;
    }
    // -1 means the bar was not filled. From 80 of 100, an increase of 30 gives a target of 110,
    // cut to 100 with an overflow of 10. An increase of 20 fills it exactly: the overflow is 0 and
    // is still reported.
    overflow = -1.0f;
    if (maxBar <= targetBarPosition) {
        targetBarPosition = maxBar;
        overflow = currentBarPosition + increase - maxBar;
    }
    if (engine::GameObject* wait = waitBar.get()) wait->SetActive(false);
    // Written as a negation so that a NaN speed is caught too.
    if (!(speed > 0.0f) && barPosition < targetBarPosition) {
        // The fill would never end and the next button would never come on.
        engine::Log::Warning("PrizeBar on " + gameObject()->path() + ": speed is not above 0; the bar jumps to " +
                             "its end instead of filling");
    }
    // Two fills at once would both advance barPosition, so the running one is stopped first.
    if (fill_.running()) StopRoutine(fill_);
    fill_ = StartRoutine(Fill());
}

// Runs on unscaled time, so a paused game does not stop the fill. Overflow is reported after the
// bar has reached its target, and only then does the next button come on.
engine::Routine PrizeBar::Fill() {
    while (!IsOpen()) co_await engine::EndOfFrame{};
    co_await engine::WaitForSecondsRealtime{initialDelay};
    while (barPosition < targetBarPosition) {
        // Without a positive speed the step is the whole distance left, and the milestones within
        // it still fire.
        float s = speed > 0.0f ? engine::Time::unscaledDeltaTime() * speed : targetBarPosition - barPosition;
        for (size_t i = 0; i < milestones.size(); ++i) {
            float m = milestones[i] * barSize;
            // The range leaves out its start and includes its end, so neighbouring steps do not
            // fire a milestone twice. With a size of 100, milestone 0.5 lies at 50: a step from 48
            // to 52 fires it, the next from 52 does not, nor does a fill that starts at 50. The
            // bar waits here until the milestone's routine is done.
            if (barPosition < m && m <= barPosition + s && onMilestone) co_await onMilestone(static_cast<int>(i));
        }
        barPosition += s;
        co_await engine::EndOfFrame{};
    }
    if (overflow >= 0.0f && onOverflow) onOverflow(overflow);
    if (engine::Button* next = nextButton.get()) next->SetInteractable(true);
    while (!nextRequested) co_await engine::NextFrame{};
    ClosePopup();
}

void PrizeBar::SetBarCooldown(Clock::time_point nextBar) {
    nextBarTime = nextBar;
    if (engine::GameObject* wait = waitBar.get()) wait->SetActive(true);
    if (OrvandiLib::UI::ProgressBar* bar = progressBar.get()) bar->gameObject()->SetActive(false);
    if (engine::Button* next = nextButton.get()) {
        next->SetInteractable(true);
        // One listener however often the cooldown is set: a press closes the popup once.
        if (closeListener_ == 0) closeListener_ = next->onClick.AddListener([this] { ClosePopup(); });
    }
}

// Subtracts the elapsed time from the cooldown and splits the rest. With 4 hours and 1:30:15
// elapsed, 8985 seconds are left, which reads "2H 29M 45S".
std::string PrizeBar::CooldownText(int cooldownHours, Clock::duration sinceNextBar) {
    using namespace std::chrono;
    auto left = duration_cast<milliseconds>(hours(cooldownHours) - sinceNextBar).count();
    int64_t seconds = left / 1000;  // toward zero, like the parts of a time span
    int64_t h = (seconds / 3600) % 24;
    int64_t m = (seconds / 60) % 60;
    int64_t s = seconds % 60;
    return "WAIT FOR NEXT BAR: " + std::to_string(h) + "H " + std::to_string(m) + "M " + std::to_string(s) + "S";
}

void PrizeBar::Update() {
    OrvandiLib::UI::ProgressBar* bar = progressBar.get();
    if (bar) {
        engine::Transform* under = bar->transform();
        // Markers follow the length of milestones in both directions, so the list may change while
        // the popup is shown.
        while (instancedMilestones.size() < milestones.size()) {
            engine::GameObject* marker = nullptr;
            if (milestoneObjectPrefab && milestoneObjectPrefab->root()) {
                marker = engine::Instantiate(milestoneObjectPrefab->root(), under);
            } else {
                // Update comes back here each frame; the flag keeps the warning to one line.
                if (!reportedNoMarker_) {
                    reportedNoMarker_ = true;
                    engine::Log::Warning("PrizeBar on " + gameObject()->path() +
                                         ": no milestoneObjectPrefab; the milestones have no markers");
                }
                break;
            }
            engine::RectTransform* rect = marker->GetComponent<engine::RectTransform>();
            if (!rect) rect = marker->AddComponent<engine::RectTransform>();
            instancedMilestones.emplace_back(rect);
        }
        while (instancedMilestones.size() > milestones.size()) {
            if (engine::RectTransform* last = instancedMilestones.back().get()) engine::Destroy(last->gameObject());
            instancedMilestones.pop_back();
        }
        for (size_t i = 0; i < instancedMilestones.size() && i < milestones.size(); ++i) {
            if (engine::RectTransform* rect = instancedMilestones[i].get()) {
                // Equal anchors pin the marker to one point on the bar's top edge, at the
                // milestone's fraction of the width: 0.5 is the middle. Being relative, it holds
                // when the bar is resized.
                rect->SetAnchorMin({milestones[i], 1.0f});
                rect->SetAnchorMax({milestones[i], 1.0f});
                rect->SetAnchoredPosition({0.0f, milestoneHeight});
            }
        }
        // Closes a fifth of the gap per frame at 60 frames a second: with 10 to go and a frame of
        // 1/60 s, the bar moves by 2. Scaling by the frame time keeps the pace similar at other
        // rates.
        bar->value += engine::Time::deltaTime() * ((barPosition - bar->value) / 5.0f) * 60.0f;
    }
    if (engine::Text* text = waitBarText.get()) text->SetText(CooldownText(hoursCooldown, now() - nextBarTime));
}
