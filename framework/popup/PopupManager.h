#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"
#include "framework/blur/BlurRenderer.h"
#include "framework/popup/PopupWindow.h"

namespace engine {
class GameObject;
}

namespace OrvandiLib::Popup {

// The one service that shows popups. Each layer order gets a screen canvas of its own, copied from the
// manager's first child; a popup loads behind a touch blocker, gets a blurred snapshot of the screen as its
// backdrop, plays "Open", and is released the frame after its close animation has ended. Popups and their
// canvases are children of the manager, so an open popup outlives a scene change.
class PopupManager final : public engine::Behaviour {
public:
    using Callback = std::function<void(PopupWindow*)>;

    static inline engine::Ref<PopupManager> Instance;

    static void Reflect(engine::TypeBuilder<PopupManager>& t);

    engine::Ref<PopupWindow> LoadedPopup;
    Blur::BlurRenderer::ShaderParams blurParams;
    std::string sortingLayer = "UI";

    // Returns at once; the popup opens on a later frame, then callback (if any) gets it. A template that
    // cannot be loaded or has no PopupWindow is reported, callback is not called and failed (if any) is.
    void OpenPopup(const engine::AssetReference& assetReference, int layerOrder, Callback callback = {},
                   std::function<void()> failed = {});
    // For routines of their own: await it, then read LoadedPopup.
    engine::Routine OpenPopupRoutine(engine::AssetReference assetReference, int layerOrder);
    // The invisible layer over a whole canvas that takes every touch while a popup loads.
    engine::GameObject* GenerateBlackScreen(engine::GameObject* canvas);

    // The start-up wait for the popup templates' locations is over.
    bool isInitialized() const { return initialized; }
    // The canvas of a layer order in use; null when there is none.
    engine::GameObject* CanvasOf(int layerOrder) const;
    size_t openPopupCount() const { return loadedPopups.size(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine _OpenPopup(engine::AssetReference assetReference, int layerOrder, Callback callback,
                               std::function<void()> failed);
    engine::Routine Open(engine::AssetReference assetReference, int layerOrder, bool* opened);
    engine::Routine WaitForPopupLocations();
    engine::GameObject* EnsureCanvas(int layerOrder);

    std::vector<engine::Ref<PopupWindow>> loadedPopups;
    std::map<int, engine::Ref<engine::GameObject>> createdCanvases;
    engine::Ref<engine::GameObject> canvasPreset;
    bool initialized = false;
};

}  // namespace OrvandiLib::Popup
