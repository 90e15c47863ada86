#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// The objects registered with a system, in the order they came, with removal in constant time: each item keeps
// its place in the list (its registrySlot_, open to this class by friendship), a removed entry is only blanked
// there, and the list closes its gaps in one pass before it is next read. Destroying n objects in one frame therefore costs n, not n squared, without a
// lookup table or an allocation per removal, and the order the others are visited in stays as it was.
template <class T>
class OrderedRegistry {
public:
    static constexpr std::size_t kNone = ~std::size_t{0};

    void Add(T* item) {
        item->registrySlot_ = items_.size();
        items_.push_back(item);
    }
    void Remove(T* item) {
        const std::size_t slot = item->registrySlot_;
        if (slot >= items_.size() || items_[slot] != item) return;  // not listed
        items_[slot] = nullptr;
        item->registrySlot_ = kNone;
        ++gaps_;
    }
    // The live entries; a removed one is never seen here.
    const std::vector<T*>& items() const {
        Compact();
        return items_;
    }
    void Clear() {
        for (T* item : items_) {
            if (item) item->registrySlot_ = kNone;
        }
        items_.clear();
        gaps_ = 0;
    }

private:
    void Compact() const {
        if (gaps_ == 0) return;
        std::size_t kept = 0;
        for (T* item : items_) {
            if (!item) continue;
            item->registrySlot_ = kept;
            items_[kept++] = item;
        }
        items_.resize(kept);
        gaps_ = 0;
    }

    mutable std::vector<T*> items_;
    mutable std::size_t gaps_ = 0;
};

}  // namespace engine
