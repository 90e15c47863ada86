#pragma once
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "framework/logs/Pop.h"

namespace OrvandiLib::Logs {

// Short messages on screen, development builds (--dev) only: each line is a copy of popPrefab under the
// log's object; lines stack downward from the top in order of arrival, popHeight apart, and the rest slide
// up when the oldest fades away. The log also listens to the engine log, so warnings and errors show up on
// screen where they happen. Release builds show nothing and write nothing.
class PopLog final : public engine::Behaviour {
public:
    static inline engine::Ref<PopLog> Instance;

    static void Reflect(engine::TypeBuilder<PopLog>& t);

    std::shared_ptr<engine::Prefab> popPrefab;
    float popHeight = 30.0f;

    // Add a line to the log, if there is one.
    template <class T>
    static void Log(const T& data) {
        Log(data, engine::Color::white());
    }
    template <class T>
    static void Log(const T& data, engine::Color color) {
        if (PopLog* log = Instance.get()) log->_Log(TextOf(data), color);
    }

    void _Log(const std::string& data) { _Log(data, engine::Color::white()); }
    void _Log(const std::string& data, engine::Color color);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Live lines, oldest first.
    std::vector<Pop*> lines() const;

private:
    template <class T>
    static std::string TextOf(const T& data) {
        if constexpr (std::is_convertible_v<const T&, std::string>) {
            return std::string(data);
        } else {
            std::ostringstream text;
            text << data;
            return text.str();
        }
    }
    void AddLine(const std::string& data, engine::Color color);
    void ShowQueuedLogLines();

    std::vector<engine::Ref<Pop>> pops;
    int sinkToken = 0;
    // Engine log lines arrive on any thread and at any moment; they become lines in the next Update.
    std::mutex queueMutex;
    std::vector<std::pair<std::string, engine::Color>> queued;
};

}  // namespace OrvandiLib::Logs
