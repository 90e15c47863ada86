#pragma once
#include "engine/object/Behaviour.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/ui/Graphic.h"

namespace OrvandiLib::UI {

// A bigger touch target for a small button: at creation it adds an invisible child area of width x height
// canvas units, centred on the button's pivot, that hands its presses, releases and clicks on to the button
// as if the button itself had been touched. The area is never smaller than the button.
class ButtonHitZone final : public engine::Behaviour {
public:
    // Draws nothing and still takes pointer hits.
    class EmptyGraphic final : public engine::Graphic {
    public:
        static void Reflect(engine::TypeBuilder<EmptyGraphic>& t);
        void PopulateMesh(engine::UiMesh& mesh) override { mesh.Clear(); }
    };

    static void Reflect(engine::TypeBuilder<ButtonHitZone>& t);

    float width = 0.0f;
    float height = 0.0f;

    void Awake() override;

private:
    void createHitZone();
};

}  // namespace OrvandiLib::UI
