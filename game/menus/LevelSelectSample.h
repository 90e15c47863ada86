#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"

namespace OrvandiLib::UI {
class HorizontalCaroussel;
}

// The smallest user of the carousel: fills it with itemCount copies of its section before the first frame.
class LevelSelectSample final : public engine::Behaviour {
public:
    static void Reflect(engine::TypeBuilder<LevelSelectSample>& t);

    engine::Ref<OrvandiLib::UI::HorizontalCaroussel> horizontalCaroussel;
    int itemCount = 0;

    void Start() override;
};
