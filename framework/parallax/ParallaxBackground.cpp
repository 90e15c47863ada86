/*
 * Feeds per-layer scroll settings to the materials of a group of images. Start collects the
 * images, gives each its own material and checks that there is one layerData entry per image.
 * Update then writes the settings to the materials each frame, or does nothing if the counts
 * differed.
 */
#include "framework/parallax/ParallaxBackground.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace OrvandiLib::Parallax {

void ParallaxBackground::ParallaxLayer::Reflect(engine::TypeBuilder<ParallaxLayer>& t) {
    t.Field("factor", &ParallaxLayer::factor)
        .Field("direction", &ParallaxLayer::direction)
        .Field("offset", &ParallaxLayer::offset);
}

// The list is rebuilt from scratch, so a repeated call does not append the same images twice.
void ParallaxBackground::Start() {
    parallaxLayers_.clear();
    for (engine::Image* image : gameObject()->GetComponentsInChildren<engine::Image>(false)) {
        // A private copy: two images sharing one material would otherwise scroll by the last layer's values.
        std::shared_ptr<engine::Material> own = image->material()
                                                    ? std::make_shared<engine::Material>(*image->material())
                                                    : engine::Material::Create("Sprites/Parallax");
        image->SetMaterial(std::move(own));
        // Position in this list is the only link to the settings: the third image found uses
        // layerData[2].
        parallaxLayers_.emplace_back(image);
    }
    // Update indexes both lists with the same i on the strength of this one test, so layerData
    // must keep its size after Start.
    matched_ = layerData.size() == parallaxLayers_.size();
    if (!matched_) {
        // A layer list that does not match the images would scroll the wrong picture by the wrong amount.
        engine::Log::Error("ParallaxBackground on " + gameObject()->path() + ": layerData has " +
                           std::to_string(layerData.size()) + " entries for " + std::to_string(parallaxLayers_.size()) +
                           " images; no layer is moved");
    }
}

void ParallaxBackground::Update() {
    if (!matched_) return;
    for (size_t i = 0; i < layerData.size(); ++i) {
        engine::Image* image = parallaxLayers_[i].get();
        if (!image || !image->material()) continue;  // destroyed since start
        const ParallaxLayer& layer = layerData[i];
        engine::Material& m = *image->material();
        // Written every frame, so values changed in layerData while running reach the material in
        // the next Update.
        m.SetFloat("_Factor", layer.factor);
        m.SetVector("_Direction", {layer.direction.x, layer.direction.y, 0.0f, 0.0f});
        m.SetVector("_Offset", {layer.offset.x, layer.offset.y, 0.0f, 0.0f});
    }
}

void ParallaxBackground::Reflect(engine::TypeBuilder<ParallaxBackground>& t) {
    t.Field("layerData", &ParallaxBackground::layerData);
}

}  // namespace OrvandiLib::Parallax
