#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/reflect/ReflectFwd.h"
#include "framework/prizes/PrizeItem.h"

namespace OrvandiLib::Prizes {

// The prize definitions a game knows, in registration order, found by their exact id. A data asset
// ({"type": "ItemDatabase", "prizes": ["resources/prizes/Coins.json", …]}).
class ItemDatabase final : public engine::Asset {
public:
    static void Reflect(engine::TypeBuilder<ItemDatabase>& t);

    std::vector<std::shared_ptr<PrizeItem>> prizes;

    // The first item with this id, as a T; null when it is not a T. Not found: an error line and null.
    template <class T>
    std::shared_ptr<T> GetItemDefinition(const std::string& itemId) const {
        if (const std::shared_ptr<PrizeItem>& found = Find(itemId)) return std::dynamic_pointer_cast<T>(found);
        engine::Log::Error("Not item with id [" + itemId + "] was found on the database");
        return nullptr;
    }

    // Appends the item unless one with its id is registered already (then an error line names the one kept).
    void RegisterPrize(const std::shared_ptr<PrizeItem>& prizeItem);

    void OnLoaded() override;

private:
    const std::shared_ptr<PrizeItem>& Find(const std::string& itemId) const;
};

}  // namespace OrvandiLib::Prizes
