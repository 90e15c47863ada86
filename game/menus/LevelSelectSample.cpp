/*
 * Start passes the reflected itemCount to Construct on the referenced carousel and does nothing
 * when that reference is empty.
 */
#include "game/menus/LevelSelectSample.h"

#include "engine/reflect/Reflect.h"
#include "framework/ui/HorizontalCaroussel.h"

void LevelSelectSample::Reflect(engine::TypeBuilder<LevelSelectSample>& t) {
    t.Field("horizontalCaroussel", &LevelSelectSample::horizontalCaroussel)
        .Field("itemCount", &LevelSelectSample::itemCount);
}

void LevelSelectSample::Start() {
    if (auto* carousel = horizontalCaroussel.get()) carousel->Construct(itemCount);
}
