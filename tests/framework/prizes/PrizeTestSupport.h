/*
 * Prizes and a boost that count grants instead of changing an inventory, so tests can tell what
 * was granted and by which route.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/reflect/Reflect.h"
#include "framework/prizes/PrizeItem.h"
#include "framework/prizes/PrizeModification.h"

namespace prize_test {

// Prizes that count what they were asked to grant.
class CountingPrize : public OrvandiLib::Prizes::PrizeItem {
public:
    int granted = 0;
    void AddToInventory() override { ++granted; }
    static void Reflect(engine::TypeBuilder<CountingPrize>& t) { t.Base<OrvandiLib::Prizes::PrizeItem>(); }
};

class OtherPrize : public OrvandiLib::Prizes::PrizeItem {
public:
    void AddToInventory() override {}
    static void Reflect(engine::TypeBuilder<OtherPrize>& t) { t.Base<OrvandiLib::Prizes::PrizeItem>(); }
};

class CountingBoost : public OrvandiLib::Prizes::PrizeModification<CountingPrize> {
public:
    int boosted = 0;
    // A null prize is not counted, so boosted stands for prizes that really arrived.
    void AddModifiedPrizeToInventory(const std::shared_ptr<CountingPrize>& prize) override {
        if (prize) ++boosted;
    }
};

// Registers T before making the prize. The name falls back to the id, and itemIcon is left alone,
// so a test that needs an icon sets one.
template <class T>
std::shared_ptr<T> MakePrize(const std::string& id, const std::string& name = "") {
    engine::RegisterType<T>();
    auto prize = std::make_shared<T>();
    prize->itemId = id;
    prize->SetName(name.empty() ? id : name);
    return prize;
}

}  // namespace prize_test
