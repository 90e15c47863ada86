#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "framework/analytics/AnalyticsClient.h"

namespace OrvandiLib::Analytics {

// The single service through which the game reports usage events. Sending can be switched off for the run;
// debug builds echo each event to the log; user properties are refreshed at most once every 5 seconds of
// game time, just before an event goes out.
class AnalyticsManager final : public engine::Behaviour {
public:
    static inline engine::Ref<AnalyticsManager> Instance;

    static void Reflect(engine::TypeBuilder<AnalyticsManager>& t);

    // Listeners that set user properties on the client before an event, when the refresh is due.
    std::function<void()> OnUpdateUserProperties;

    void Awake() override;

    void SendEvent(const std::string& eventName, std::vector<EventParameter> parameters = {});
    void UpdateUserProperties();
    void DisableEventSending() { eventsDisabled = true; }
    void EnableEventSending() { eventsDisabled = false; }

private:
    bool analyticsDebugText = false;
    float lastUserPropertiesUpdatedTime = 0.0f;
    bool eventsDisabled = false;
};

}  // namespace OrvandiLib::Analytics
