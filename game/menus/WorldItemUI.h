#pragma once
#include <functional>
#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

// One world's entry in the level select carousel: its cover while worlds are picked, the grid of its
// numbered level buttons while levels are. The grid is built once, before the first frame, from the save
// record of that moment; a button is usable exactly when its level is unlocked.
class WorldItemUI final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<WorldItemUI>& t);

    engine::Ref<engine::Image> worldCover;
    std::shared_ptr<engine::Prefab> itemLevelPrefab;
    engine::Ref<engine::GameObject> gridParent;
    int worldIndex = 0;

    void SetUI(const std::shared_ptr<engine::Sprite>& worldSprite, std::function<void()> onClick);
    void SwapToGrid();
    void SwapToCover();
    void ButtonClick();

    void Start() override;

private:
    std::function<void()> onClick_;
};
