/*
 * Keeps a popup's state from opening to the end of its close animation. Two flags split that life:
 * isOpen follows the open and close calls, while inScene stays true until OnEndClose, which lets
 * the close animation play before the manager releases the window. The backdrop arrives through
 * SetBlurRenderer and is given back in OnEndClose.
 */
#include "framework/popup/PopupWindow.h"

#include "engine/animation/Animator.h"
#include "engine/core/Trace.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "framework/popup/UrlOpener.h"

void PopupWindow::Reflect(engine::TypeBuilder<PopupWindow>& t) {
    t.Method("ClosePopup", &PopupWindow::ClosePopup)
        .Method("OnBeginShow", &PopupWindow::OnBeginShow)
        .Method("OnEndShow", &PopupWindow::OnEndShow)
        .Method("OnBeginClose", &PopupWindow::OnBeginClose)
        .Method("OnEndClose", &PopupWindow::OnEndClose)
        .Method("OpenExternalLink", &PopupWindow::OpenExternalLink);
}

void PopupWindow::Awake() {
    animator = GetComponent<engine::Animator>();
    inScene = true;
}

// mat may be null when no blur renderer could be made; the image is then given a null material.
void PopupWindow::SetBlurRenderer(OrvandiLib::Blur::BlurRenderer* renderer, std::shared_ptr<engine::Material> mat) {
    blurRenderer = renderer;
    blurMaterial = std::move(mat);
    backgroundImage = GetComponent<engine::Image>();
    if (engine::Image* image = backgroundImage.get()) image->SetMaterial(blurMaterial);
}

void PopupWindow::OpenPopup() {
    if (engine::Animator* a = animator.get()) a->Play("Open", 0, 0.0f);
    Trace("open");
    // Handlers run before the flag changes: IsOpen() is still false inside OnOpen and, in
    // ClosePopup, still true inside OnClose.
    if (OnOpen.hasSubscribers()) OnOpen.Invoke(this);
    isOpen = true;
}

void PopupWindow::ClosePopup() {
    if (engine::Animator* a = animator.get()) a->Play("Close", 0, 0.0f);
    Trace("close");
    if (OnClose.hasSubscribers()) OnClose.Invoke(this);
    isOpen = false;
}

void PopupWindow::OnEndClose() {
    inScene = false;
    // The renderer goes with its camera on a scene change; the backdrop is freed all the same.
    if (OrvandiLib::Blur::BlurRenderer* renderer = blurRenderer.get()) {
        renderer->FreeBlur(blurMaterial);
    } else {
        OrvandiLib::Blur::BlurRenderer::FreeMaterial(blurMaterial);
    }
}

void PopupWindow::OpenExternalLink(const std::string& link) { OrvandiLib::Popup::UrlOpener::Open(link); }

void PopupWindow::Trace(const char* state) const {
    std::string name = gameObject()->name();
    const std::string clone = "(Clone)";
    // Drops the suffix of instantiated copies so traces carry the template's name: "Shop(Clone)"
    // has 11 characters, loses 7 and becomes "Shop". A name that is nothing but the suffix stays
    // as it is.
    if (name.size() > clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0) {
        name.resize(name.size() - clone.size());
    }
    engine::Trace::Write("popup", {{"name", name}, {"state", state}});
}
