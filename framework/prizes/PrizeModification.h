#pragma once
#include <memory>

namespace OrvandiLib::Prizes {

// A boost of a prize of class T: winning a boosted prize adds this modified form instead of the plain one.
template <class T>
class PrizeModification {
public:
    virtual ~PrizeModification() = default;
    virtual void AddModifiedPrizeToInventory(const std::shared_ptr<T>& prize) = 0;
};

}  // namespace OrvandiLib::Prizes
