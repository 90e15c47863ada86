#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/math/Vector.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class Button;
class GameObject;
class HorizontalLayoutGroup;
class RectTransform;
}  // namespace engine

namespace OrvandiLib::UI {

class DragAreaDetector;

// A horizontally paged strip of screen sections built from one template. The strip's rectangle (which
// carries a horizontal layout group) is what moves: in page mode it glides to the selected section and a
// drag or a flick turns the page; in free mode it follows the finger within its bounds and never changes
// the selected index. Moving takes one fifth of the gap per 60 fps frame on scaled time, so it stands still
// while the game is frozen.
//
// "The number of children" is always the strip's current child count, whatever created the children.
class HorizontalCaroussel final : public engine::Behaviour {
public:
    using Foreach = std::function<void(int index, engine::GameObject* section)>;

    static void Reflect(engine::TypeBuilder<HorizontalCaroussel>& t);

    std::shared_ptr<engine::Prefab> sectionPrefab;
    engine::Ref<engine::Button> LeftButton;
    engine::Ref<engine::Button> RightButton;
    engine::Ref<DragAreaDetector> dragDetector;
    bool snapToContent = true;
    bool forceChildToFullWidth = false;
    float scrollSensitivity = 1.0f;
    std::function<void(int)> OnChanged;

    // Appends sectionCount copies of the template and tells foreachLoaded about each, in order.
    void Construct(int sectionCount, const Foreach& foreachLoaded = {});
    void NextItem();
    void PreviousItem();
    // Clamped to the sections; listeners hear idx as asked. Without animate the strip jumps there at once.
    void SetIndex(int idx, bool animate);
    int GetSelectedValue() const { return index_; }
    void LoadScene(const std::string& scene);
    void UpdateArrows();

    void BeginDragEvent(engine::Vector2 position, engine::Vector2 delta);
    void DragEvent(engine::Vector2 position, engine::Vector2 delta);
    void EndDragEvent(engine::Vector2 position, engine::Vector2 delta);

    float sectionWidth() const { return sectionWidth_; }
    bool dragMode() const { return dragMode_; }

    void Awake() override;
    void Update() override;

private:
    int ChildCount() const;
    // index within the sections; 0 while there are none, where a strip of nothing has nowhere else to be.
    int ClampToSections(int i) const;
    void Changed(int reported);

    int index_ = 0;
    engine::Ref<engine::RectTransform> rect_;
    bool dragMode_ = false;
    float sectionWidth_ = 0.0f;
    engine::Ref<engine::HorizontalLayoutGroup> horizontalLayout_;
    engine::Vector2 currentDragPosition_;
};

}  // namespace OrvandiLib::UI
