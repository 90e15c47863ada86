/*
 * Runs each open request as a routine: it waits for the start-up lookup, takes the blurred
 * snapshot, blocks touches on the target canvas, loads the template, then gives the window its
 * backdrop and starts it. Opened windows go into a list that Update polls; a window whose InScene
 * has turned false is released there, and a canvas left without children is destroyed in the same
 * pass. Both public ways to open share Open and differ in how they report the result. Awake has to
 * run first, as it starts the wait that Open depends on.
 */
#include "framework/popup/PopupManager.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/utils/YieldableTask.h"

namespace OrvandiLib::Popup {

using engine::GameObject;

void PopupManager::Reflect(engine::TypeBuilder<PopupManager>& t) {
    t.Field("blurParams", &PopupManager::blurParams).Field("sortingLayer", &PopupManager::sortingLayer);
}

void PopupManager::Awake() {
    // A second manager leaves before it touches Instance, the lists or the start-up wait, so the
    // first one keeps serving.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    loadedPopups.clear();
    createdCanvases.clear();
    if (!gameObject()->children().empty()) canvasPreset = gameObject()->children().front().get();
    StartRoutine(WaitForPopupLocations());
    engine::DontDestroyOnLoad(gameObject());
}

void PopupManager::OnDestroy() {
    // The test keeps a duplicate that Awake turned away from clearing the Instance of the
    // surviving manager.
    if (Instance.get() == this) Instance = nullptr;
}

// The flag is set without a look at the result: it tells that the lookup has ended, not that it
// found anything.
engine::Routine PopupManager::WaitForPopupLocations() {
    auto locations = engine::Addressables::LoadResourceLocationsAsync("popups");
    co_await Utils::YieldableTaskT<std::vector<std::string>>(locations);
    initialized = true;
}

void PopupManager::OpenPopup(const engine::AssetReference& assetReference, int layerOrder, Callback callback,
                             std::function<void()> failed) {
    StartRoutine(_OpenPopup(assetReference, layerOrder, std::move(callback), std::move(failed)));
}

// The parameters are copies because the routine goes on after OpenPopup has returned. Open writes
// through the pointer to opened, which lives in this routine's frame and so lasts while Open is
// awaited.
engine::Routine PopupManager::_OpenPopup(engine::AssetReference assetReference, int layerOrder, Callback callback,
                                         std::function<void()> failed) {
    bool opened = false;
    co_await Open(assetReference, layerOrder, &opened);
    if (opened && callback) {
        callback(LoadedPopup.get());
    } else if (!opened && failed) {
        failed();
    }
}

engine::Routine PopupManager::OpenPopupRoutine(engine::AssetReference assetReference, int layerOrder) {
    // No success flag is passed on here. After a failed open, LoadedPopup still holds whatever it
    // held before.
    return Open(std::move(assetReference), layerOrder, nullptr);
}

engine::Routine PopupManager::Open(engine::AssetReference assetReference, int layerOrder, bool* opened) {
    while (!initialized) co_await engine::NextFrame{};

    // The snapshot comes first, so it shows the screen as it is without this popup's canvas or blocker.
    engine::Ref<Blur::BlurRenderer> renderer = Blur::BlurRenderer::Create();
    std::shared_ptr<engine::Material> backdrop = renderer ? renderer->GetBlur(blurParams) : nullptr;

    // Besides taking touches, the blocker keeps the canvas from being empty during the load;
    // Update destroys canvases without children.
    engine::Ref<GameObject> blocker = GenerateBlackScreen(EnsureCanvas(layerOrder));

    auto task = engine::Addressables::InstantiateAsync(assetReference);
    co_await Utils::YieldableTaskT<GameObject*>(task);

    // Both failures end here: no window will own the backdrop, so it is freed, and the blocker
    // goes so that touches get through again.
    auto giveUp = [&](const std::string& message) {
        engine::Log::Error(message);
        Blur::BlurRenderer::FreeMaterial(backdrop);
        if (blocker) engine::Destroy(blocker.get());
    };
    if (task->failed() || !task->result) {
        giveUp("Popup \"" + assetReference.address + "\" could not be opened: " + task->error());
        co_return;
    }
    GameObject* instance = task->result;
    PopupWindow* window = instance->GetComponent<PopupWindow>();
    if (!window) {
        giveUp("Popup \"" + assetReference.address + "\" has no PopupWindow on its root; it is not shown");
        if (!engine::Addressables::ReleaseInstance(instance)) engine::Destroy(instance);
        co_return;
    }

    // The canvas is asked for again, since the one from before the load may have been destroyed
    // meanwhile. The backdrop is set before OpenPopup, so it is in place when the animation starts
    // and OnOpen handlers run.
    instance->transform()->SetParent(EnsureCanvas(layerOrder)->transform(), false);
    window->SetBlurRenderer(renderer.get(), backdrop);
    window->OpenPopup();
    LoadedPopup = window;
    loadedPopups.emplace_back(window);
    if (blocker) engine::Destroy(blocker.get());
    if (opened) *opened = true;
}

GameObject* PopupManager::EnsureCanvas(int layerOrder) {
    // An entry whose canvas has been destroyed counts as missing; a new canvas then replaces it
    // under the same order.
    if (auto it = createdCanvases.find(layerOrder); it != createdCanvases.end() && it->second) return it->second.get();
    GameObject* copy = canvasPreset ? engine::Instantiate(canvasPreset.get(), transform())
                                    : GameObject::Create("Canvas", transform());
    copy->SetName((canvasPreset ? canvasPreset->name() : std::string("Canvas")) + " " + std::to_string(layerOrder));
    copy->SetActive(true);
    auto* canvas = copy->GetComponent<engine::Canvas>();
    if (!canvas) canvas = copy->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(layerOrder);
    canvas->SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
    engine::Camera* camera = engine::Camera::main();
    canvas->SetWorldCamera(camera);
    canvas->SetSortingLayerName(sortingLayer);
    createdCanvases[layerOrder] = copy;
    return copy;
}

GameObject* PopupManager::CanvasOf(int layerOrder) const {
    auto it = createdCanvases.find(layerOrder);
    return it == createdCanvases.end() ? nullptr : it->second.get();
}

GameObject* PopupManager::GenerateBlackScreen(GameObject* canvas) {
    GameObject* blocker = GameObject::Create("Preto", canvas ? canvas->transform() : nullptr);
    auto* rect = blocker->AddComponent<engine::RectTransform>();
    // Anchors in opposite corners with zero offsets stretch the blocker over its whole parent,
    // whatever the size. Alpha 0 keeps it unseen.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetOffsetMin({0.0f, 0.0f});
    rect->SetOffsetMax({0.0f, 0.0f});
    auto* image = blocker->AddComponent<engine::Image>();
    image->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    return blocker;
}

void PopupManager::Update() {
    // Walks backwards so that erasing leaves the indices still to come valid: with three entries,
    // erasing 1 moves 2 into its place, and 2 has already been visited.
    for (size_t i = loadedPopups.size(); i-- > 0;) {
        PopupWindow* window = loadedPopups[i].get();
        if (window && window->InScene()) continue;
        loadedPopups.erase(loadedPopups.begin() + static_cast<long>(i));
        if (window && !engine::Addressables::ReleaseInstance(window->gameObject())) {
            engine::Destroy(window->gameObject());
        }
    }
    std::vector<int> unused;
    // Orders are collected first, because erasing the current map entry inside this loop would
    // invalidate its iterator.
    for (const auto& [order, canvas] : createdCanvases) {
        if (!canvas || canvas->children().empty()) unused.push_back(order);
    }
    for (int order : unused) {
        if (GameObject* canvas = createdCanvases[order].get()) engine::Destroy(canvas);
        createdCanvases.erase(order);
    }
}

}  // namespace OrvandiLib::Popup
