/*
 * Holds the player's progress in memory and turns it into JSON text and back. Methods that hand
 * out or store levels call Initialize first, which creates a missing table and inventory, while
 * the const star counts treat a missing table as zero stars. Inventory queries go through
 * RevalidateInventory, so even a lookup rebuilds the list. FromJson parses the text and lets the
 * nested converter fill a new record, which is returned only if the whole reading succeeds.
 */
#include "framework/saving/SaveGame.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/JsonNumbers.h"
#include "framework/saving/LevelDataConverter.h"

namespace OrvandiLib::Saving {

using Json = nlohmann::ordered_json;

namespace {
// The runtime's int arithmetic wraps; so does ours, without undefined behaviour.
int32_t WrappingAdd(int32_t a, int32_t b) {
    // Unsigned addition wraps modulo 2^32, so 2147483647 + 1 comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int CountStars(const ComposedLevelDataList& table, int world) {
    int stars = 0;
    for (const auto& level : table.GetLevels(world)) {
        // An empty slot or a level without a ranking adds no stars.
        if (!level || !level->ranking) continue;
        for (bool star : *level->ranking) stars += star ? 1 : 0;
    }
    return stars;
}
}  // namespace

// Text conversion of the record: writes the fields in declaration order, the table through
// LevelDataConverter; reads tolerantly (any order, unknown properties ignored, missing ones keep defaults).
class SaveGame::SaveGameConverter {
public:
    static Json Write(const SaveGame& save) {
        Json out = Json::object();
        out["currency"] = save.currency;
        out["timePlayed"] = FloatToJson(save.timePlayed);
        // Null marks a table that was never created, which Read turns back into no table rather
        // than an empty one.
        out["levels"] = save.levels ? LevelDataConverter::Write(*save.levels) : Json(nullptr);
        if (save.inventory) {
            Json items = Json::array();
            for (const InventoryItem& item : *save.inventory) {
                Json entry = Json::object();
                entry["itemId"] = item.itemId ? Json(*item.itemId) : Json(nullptr);
                entry["amount"] = item.amount;
                items.push_back(std::move(entry));
            }
            out["inventory"] = std::move(items);
        } else {
            out["inventory"] = nullptr;
        }
        return out;
    }

