#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/nrbf/SerialList.h"

namespace OrvandiLib::Saving {

class ComposedLevelDataList;

// A level's star flags. Up to 64 are held in place (the game uses 3), so a level costs no extra allocation.
class Ranking {
public:
    Ranking() = default;
    Ranking(size_t count, bool value) { assign(count, value); }
    Ranking(std::initializer_list<bool> flags);
    Ranking(const std::vector<bool>& flags);  // NOLINT: converts like the vector it stands for

    size_t size() const { return size_; }
    bool operator[](size_t i) const { return size_ <= kInline ? (bits_ >> i) & 1u : heap_[i]; }
    void Set(size_t i, bool value) {
        if (size_ <= kInline) bits_ = value ? bits_ | (uint64_t{1} << i) : bits_ & ~(uint64_t{1} << i);
        else heap_[i] = value;
    }
    void push_back(bool value);
    void assign(size_t count, bool value) {
        size_ = count;
        bits_ = 0;
        if (!heap_.empty()) heap_.clear();
        if (count > kInline) heap_.assign(count, value);
        else if (value && count > 0) bits_ = count == kInline ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    }
    // The flags stored one a byte, as a file holds them (any byte but 0 is set).
    void AssignBytes(const unsigned char* bytes, size_t count) {
        if (count > kInline) {
            assign(count, false);
            for (size_t i = 0; i < count; ++i) heap_[i] = bytes[i] != 0;
            return;
        }
        if (!heap_.empty()) heap_.clear();
        uint64_t bits = 0;
        for (size_t i = 0; i < count; ++i) bits |= uint64_t{bytes[i] != 0} << i;
        bits_ = bits;
        size_ = count;
    }

    class const_iterator {
    public:
        using value_type = bool;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const Ranking* r, size_t i) : r_(r), i_(i) {}
        bool operator*() const { return (*r_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const Ranking* r_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    bool operator==(const Ranking& other) const;
    bool operator==(const std::vector<bool>& other) const;

private:
    static constexpr size_t kInline = 64;
    uint64_t bits_ = 0;
    size_t size_ = 0;
    std::vector<bool> heap_;  // all the flags, once there are more than kInline
};

// The player's whole persistent progress: per world and level whether it is unlocked and finished, a currency
// balance, the play time and an inventory. Its fields are also the member layout of the save file.
class SaveGame {
public:
    using Ranking = Saving::Ranking;

    // One level's progress. Held by shared pointer: the table hands out live entries that callers change.
    struct LevelData {
        bool unlocked = false;
        bool finished = false;
        std::optional<Ranking> ranking = Ranking(3, false);  // one flag per star
        float bestTime = 0.0f;
    };

    struct InventoryItem {
        std::optional<std::string> itemId;
        int32_t amount = 0;
    };

    using LevelPtr = std::shared_ptr<LevelData>;
    using Inventory = engine::nrbf::SerialList<InventoryItem>;

    static constexpr std::string_view kClassName = "OrvandiLib.Saving.SaveGame";
    static constexpr std::string_view kLibrary = "OrvandiLib, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    SaveGame();
    virtual ~SaveGame();
    SaveGame(SaveGame&&) noexcept;
    SaveGame& operator=(SaveGame&&) noexcept;
    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    // The class and library the record is stored under; derived record classes name themselves.
    virtual std::string_view StoredClassName() const { return kClassName; }
    virtual std::string_view StoredLibrary() const { return kLibrary; }

    int32_t currency = 0;
    float timePlayed = 0.0f;
    std::unique_ptr<ComposedLevelDataList> levels;  // none until Initialize
    std::optional<Inventory> inventory;             // none until Initialize

    void Initialize();

    // The stored entry itself when (world, level) is stored, else a fresh locked entry that is not stored.
    LevelPtr GetLevelData(int world, int level);
    // Stores levelData at (world, level), filling any gap with locked entries.
    void SetLevelData(int world, int level, LevelPtr levelData);
    // The highest unlocked, unfinished level; (0, 0) when there is none.
    void GetNextWorldAndLevel(int& world, int& level);

    int GetTotalStarsCollected() const;
    int GetTotalStarsCollected(int world) const;

    int32_t GetDefaultCurrencyAmount() const { return currency; }
    void AddToDefaultCurrency(int32_t coins);
    bool SpendDefaultCurrency(int32_t amount);

    void AddItemToInventory(std::string itemId, int32_t amount);
    // Merges entries of the same id, in order of first appearance, and drops totals that are not positive.
    void RevalidateInventory();
    // The live entry, valid until the inventory next changes; nullptr when there is none.
    InventoryItem* SearchItem(std::string_view itemId);
    int32_t GetItemAmount(std::string_view itemId);

    // The record's compact JSON text; ToString initialises the record first, ToJson does not.
    std::string ToString();
    std::string ToJson() const;
    // Reads the JSON text into a new SaveGame (never a derived class); nullptr with error set when the text is
    // not a JSON object or a value has the wrong type.
    static std::unique_ptr<SaveGame> FromJson(std::string_view json, std::string* error = nullptr);

private:
    class SaveGameConverter;
};

}  // namespace OrvandiLib::Saving
