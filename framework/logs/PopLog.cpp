/*
 * Turns messages into on-screen lines and keeps them stacked. Direct calls build a line at once
 * and also write to the engine log, while messages from the engine log wait in a locked queue
 * until the next Update. Update then assigns each line its place and removes those whose alpha has
 * run out.
 */
#include "framework/logs/PopLog.h"

#include "engine/core/Application.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"

namespace OrvandiLib::Logs {
namespace {

// Set while the log itself writes to the engine log (or builds a line), so that its own sink does not
// hand the same text back as a second line.
thread_local bool echoing = false;

// Raises the flag for one scope, early returns included. Scopes must not nest, because the inner
// one's end clears the flag for the outer one too.
struct Echo {
    Echo() { echoing = true; }
    ~Echo() { echoing = false; }
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;
};

engine::Color ColorOf(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Warning: return engine::Color::yellow();
        case engine::LogLevel::Error: return engine::Color::red();
        case engine::LogLevel::Info: break;
    }
    return engine::Color::white();
}

}  // namespace

void PopLog::Reflect(engine::TypeBuilder<PopLog>& t) {
    t.Field("popPrefab", &PopLog::popPrefab).Field("popHeight", &PopLog::popHeight);
}

void PopLog::Awake() {
    // A second log removes its whole object and leaves before adding a sink, so its sinkToken
    // stays 0 and OnDestroy has nothing to remove.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    pops.clear();
    if (engine::Application::isDebugBuild()) {
        // The sink captures this, so it must be removed before the log goes away. It runs on the
        // logging thread, which is why it only queues.
        sinkToken = engine::Log::AddSink([this](engine::LogLevel level, std::string_view message) {
            if (echoing) return;
            std::lock_guard<std::mutex> lock(queueMutex);
            queued.emplace_back(std::string(message), ColorOf(level));
        });
    }
}

void PopLog::OnDestroy() {
    if (sinkToken) engine::Log::RemoveSink(sinkToken);
    sinkToken = 0;
}

void PopLog::_Log(const std::string& data, engine::Color color) {
    if (!engine::Application::isDebugBuild()) return;
    // Covers both calls below: without it the Info call would queue the same text again.
    Echo echo;
    AddLine(data, color);
    engine::Log::Info(data);
}

void PopLog::AddLine(const std::string& data, engine::Color color) {
    if (!popPrefab || !popPrefab->root()) return;
    engine::GameObject* copy = engine::Instantiate(popPrefab->root(), transform());
    if (!copy) return;
    Pop* pop = copy->GetComponent<Pop>();
    if (!pop) pop = copy->AddComponent<Pop>();
    pop->data = data;
    pop->color = color;
    pops.emplace_back(pop);
}

void PopLog::ShowQueuedLogLines() {
    std::vector<std::pair<std::string, engine::Color>> lines;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Swapping keeps the lock short; the lines are built after it is released.
        lines.swap(queued);
    }
    Echo echo;
    for (auto& [text, color] : lines) AddLine(text, color);
}

void PopLog::Update() {
    ShowQueuedLogLines();
    for (int index = static_cast<int>(pops.size()) - 1; index >= 0; --index) {
        Pop* pop = pops[static_cast<size_t>(index)].get();
        if (!pop) {
            pops.erase(pops.begin() + index);
            continue;
        }
        pop->targetMax = engine::Vector2(0.0f, -static_cast<float>(index) * popHeight);
        pop->targetHeight = popHeight;
        if (pop->alpha < 0.0f) {
            engine::Destroy(pop->gameObject());
            pops.erase(pops.begin() + index);
        }
    }
}

std::vector<Pop*> PopLog::lines() const {
    std::vector<Pop*> out;
    for (const auto& pop : pops) {
        // A line destroyed elsewhere stays in pops as an empty reference until Update drops it.
        if (pop) out.push_back(pop.get());
    }
    return out;
}

}  // namespace OrvandiLib::Logs
