#include "framework/saving/SaveGameGraph.h"

#include <bit>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "engine/storage/nrbf/StreamWriter.h"
#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveGameLayouts.h"
#include "framework/saving/SharedSlab.h"

namespace OrvandiLib::Saving {

using namespace engine::nrbf;
using namespace StreamLayout;

namespace {

// ---- stream in the writer's own layout → record ----

// Reads by writing: the same StreamWriter calls as RecordWriter render what must come next, and the input
// must hold exactly those bytes; values are taken from the input where the writer would put them.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view in)
        // A level takes about 40 bytes of the stream with its ranking and its slot; the slab's first block is
        // sized by that, so the usual save costs one block for all its levels.
        : in_(in), w_(scratch_), slab_(in.size() / 40 + 1, sizeof(SaveGame::LevelData)) {
        w_.Reserve(4096);
        // Records of the writer's objects take 13 bytes and more; a smaller table keeps the allocation modest.
        queue_.reserve(in.size() / 16 + 4);
    }

    std::unique_ptr<SaveGame> Run(SaveGameGraph::Factory make) {
        w_.Header();
        if (!Sync()) return nullptr;
        std::unique_ptr<SaveGame> save = make(PeekRootClass());
        if (!save) return nullptr;
        if (!ClassRecord(w_.NextId(), RootLayout(*save)) || !I32(save->currency) || !F32(save->timePlayed)) return nullptr;
        if (!NullOr([&] {
                save->levels = std::make_unique<ComposedLevelDataList>();
                return New(Node::Table, save->levels.get());
            }))
            return nullptr;
        if (!NullOr([&] {
                save->inventory.emplace();
                return New(Node::ItemList, &pending_.emplace_back(Pending{&*save->inventory, nullptr, nullptr}));
            }))
            return nullptr;
        for (size_t next = 0; next < queue_.size(); ++next) {
            // A copy: reading may queue more nodes and move the queue. Levels and their rankings, most of a
            // save, skip the general dispatch.
            const Node node = queue_[next];
            bool ok = node.kind == Node::Level ? LevelRecord(node) : node.kind == Node::Ranking ? RankingRecord(node) : Read(node);
            if (!ok) return nullptr;
        }
        if (!Expect(RecordType::MessageEnd)) return nullptr;
        return save;
    }

private:
    struct Node {
        enum Kind { Table, WorldList, LevelList, ItemList, WorldArray, LevelArray, ItemArray, Wrapper, Level, Ranking, Item };
        Kind kind;
        void* p;
        int32_t id;
    };
    // A list read before its elements: where they go and what its record said.
    struct Pending {
        SaveGame::Inventory* items;
        SerialList<ComposedLevelDataList::WrapperPtr>* worlds;
        SerialList<SaveGame::LevelPtr>* levels;
        int32_t size = 0;
        int32_t version = 0;
    };

