/*
 * Puts the types behind popups, blur and scene transitions into the engine's type registry in one
 * call, starting with the engine types they build on.
 */
#include "framework/popup/PopupTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/blur/BlurEffects.h"
#include "framework/blur/BlurRenderer.h"
#include "framework/popup/PopupManager.h"
#include "framework/popup/PopupWindow.h"
#include "framework/transition/Transition.h"
#include "framework/transition/TransitionActions.h"
#include "framework/transition/TransitionManager.h"

namespace OrvandiLib {

void RegisterPopupTypes() {
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimationTypes();

    // PopupManager reflects a field of this type, blurParams, so the parameters are registered
    // ahead of it. A new reflected component of this group needs its own line here.
    engine::RegisterType<Blur::BlurRenderer::ShaderParams>();
    engine::RegisterType<Blur::BlurRenderer>();
    Blur::RegisterBlurEffects();
    engine::RegisterType<PopupWindow>();
    engine::RegisterType<Popup::PopupManager>();
    engine::RegisterType<Transition::Transition>();
    engine::RegisterType<Transition::TransitionManager>();
    engine::RegisterType<Transition::TransitionActions>();
}

}  // namespace OrvandiLib