    static std::string Text(const SaveGame& save) {
        // Indent -1 gives a single line. The replace handler puts a replacement character where an
        // item id holds invalid UTF-8; the default handler would throw.
        return Write(save).dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    // Fields are assigned as they are met, so a failure can leave the record half filled; FromJson
    // then drops it.
    static bool Read(const Json& value, SaveGame& save, std::string& error) {
        if (!value.is_object()) {
            error = "the text is not a JSON object";
            return false;
        }
        for (const auto& [key, v] : value.items()) {
            if (key == "currency") {
                if (!JsonToInt(v, save.currency, error, "\"currency\"")) return false;
            } else if (key == "timePlayed") {
                if (!JsonToFloat(v, save.timePlayed, error, "\"timePlayed\"")) return false;
            } else if (key == "levels") {
                if (v.is_null()) {
                    save.levels.reset();
                    continue;
                }
                // Built apart and moved in after success, so a bad table does not displace the one
                // the record has.
                auto table = std::make_unique<ComposedLevelDataList>();
                if (!LevelDataConverter::Read(v, *table, error)) return false;
                save.levels = std::move(table);
            } else if (key == "inventory") {
                if (v.is_null()) {
                    save.inventory.reset();
                    continue;
                }
                if (!v.is_array()) {
                    error = "\"inventory\" is not an array";
                    return false;
                }
                // Entries are kept as the text lists them, repeated ids included; merging waits
                // for RevalidateInventory. An entry without an itemId keeps a null id, and one
                // without an amount keeps 0.
                Inventory items;
                for (const Json& entry : v) {
                    if (!entry.is_object()) {
                        error = "an inventory entry is not an object";
                        return false;
                    }
                    InventoryItem item;
                    for (const auto& [field, fv] : entry.items()) {
                        if (field == "itemId") {
                            if (fv.is_null()) item.itemId.reset();
                            else if (fv.is_string()) item.itemId = fv.get<std::string>();
                            else return error = "\"itemId\" is not a string", false;
                        } else if (field == "amount") {
                            if (!JsonToInt(fv, item.amount, error, "\"amount\"")) return false;
                        }
                    }
                    items.Add(std::move(item));
                }
                save.inventory = std::move(items);
            }
        }
        return true;
    }
};

Ranking::Ranking(std::initializer_list<bool> flags) {
    for (bool f : flags) push_back(f);
}

Ranking::Ranking(const std::vector<bool>& flags) {
    for (bool f : flags) push_back(f);
}

void Ranking::push_back(bool value) {
    if (size_ < kInline) {
        ++size_;
        Set(size_ - 1, value);
        return;
    }
    // The 65th flag moves the ranking to the heap: the 64 packed bits are copied out in order
    // first, because operator[] reads heap_ alone once size_ passes kInline.
    if (size_ == kInline) {
        heap_.clear();
        for (size_t i = 0; i < kInline; ++i) heap_.push_back((bits_ >> i) & 1u);
    }
    heap_.push_back(value);
    ++size_;
}

// Compares flag by flag through operator[], since bits_ keeps its old contents after the flags
// have moved to heap_.
bool Ranking::operator==(const Ranking& other) const {
    if (size_ != other.size_) return false;
    for (size_t i = 0; i < size_; ++i) {
        if ((*this)[i] != other[i]) return false;
    }
    return true;
}

bool Ranking::operator==(const std::vector<bool>& other) const {
    if (size_ != other.size()) return false;
    for (size_t i = 0; i < size_; ++i) {
        if ((*this)[i] != other[i]) return false;
    }
    return true;
}

// Defaulted here and not in the header, where ComposedLevelDataList is only declared: destroying
// the unique_ptr needs the complete type.
SaveGame::SaveGame() = default;
SaveGame::~SaveGame() = default;
SaveGame::SaveGame(SaveGame&&) noexcept = default;
SaveGame& SaveGame::operator=(SaveGame&&) noexcept = default;

// Can be called repeatedly: it creates only what is missing. A new table starts with one world
// holding one unlocked level; an existing table, even an empty one, is left as it is.
void SaveGame::Initialize() {
    if (!inventory) inventory.emplace();
    if (!levels) {
        levels = std::make_unique<ComposedLevelDataList>();
        levels->AddWorld();
        auto first = std::make_shared<LevelData>();
        first->unlocked = true;
        levels->AddLevel(0, std::move(first));
    }
}

SaveGame::LevelPtr SaveGame::GetLevelData(int world, int level) {
    Initialize();
    if (world >= 0 && level >= 0 && world < levels->GetWorldCount() &&
        static_cast<size_t>(level) < levels->GetLevels(world).size()) {
        LevelPtr& stored = levels->GetLevels(world)[static_cast<size_t>(level)];
        // Looking up a stored level also repairs it: an empty slot gets an entry, the very first
        // level is unlocked, and a missing ranking becomes three unset flags. Callers may
        // therefore use the pointer and its ranking without a test.
        if (!stored) stored = std::make_shared<LevelData>();
        if (world == 0 && level == 0) stored->unlocked = true;
        if (!stored->ranking) stored->ranking = Ranking(3, false);
        return stored;
    }
    // Changes made to this entry are lost unless the caller passes it to SetLevelData.
    return std::make_shared<LevelData>();
}

void SaveGame::SetLevelData(int world, int level, LevelPtr levelData) {
    Initialize();
    if (world < 0 || level < 0) return;
    while (levels->GetWorldCount() <= world) levels->AddWorld();
    // Storing at (1, 2) when only world 0 exists adds world 1, then three locked levels, and the
    // last of these is replaced below.
    while (levels->GetLevels(world).size() <= static_cast<size_t>(level)) {
        levels->AddLevel(world, std::make_shared<LevelData>());
    }
    levels->SetLevel(world, level, std::move(levelData));
}

void SaveGame::GetNextWorldAndLevel(int& world, int& level) {
    Initialize();
    // Scans from the last level of the last world backwards, so the first match is the highest.
    // With levels 0 and 1 finished and 2 unlocked, it gives 2. Going through GetLevelData ensures
    // that the first level counts as unlocked and that no slot is null.
    for (int w = levels->GetWorldCount() - 1; w >= 0; --w) {
        for (int l = static_cast<int>(levels->GetLevels(w).size()) - 1; l >= 0; --l) {
            LevelPtr data = GetLevelData(w, l);
            if (data->unlocked && !data->finished) {
                world = w;
                level = l;
                return;
            }
        }
    }
    world = 0;
    level = 0;
}

int SaveGame::GetTotalStarsCollected() const {
    if (!levels) return 0;
    int stars = 0;
    for (int w = 0; w < levels->GetWorldCount(); ++w) stars += CountStars(*levels, w);
    return stars;
}

int SaveGame::GetTotalStarsCollected(int world) const {
    if (!levels || world < 0 || world >= levels->GetWorldCount()) return 0;
    return CountStars(*levels, world);
}

void SaveGame::AddToDefaultCurrency(int32_t coins) { currency = WrappingAdd(currency, coins); }

bool SaveGame::SpendDefaultCurrency(int32_t amount) {
    // A balance of 100 can pay 30 and keep 70; a request for 120 returns false and leaves the 100
    // untouched.
    if (currency < amount) return false;
    currency = WrappingAdd(currency, static_cast<int32_t>(0u - static_cast<uint32_t>(amount)));
    return true;
}

// A negative amount takes items away: adding -5 to a total of 5 gives 0, and the merge then
// removes the entry.
void SaveGame::AddItemToInventory(std::string itemId, int32_t amount) {
    if (!inventory) inventory.emplace();
    inventory->Add(InventoryItem{std::move(itemId), amount});
    RevalidateInventory();
}

void SaveGame::RevalidateInventory() {
    if (!inventory) inventory.emplace();
    std::vector<InventoryItem> totals;
    // Maps an id to its position in totals. Entries with no id share one total of their own, whose
    // position is nullIndex; SIZE_MAX means none has been met.
    std::unordered_map<std::string, size_t> index;
    size_t nullIndex = SIZE_MAX;
    for (const InventoryItem& item : *inventory) {
        size_t at = nullIndex;
        if (item.itemId) {
            // totals.size() is the position the new total is about to take, so a fresh id must be
            // pushed at once to keep the map right.
            auto [it, fresh] = index.try_emplace(*item.itemId, totals.size());
            at = it->second;
            if (fresh) totals.push_back(InventoryItem{item.itemId, 0});
        } else if (nullIndex == SIZE_MAX) {
            at = nullIndex = totals.size();
            totals.push_back(InventoryItem{std::nullopt, 0});
        }
        totals[at].amount = WrappingAdd(totals[at].amount, item.amount);
    }
    Inventory merged;
    for (InventoryItem& item : totals) {
        // Tested after the summing so that negative entries can offset others: a 2, b 1, a 3, b -1
        // becomes a 5 alone.
        if (item.amount > 0) merged.Add(std::move(item));
    }
    inventory = std::move(merged);
}

// The merge replaces the whole list, so a pointer from an earlier call does not survive this one,
// nor a call to GetItemAmount.
SaveGame::InventoryItem* SaveGame::SearchItem(std::string_view itemId) {
    RevalidateInventory();
    for (InventoryItem& item : *inventory) {
        if (item.itemId && *item.itemId == itemId) return &item;
    }
    return nullptr;
}

int32_t SaveGame::GetItemAmount(std::string_view itemId) {
    const InventoryItem* item = SearchItem(itemId);
    return item ? item->amount : 0;
}

std::string SaveGame::ToString() {
    Initialize();
    return ToJson();
}

std::string SaveGame::ToJson() const { return SaveGameConverter::Text(*this); }

std::unique_ptr<SaveGame> SaveGame::FromJson(std::string_view json, std::string* error) {
    // With exceptions turned off, malformed text yields a discarded value, which is tested below.
    Json value = Json::parse(json.begin(), json.end(), nullptr, false);
    std::string why;
    auto save = std::make_unique<SaveGame>();
    if (value.is_discarded()) {
        why = "the text is not valid JSON";
    } else if (SaveGameConverter::Read(value, *save, why)) {
        return save;
    }
    if (error) *error = why;
    return nullptr;
}

}  // namespace OrvandiLib::Saving
