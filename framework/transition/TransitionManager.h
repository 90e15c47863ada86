#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Scene;
}

namespace OrvandiLib::Transition {

// The persistent service that gives a scene reached through Goto its intro: when that scene has loaded, it
// puts a fresh copy of the transition in it, which plays "In" and removes itself. Scenes loaded any other
// way get none.
class TransitionManager final : public engine::Behaviour {
public:
    static inline engine::Ref<TransitionManager> Instance;

    static void Reflect(engine::TypeBuilder<TransitionManager>& t);

    void PrepareSceneIntro(const std::string& scene);
    // Forgets the intro of a scene whose load failed.
    void CancelSceneIntro(const std::string& scene);
    const std::string& preparedScene() const { return sceneToPrepare; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(engine::Scene* scene);

    std::string sceneToPrepare;
    int listenerToken = 0;
};

}  // namespace OrvandiLib::Transition
