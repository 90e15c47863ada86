#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/reflect/ReflectFwd.h"
#include "engine/routine/Routine.h"
#include "framework/popup/PopupWindow.h"
#include "framework/prizes/ComposedButton.h"
#include "framework/prizes/PrizeItem.h"
#include "framework/prizes/PrizeModification.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

// Reveals a prize: either button starts the reveal, which grants the prize first (the boosted form through the
// parameters' modification, when boosted), plays the holder's "Open" animation for a hidden prize and waits for
// its end event, shows the prize in the overlay popup and closes. A prize that needs a rewarded offer and is
// neither free nor boosted is only granted through the ad button; the normal button then just closes.
class PrizePopup : public PopupWindow {
public:
    template <class T>
    struct PrizePopupParameters {
        std::shared_ptr<T> prize;
        bool isPrizeHidden = false;
        bool isPrizeBoosted = false;
        bool isPrizeFree = false;
        std::shared_ptr<OrvandiLib::Prizes::PrizeModification<T>> modification;
    };

    static void Reflect(engine::TypeBuilder<PrizePopup>& t);

    bool isPrizeHidden = false;
    bool isPrizeBoosted = false;
    bool isPrizeFree = false;
    engine::Ref<engine::Animator> prizeHolderAnimator;
    engine::Ref<OrvandiLib::Prizes::ComposedButton> adButton;
    engine::Ref<OrvandiLib::Prizes::ComposedButton> normalButton;
    engine::Ref<engine::Image> prizeImage;
    std::function<void()> onPrizeClosed;

    template <class T>
    void SetPrize(const PrizePopupParameters<T>& parameters, engine::AssetReference overlay) {
        overlayReference = std::move(overlay);
        currentPrize = parameters.prize;
        isPrizeHidden = parameters.isPrizeHidden;
        isPrizeBoosted = parameters.isPrizeBoosted;
        isPrizeFree = parameters.isPrizeFree;
        ShowPrize();
        auto prize = parameters.prize;
        auto modification = parameters.modification;
        std::string path = gameObject()->path();
        _winModified = [prize, modification, path] {
            if (modification) {
                modification->AddModifiedPrizeToInventory(prize);
            } else {
                engine::Log::Warning("PrizePopup on " + path + ": the prize is boosted but has no modification; "
                                     "nothing is granted");
            }
        };
    }

    void ClickAdButton();
    void ClickNormalButton();
    void FinishPrizeOpenAnimator() { prizeAnimationFinished = true; }
    engine::Routine PrizeAnimation();

    bool revealing() const { return revealing_; }

private:
    void ShowPrize();
    void StartReveal();
    void Finish();

    std::function<void()> _winModified;
    std::shared_ptr<OrvandiLib::Prizes::PrizeItem> currentPrize;
    bool prizeAnimationFinished = false;
    engine::AssetReference overlayReference;
    bool revealing_ = false;
};
