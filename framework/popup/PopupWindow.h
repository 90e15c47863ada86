#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "framework/blur/BlurRenderer.h"

namespace engine {
class Animator;
class Image;
class Material;
}  // namespace engine

// The base of every popup: it sits on the root of a popup template with an animator ("Open" and "Close" on
// layer 0) and the full-screen image that shows the blurred backdrop. The popup manager opens it; buttons and
// game code close it; the close animation's OnEndClose event ends it, and the manager releases it.
class PopupWindow : public engine::Behaviour {
public:
    struct EventArgs {};
    // Subscribers get the window as sender and empty arguments.
    class Event {
    public:
        using Handler = std::function<void(PopupWindow* sender, const EventArgs& args)>;
        int Add(Handler handler) {
            handlers_.emplace_back(nextToken_, std::move(handler));
            return nextToken_++;
        }
        void Remove(int token) {
            std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
        }
        bool hasSubscribers() const { return !handlers_.empty(); }
        void Invoke(PopupWindow* sender) const {
            // A handler may unsubscribe or subscribe others.
            auto handlers = handlers_;
            for (auto& [token, handler] : handlers) handler(sender, EventArgs{});
        }

    private:
        std::vector<std::pair<int, Handler>> handlers_;
        int nextToken_ = 1;
    };

    static void Reflect(engine::TypeBuilder<PopupWindow>& t);

    engine::Ref<OrvandiLib::Blur::BlurRenderer> blurRenderer;
    Event OnOpen;
    Event OnClose;

    virtual void SetBlurRenderer(OrvandiLib::Blur::BlurRenderer* renderer, std::shared_ptr<engine::Material> mat);
    virtual void OnBeginShow() {}
    virtual void OnEndShow() {}
    virtual void OnBeginClose() {}
    virtual void OnEndClose();

    void OpenPopup();
    void ClosePopup();
    bool IsOpen() const { return isOpen; }
    bool InScene() const { return inScene; }
    void OpenExternalLink(const std::string& link);

    const std::shared_ptr<engine::Material>& backdrop() const { return blurMaterial; }

protected:
    void Awake() override;

    bool isOpen = false;
    bool inScene = false;

private:
    void Trace(const char* state) const;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Image> backgroundImage;
    std::shared_ptr<engine::Material> blurMaterial;
};