    size_t Left() const { return in_.size() - pos_; }
    // The input must hold what the writer rendered since the last check.
    bool Sync() {
        std::string_view expected = w_.Written().substr(checked_);
        if (Left() < expected.size() || in_.compare(pos_, expected.size(), expected) != 0) return false;
        pos_ += expected.size();
        checked_ = w_.Written().size();
        return true;
    }
    // A raw value, taken from the input where the writer puts it. Small fixed records (references, nulls,
    // strings) are checked directly as well; only class and array descriptions are rendered and compared.
    bool Raw(uint64_t& v, int width) {
        if (Left() < static_cast<size_t>(width)) return false;
        if (width == 4) {
            v = Load32(in_.data() + pos_);
            pos_ += 4;
            return true;
        }
        v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_ + static_cast<size_t>(i)])) << (8 * i);
        pos_ += static_cast<size_t>(width);
        return true;
    }
    // A class record: a reference to the class's description when it has one, else the description itself.
    bool ClassRecord(int32_t id, const LayoutPtr& layout) {
        if (int32_t describedBy = w_.DescribedBy(*layout)) {
            if (Peek() != static_cast<uint8_t>(RecordType::ClassWithId) || PeekI32(1) != id || PeekI32(5) != describedBy) return false;
            pos_ += 9;
            return true;
        }
        w_.ClassRecord(id, layout);
        return Sync();
    }
    bool Expect(RecordType tag) {
        if (Peek() != static_cast<uint8_t>(tag)) return false;
        ++pos_;
        return true;
    }
    bool ExpectReference(int32_t id) {
        if (Peek() != static_cast<uint8_t>(RecordType::MemberReference) || PeekI32(1) != id) return false;
        pos_ += 5;
        return true;
    }
    bool ExpectNulls(uint64_t count) {
        if (count == 0) return true;
        if (count == 1) return Expect(RecordType::ObjectNull);
        if (count < 256) {
            if (Peek() != static_cast<uint8_t>(RecordType::ObjectNullMultiple256) || Peek(1) != count) return false;
            pos_ += 2;
            return true;
        }
        if (Peek() != static_cast<uint8_t>(RecordType::ObjectNullMultiple) || static_cast<uint64_t>(PeekI32(1)) != count) return false;
        pos_ += 5;
        return true;
    }
    bool I32(int32_t& out) {
        uint64_t v;
        if (!Raw(v, 4)) return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    bool F32(float& out) {
        uint64_t v;
        if (!Raw(v, 4)) return false;
        out = std::bit_cast<float>(static_cast<uint32_t>(v));
        return true;
    }
    bool Bool(bool& out) {
        uint64_t v;
        if (!Raw(v, 1)) return false;
        out = v != 0;
        return true;
    }
    uint8_t Peek(size_t ahead = 0) const { return Left() > ahead ? static_cast<uint8_t>(in_[pos_ + ahead]) : 0xFF; }
    int32_t PeekI32(size_t ahead) const {
        if (Left() < ahead + 4) return -1;
        return static_cast<int32_t>(Load32(in_.data() + pos_ + ahead));
    }
    // Four little-endian bytes; one load where the machine is little-endian.
    static uint32_t Load32(const char* p) {
        uint32_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p, 4);
        } else {
            for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
        }
        return v;
    }

    // The root's class name, found past the library records that precede its record.
    std::string_view PeekRootClass() const {
        size_t at = pos_;
        auto str = [&](std::string_view& out) {
            if (at >= in_.size() || static_cast<uint8_t>(in_[at]) >= 0x80) return false;
            size_t n = static_cast<uint8_t>(in_[at++]);
            if (in_.size() - at < n) return false;
            out = in_.substr(at, n);
            at += n;
            return true;
        };
        std::string_view name;
        while (at < in_.size() && static_cast<uint8_t>(in_[at]) == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            at += 5;
            if (!str(name)) return {};
        }
        if (at + 5 > in_.size() || static_cast<uint8_t>(in_[at]) != static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes)) return {};
        at += 5;
        return str(name) ? name : std::string_view{};
    }

    // A member that is null or refers to a new object (built by make, which queues it).
    template <class Make>
    bool NullOr(Make make) {
        if (Expect(RecordType::ObjectNull)) return true;
        return make();
    }
    bool New(Node::Kind kind, void* p) {
        int32_t id = w_.NextId();
        queue_.push_back(Node{kind, p, id});
        return ExpectReference(id);
    }

    bool List(Pending& list, const LayoutPtr& layout, ElementClass elementClass, Node::Kind arrayKind, int32_t id) {
        if (!ClassRecord(id, layout) || Peek() != static_cast<uint8_t>(RecordType::MemberReference)) return false;
        int32_t target = PeekI32(1);
        if (emptyArrays_[elementClass] != 0 && target == emptyArrays_[elementClass]) {
            if (!ExpectReference(target) || !I32(list.size) || !I32(list.version) || list.size != 0) return false;
            Restore(list, 0);
            return true;
        }
        return New(arrayKind, &list) && I32(list.size) && I32(list.version);
    }

    void Restore(Pending& list, int32_t capacity) {
        if (list.items) *list.items = SaveGame::Inventory::Restore(std::move(items_), capacity, list.version);
        if (list.worlds) *list.worlds = SerialList<ComposedLevelDataList::WrapperPtr>::Restore(std::move(worlds_), capacity, list.version);
        if (list.levels) *list.levels = SerialList<SaveGame::LevelPtr>::Restore(std::move(levels_), capacity, list.version);
        items_.clear();
        worlds_.clear();
        levels_.clear();
    }

    // An element: a reference to a new object, or to one already read (an entry held in two places). Entries
    // are found by id through the slot that holds them: `out` is reserved for the whole array before its first
    // element and then moved, never copied, into its list, so the slot stays put for the rest of the read.
    template <class T>
    bool Element(Node::Kind kind, std::vector<std::shared_ptr<T>>& out, std::vector<const std::shared_ptr<T>*>& byId) {
        if (Left() < 5 || static_cast<uint8_t>(in_[pos_]) != static_cast<uint8_t>(RecordType::MemberReference)) return false;
        int32_t target = static_cast<int32_t>(Load32(in_.data() + pos_ + 1));
        pos_ += 5;
        if (target > 0 && static_cast<size_t>(target) < byId.size() && byId[static_cast<size_t>(target)]) {
            out.push_back(*byId[static_cast<size_t>(target)]);
            return true;
        }
        // Otherwise the reference is to the next object, as a new entry's is.
        int32_t id = w_.NextId();
        if (target != id) return false;
        std::shared_ptr<T> object = slab_.Make<T>();
        queue_.push_back(Node{kind, object.get(), id});
        if (byId.size() <= static_cast<size_t>(id)) byId.resize(static_cast<size_t>(id) * 2 + 16, nullptr);
        out.push_back(std::move(object));
        byId[static_cast<size_t>(id)] = &out.back();
        return true;
    }

    template <class Each>
    bool Array(Pending& list, ElementClass elementClass, int32_t id, Each each) {
        // The length is what the header says; the rest of the header must be the writer's.
        int32_t capacity = PeekI32(10);
        if (capacity < list.size || capacity < 0 || static_cast<size_t>(list.size) > Left() / 5) return false;
        if (list.items) items_.reserve(static_cast<size_t>(list.size));
        if (list.worlds) worlds_.reserve(static_cast<size_t>(list.size));
        if (list.levels) levels_.reserve(static_cast<size_t>(list.size));
        w_.ArrayRecord(id, L().elements[elementClass], capacity);
        if (!Sync()) return false;
        if (capacity == 0) {
            // The writer writes an empty array only as the one all empty lists of its class share.
            if (emptyArrays_[elementClass] != 0) return false;
            emptyArrays_[elementClass] = id;
        }
        for (int32_t i = 0; i < list.size; ++i) {
            if (!each()) return false;
        }
        if (!ExpectNulls(static_cast<uint64_t>(capacity - list.size))) return false;
        Restore(list, capacity);
        return true;
    }

    // A level in the usual case: the short class record, two flags, the ranking (a null, or a reference to the
    // array read next) and the time, checked and taken in one go. The first level (which describes the class)
    // and a stream too short for the longest form take the checks one by one.
    bool LevelRecord(const Node& node) {
        int32_t describedBy = w_.DescribedBy(*L().level);
        if (describedBy == 0 || Left() < 20) return Read(node);
        auto& level = *static_cast<SaveGame::LevelData*>(node.p);
        const char* p = in_.data() + pos_;
        if (static_cast<uint8_t>(p[0]) != static_cast<uint8_t>(RecordType::ClassWithId) ||
            Load32(p + 1) != static_cast<uint32_t>(node.id) || Load32(p + 5) != static_cast<uint32_t>(describedBy)) {
            return false;
        }
        level.unlocked = p[9] != 0;
        level.finished = p[10] != 0;
        size_t at = 12;
        if (static_cast<uint8_t>(p[11]) == static_cast<uint8_t>(RecordType::ObjectNull)) {
            level.ranking.reset();
        } else {
            if (!level.ranking) level.ranking.emplace();
            int32_t id = w_.NextId();
            queue_.push_back(Node{Node::Ranking, &*level.ranking, id});
            if (static_cast<uint8_t>(p[11]) != static_cast<uint8_t>(RecordType::MemberReference) ||
                Load32(p + 12) != static_cast<uint32_t>(id)) {
                return false;
            }
            at = 16;
        }
        level.bestTime = std::bit_cast<float>(Load32(p + at));
        pos_ += at + 4;
        return true;
    }

    // An array of flags: tag, id, length and element type, then one byte a flag.
    bool RankingRecord(const Node& node) {
        auto& flags = *static_cast<SaveGame::Ranking*>(node.p);
        int32_t length = PeekI32(5);
        if (length < 0 || static_cast<size_t>(length) > Left()) return false;
        if (Peek() != static_cast<uint8_t>(RecordType::ArraySinglePrimitive) || PeekI32(1) != node.id ||
            Peek(9) != static_cast<uint8_t>(PrimitiveType::Boolean)) {
            return false;
        }
        pos_ += 10;
        if (Left() < static_cast<size_t>(length)) return false;
        flags.AssignBytes(reinterpret_cast<const unsigned char*>(in_.data() + pos_), static_cast<size_t>(length));
        pos_ += static_cast<size_t>(length);
        return true;
    }

    bool Read(const Node& node) {
        const Layouts& l = L();
        switch (node.kind) {
            case Node::Table:
                return ClassRecord(node.id, l.table) && New(Node::WorldList, &pending_.emplace_back(Pending{
                                          nullptr, &static_cast<ComposedLevelDataList*>(node.p)->levels, nullptr}));
            case Node::WorldList:
                return List(*static_cast<Pending*>(node.p), l.wrapperList, kWorlds, Node::WorldArray, node.id);
            case Node::LevelList:
                return List(*static_cast<Pending*>(node.p), l.levelList, kLevels, Node::LevelArray, node.id);
            case Node::ItemList:
                return List(*static_cast<Pending*>(node.p), l.itemList, kItems, Node::ItemArray, node.id);
            case Node::WorldArray:
                return Array(*static_cast<Pending*>(node.p), kWorlds, node.id,
                             [this] { return Element(Node::Wrapper, worlds_, wrappersById_); });
            case Node::LevelArray:
                return Array(*static_cast<Pending*>(node.p), kLevels, node.id,
                             [this] { return Element(Node::Level, levels_, levelsById_); });
            case Node::ItemArray:
                // Entries are held by value: each item node fills its slot in place, which stays put because the
                // slots are reserved in advance and the vector is moved, not copied, into the list.
                return Array(*static_cast<Pending*>(node.p), kItems, node.id, [this] {
                    items_.emplace_back();
                    return New(Node::Item, &items_.back());
                });
            case Node::Wrapper:
                return ClassRecord(node.id, l.wrapper) && New(Node::LevelList, &pending_.emplace_back(Pending{
                                          nullptr, nullptr, &static_cast<ComposedLevelDataList::Wrapper*>(node.p)->list}));
            case Node::Level: {
                auto& level = *static_cast<SaveGame::LevelData*>(node.p);
                if (!ClassRecord(node.id, l.level) || !Bool(level.unlocked) || !Bool(level.finished)) return false;
                // A new entry already holds a ranking array to read into.
                if (Expect(RecordType::ObjectNull)) {
                    level.ranking.reset();
                } else {
                    if (!level.ranking) level.ranking.emplace();
                    if (!New(Node::Ranking, &*level.ranking)) return false;
                }
                return F32(level.bestTime);
            }
            case Node::Ranking: return RankingRecord(node);
            case Node::Item: {
                auto& item = *static_cast<SaveGame::InventoryItem*>(node.p);
                if (!ClassRecord(node.id, l.item)) return false;
                if (Peek() == static_cast<uint8_t>(RecordType::BinaryObjectString)) {
                    // Plain ASCII only: anything else goes through the general reader, which repairs bad text.
                    size_t n = Peek(5);
                    if (n >= 0x80 || Left() < 6 + n) return false;
                    std::string_view text = in_.substr(pos_ + 6, n);
                    for (char c : text) {
                        if (static_cast<unsigned char>(c) >= 0x80) return false;
                    }
                    if (PeekI32(1) != w_.NextId()) return false;
                    item.itemId = std::string(text);
                    pos_ += 6 + n;
                } else if (!Expect(RecordType::ObjectNull)) {
                    return false;
                }
                return I32(item.amount);
            }
        }
        return false;
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::string scratch_;
    StreamWriter w_;
    size_t checked_ = 0;
    std::vector<Node> queue_;
    std::deque<Pending> pending_;  // stable addresses
    int32_t emptyArrays_[3] = {};  // by element class: the id of the empty array its lists share, or 0
    std::vector<SaveGame::InventoryItem> items_;
    std::vector<ComposedLevelDataList::WrapperPtr> worlds_;
    std::vector<SaveGame::LevelPtr> levels_;
    SharedSlab slab_;  // the levels and worlds read
    std::vector<const ComposedLevelDataList::WrapperPtr*> wrappersById_;
    std::vector<const SaveGame::LevelPtr*> levelsById_;
};

}  // namespace

std::unique_ptr<SaveGame> SaveGameGraph::ReadWritersLayout(std::string_view bytes, Factory make) {
    try {
        return LayoutReader(bytes).Run(make);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace OrvandiLib::Saving
