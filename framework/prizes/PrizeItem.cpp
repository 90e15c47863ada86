/*
 * Supplies the prize asset's two reflected fields and its one-line description for logs.
 */
#include "framework/prizes/PrizeItem.h"

#include <typeinfo>

#include "engine/reflect/Reflect.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrvandiLib::Prizes {

void PrizeItem::Reflect(engine::TypeBuilder<PrizeItem>& t) {
    t.Field("itemId", &PrizeItem::itemId).Field("itemIcon", &PrizeItem::itemIcon);
}

std::string PrizeItem::Describe() const {
    // An asset without type info of its own is looked up by its dynamic C++ type, so a derived
    // prize is found as its own class.
    const engine::TypeInfo* info = type() ? type() : engine::TypeRegistry::Find(typeid(*this));
    return (name().empty() ? itemId : name()) + " (" + (info ? info->name : std::string("PrizeItem")) + ")";
}

}  // namespace OrvandiLib::Prizes
