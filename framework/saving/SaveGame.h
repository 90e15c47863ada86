#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/nrbf/SerialList.h"

namespace OrvandiLib::Saving {

class ComposedLevelDataList;

// The player's whole persistent progress: per world and level whether it is unlocked and finished, a currency
// balance, the play time and an inventory. Its fields are also the member layout of the save file.
class SaveGame {
public:
    // One level's progress. Held by shared pointer: the table hands out live entries that callers change.
    struct LevelData {
        bool unlocked = false;
        bool finished = false;
        std::optional<std::vector<bool>> ranking = std::vector<bool>(3, false);  // one flag per star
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
