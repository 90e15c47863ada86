#pragma once
#include <algorithm>
#include <unordered_set>
#include <vector>

namespace engine {

// The objects registered with a system, in the order they came, with removal in constant time: a removed entry
// is only noted, and the list drops every noted entry in one pass before it is next read. Destroying n objects
// in one frame therefore costs n, not n squared, and the order the others are visited in stays as it was.
template <class T>
class OrderedRegistry {
public:
    void Add(T* item) {
        if (removed_.count(item)) Compact();  // back before the list was read: drop the old entry first
        items_.push_back(item);
    }
    void Remove(T* item) { removed_.insert(item); }
    // The live entries; a removed one is never seen here.
    const std::vector<T*>& items() const {
        Compact();
        return items_;
    }
    void Clear() {
        items_.clear();
        removed_.clear();
    }

private:
    void Compact() const {
        if (removed_.empty()) return;
        items_.erase(std::remove_if(items_.begin(), items_.end(), [this](T* p) { return removed_.count(p) != 0; }),
                     items_.end());
        removed_.clear();
    }

    mutable std::vector<T*> items_;
    mutable std::unordered_set<T*> removed_;
};

}  // namespace engine
