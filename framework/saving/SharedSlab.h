#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace OrvandiLib::Saving {

// Shared records carved from a few large heap blocks instead of one allocation each: reading a save makes
// hundreds of levels, and their allocations (and later frees) were most of the reading time. Each record's
// control block lives in a block and keeps that block alive, so records outlive the slab, are released in any
// order on any thread, and report the same use counts as records from make_shared (the writer tells shared
// entries by them). A block goes back to the heap with the last record carved from it and the slab.
class SharedSlab {
public:
    // `expected` records of about `recordBytes` each size the first block; later blocks double.
    SharedSlab(size_t expected, size_t recordBytes) : next_(std::max<size_t>(expected, 8) * (recordBytes + kControl)) {}
    ~SharedSlab() { Drop(); }
    SharedSlab(const SharedSlab&) = delete;
    SharedSlab& operator=(const SharedSlab&) = delete;

    template <class T>
    std::shared_ptr<T> Make() {
        // The control block's size is the library's business; kOverhead bounds what it adds to T.
        if (!block_ || block_->Room() < sizeof(T) + kOverhead) Grow(sizeof(T) + kOverhead);
        return std::allocate_shared<T>(Allocator<T>(block_));
    }

private:
    // What a control block adds to its record: about three words, rounded up; kOverhead bounds it.
    static constexpr size_t kControl = 32;
    static constexpr size_t kOverhead = 64;
    static constexpr size_t kAlign = alignof(std::max_align_t);

    struct Block {
        // Records carved from the block and not yet freed, plus the slab's hold while it carves. The slab
        // counts its carvings without atomics: its hold starts above any number of records the block can
        // take, and it gives back what it did not use when it lets go.
        std::atomic<size_t> holds;
        size_t used = 0;
        size_t capacity;
        size_t carved = 0;

        unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this) + kHeader; }
        size_t Room() const { return capacity - used; }
        void* Carve(size_t bytes) {
            bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
            if (bytes > Room()) return nullptr;
            void* p = Bytes() + used;
            used += bytes;
            ++carved;
            return p;
        }
        bool Owns(const void* p) {
            auto at = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(Bytes());
            return at >= start && at - start < capacity;
        }
        void Release(size_t count) noexcept {
            if (holds.fetch_sub(count, std::memory_order_acq_rel) == count) {
                this->~Block();
                ::operator delete(static_cast<void*>(this), std::align_val_t(kAlign));
            }
        }
        static size_t SlabHold(size_t capacity) { return capacity + 1; }  // more than it can ever carve
    };
    static constexpr size_t kHeader = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);

    template <class T>
    struct Allocator {
        using value_type = T;
        Block* block;
        explicit Allocator(Block* b) noexcept : block(b) {}
        template <class U>
        Allocator(const Allocator<U>& other) noexcept : block(other.block) {}  // NOLINT: rebinding

        T* allocate(size_t n) {
            static_assert(alignof(T) <= kAlign);
            if (void* p = block->Carve(n * sizeof(T))) return static_cast<T*>(p);
            return static_cast<T*>(::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, size_t) noexcept {
            if (block->Owns(p)) block->Release(1);
            else ::operator delete(p);
        }
        template <class U>
        bool operator==(const Allocator<U>& other) const noexcept {
            return block == other.block;
        }
    };

    void Grow(size_t atLeast) {
        size_t capacity = std::max(next_, atLeast);
        void* raw = ::operator new(kHeader + capacity, std::align_val_t(kAlign));
        Drop();
        block_ = ::new (raw) Block{{Block::SlabHold(capacity)}, 0, capacity, 0};
        next_ = capacity * 2;
    }
    void Drop() noexcept {
        if (block_) block_->Release(Block::SlabHold(block_->capacity) - block_->carved);
        block_ = nullptr;
    }

    Block* block_ = nullptr;
    size_t next_;
};

}  // namespace OrvandiLib::Saving
