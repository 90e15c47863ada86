#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace engine {
class WorldText;
}

namespace OrvandiLib::Utils {

// Keeps a text label in the world turned to the main camera, whatever its parents do, so it stays readable.
class BillboardText : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;

    // Sets the label's text; nothing without a label.
    void SetText(const std::string& text);

    static void Reflect(engine::TypeBuilder<BillboardText>& t);

private:
    engine::Ref<engine::WorldText> textMesh_;
};

}  // namespace OrvandiLib::Utils
