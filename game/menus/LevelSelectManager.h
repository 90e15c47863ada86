#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine
namespace OrvandiLib::UI {
class HorizontalCaroussel;
}
class BramblixSettings;
class WorldItemUI;

// The level select screen: one carousel entry per world of the catalog. World selection shows the covers
// on a freely scrolling strip under "WORLD SELECT"; a tap on a cover switches every entry to its level grid,
// the strip to page mode with arrows, and the title and background to the world of the current page.
class LevelSelectManager final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<LevelSelectManager>& t);

    engine::Ref<OrvandiLib::UI::HorizontalCaroussel> worldCaroussel;
    engine::AssetReference settingsPopup;
    engine::Ref<engine::Image> sceneBackground;
    std::shared_ptr<engine::Sprite> defaultBG;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::GameObject> arrowsObject;

    void SetWorldSelection();
    void SetLevelSelection();
    void BackClick();
    void SettingsClick();

    bool levelSelected() const { return levelSelected_; }

    void Start() override;
    void Update() override;

private:
    bool levelSelected_ = false;
    std::vector<engine::Ref<WorldItemUI>> allUis_;
    std::shared_ptr<BramblixSettings> settings_;
};
