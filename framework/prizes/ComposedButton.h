#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace OrvandiLib::Prizes {

// Beside a button that claims something through a rewarded offer: until the offer says it is ready the
// button is not interactable, its spinner turns and its second line reads "Loading Ad".
class ComposedButton : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<ComposedButton>& t);

    engine::Ref<engine::GameObject> adLoadingImage;
    engine::Ref<engine::Text> secondaryTextUI;
    std::string secondaryText;

    // Called by whatever provides the offer.
    void SetRewardedLoaded(bool loaded) { rewardedLoaded = loaded; }
    bool rewardedLoadedNow() const { return rewardedLoaded; }

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Button> button;
    bool rewardedLoaded = true;
};

}  // namespace OrvandiLib::Prizes
