/*
 * Stands between the game and the analytics client. The first instance to wake stays as Instance
 * across scene loads; SendEvent drops the event while sending is disabled, otherwise refreshes the
 * user properties if they are due and passes the event on.
 */
#include "framework/analytics/AnalyticsManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

namespace OrvandiLib::Analytics {

void AnalyticsManager::Reflect(engine::TypeBuilder<AnalyticsManager>& t) {
    t.Method("DisableEventSending", &AnalyticsManager::DisableEventSending)
        .Method("EnableEventSending", &AnalyticsManager::EnableEventSending);
}

void AnalyticsManager::Awake() {
    // A duplicate removes its whole game object and returns before it can replace Instance.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    analyticsDebugText = engine::Application::isDebugBuild();
}

void AnalyticsManager::SendEvent(const std::string& eventName, std::vector<EventParameter> parameters) {
    if (eventsDisabled) return;
    if (analyticsDebugText) engine::Log::Info("Event " + eventName);
    UpdateUserProperties();
    // The service's own default parameters go after the caller's; it has none so far.
    static const std::vector<EventParameter> kDefaultParameters;
    parameters.insert(parameters.end(), kDefaultParameters.begin(), kDefaultParameters.end());
    AnalyticsClient::Get().LogEvent(eventName, parameters);
}

void AnalyticsManager::UpdateUserProperties() {
    if (eventsDisabled) return;
    float now = engine::Time::time();
    // After a refresh at 7.0 s, 12.0 s is still too early and 12.1 s is due. The stored time
    // starts at 0, so the first 5 seconds bring no refresh.
    if (!(now - lastUserPropertiesUpdatedTime > 5.0f)) return;
    if (OnUpdateUserProperties) OnUpdateUserProperties();
    lastUserPropertiesUpdatedTime = now;
}

}  // namespace OrvandiLib::Analytics
