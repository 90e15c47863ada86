#pragma once
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine::nrbf {

// A growable list that keeps the runtime list's bookkeeping next to its elements: the capacity (0 when new,
// 4 after the first addition, doubled whenever a full list grows) and the modification counter (one per
// addition, replacement or clearing). Stored lists carry both, so the same history of changes gives the same
// bytes the runtime writes.
template <class T>
class SerialList {
public:
    SerialList() = default;

    // A list as it was read back: its elements and the stored bookkeeping.
    static SerialList Restore(std::vector<T> items, int32_t capacity, int32_t version) {
        SerialList list;
        list.items_ = std::move(items);
        list.capacity_ = capacity < static_cast<int32_t>(list.items_.size()) ? static_cast<int32_t>(list.items_.size()) : capacity;
        list.version_ = version;
        return list;
    }

    void Add(T item) {
        if (static_cast<int32_t>(items_.size()) == capacity_) capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
        items_.push_back(std::move(item));
        ++version_;
    }
    void Set(size_t index, T item) {
        items_.at(index) = std::move(item);
        ++version_;
    }
    void Clear() {
        items_.clear();
        ++version_;
    }

    // Out-of-range indices throw std::out_of_range, like the runtime's list.
    T& at(size_t index) { return items_.at(index); }
    const T& at(size_t index) const { return items_.at(index); }
    T& operator[](size_t index) { return items_[index]; }
    const T& operator[](size_t index) const { return items_[index]; }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    int32_t capacity() const { return capacity_; }
    int32_t version() const { return version_; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T>& items() const { return items_; }

private:
    std::vector<T> items_;
    int32_t capacity_ = 0;
    int32_t version_ = 0;
};

}  // namespace engine::nrbf
