#include "framework/prizes/ItemDatabase.h"

#include "engine/reflect/Reflect.h"

namespace OrvandiLib::Prizes {

void ItemDatabase::Reflect(engine::TypeBuilder<ItemDatabase>& t) { t.Field("prizes", &ItemDatabase::prizes); }

const std::shared_ptr<PrizeItem>& ItemDatabase::Find(const std::string& itemId) const {
    static const std::shared_ptr<PrizeItem> none;
    for (const auto& prize : prizes) {
        if (prize && prize->itemId == itemId) return prize;
    }
    return none;
}

void ItemDatabase::RegisterPrize(const std::shared_ptr<PrizeItem>& prizeItem) {
    if (!prizeItem) {
        engine::Log::Error("ItemDatabase " + name() + ": a missing item cannot be registered");
        return;
    }
    // A quiet look-up: a successful registration is not an error.
    if (const std::shared_ptr<PrizeItem>& found = Find(prizeItem->itemId)) {
        engine::Log::Error("Trying to register item [" + prizeItem->itemId + "] witch is already registered: " +
                           found->Describe());
        return;
    }
    prizes.push_back(prizeItem);
}

void ItemDatabase::OnLoaded() {
    // An authored list is checked like registrations are: an empty slot or a second item with a known id is
    // reported once at load, and look-ups find the first one.
    std::vector<std::string> seen;
    for (size_t i = 0; i < prizes.size(); ++i) {
        if (!prizes[i]) {
            engine::Log::Error("ItemDatabase " + assetPath() + ": prizes[" + std::to_string(i) + "] is empty");
            continue;
        }
        for (const std::string& id : seen) {
            if (id == prizes[i]->itemId) {
                engine::Log::Error("ItemDatabase " + assetPath() + ": item [" + id +
                                   "] is listed twice; look-ups find the first, " + prizes[i]->Describe() +
                                   " is never found");
            }
        }
        seen.push_back(prizes[i]->itemId);
        if (!prizes[i]->itemIcon) {
            engine::Log::Warning("ItemDatabase " + assetPath() + ": item [" + prizes[i]->itemId +
                                 "] has no itemIcon; its prize shows an empty picture");
        }
    }
}

}  // namespace OrvandiLib::Prizes
