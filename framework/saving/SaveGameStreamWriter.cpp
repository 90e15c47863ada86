/*
 * Turns a save record into a binary object stream, breadth first. Run writes the root record,
 * whose levels and inventory, when present, become references to objects put in a queue; Write
 * then emits the queued objects in turn, and many of them queue further ones. An object's id is
 * drawn when it is first referred to and travels with the queue entry to the record that comes
 * later. The queue holds bare pointers into the save, so the save must stay unchanged until Run
 * returns.
 */
#include "framework/saving/SaveGameGraph.h"

#include <bit>
#include <unordered_map>

#include "engine/storage/nrbf/StreamWriter.h"
#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveGameLayouts.h"

namespace OrvandiLib::Saving {

using namespace engine::nrbf;
using namespace StreamLayout;

namespace {

// ---- record → stream, in the writer's order ----

class RecordWriter {
public:
    RecordWriter(std::string& out) : w_(out) {}

    void Run(const SaveGame& save) {
        size_t estimate = Estimate(save);
        w_.Reserve(64 + 24 * estimate);
        queue_.reserve(estimate);
        w_.Header();
        auto root = RootLayout(save);
        w_.ClassRecord(w_.NextId(), root);
        w_.RawPrimitive(Primitive::Int32(save.currency), PrimitiveType::Int32);
        w_.RawPrimitive(Primitive::Single(save.timePlayed), PrimitiveType::Single);
        if (save.levels) Queue(Node::Table, save.levels.get());
        else w_.Null();
        if (save.inventory) Queue(Node::ItemList, &*save.inventory);
        else w_.Null();
        // Write appends to queue_ while this loop runs, so the size is read again each round and
        // entries are reached by index; an iterator would dangle once the vector reallocates.
        for (size_t next = 0; next < queue_.size(); ++next) Write(queue_[next]);
        w_.End();
    }


private:
    struct Node {
        enum Kind { Table, WorldList, LevelList, ItemList, WorldArray, LevelArray, ItemArray, EmptyArray, Wrapper, Level, Ranking, Item };
        Kind kind;
        // Points into the save; kind tells Write which type to cast it back to. It is null for
        // EmptyArray.
        const void* p;
        int32_t id;
    };

    // A rough object count for reserving memory: an inventory of 3 items and no levels gives 8 + 6
    // = 14, so Run reserves 64 + 24 * 14 = 400 bytes. The length of item texts is not counted.
    static size_t Estimate(const SaveGame& save) {
        size_t n = 8 + (save.inventory ? 2 * save.inventory->size() : 0);
        if (save.levels) {
            for (const auto& world : save.levels->levels) n += 3 + (world ? 2 * world->list.size() : 0);
        }
        return n;
    }

    // A reference to an object written later, in the order of first references.
    void Queue(Node::Kind kind, const void* p) {
        int32_t id = w_.NextId();
        queue_.push_back(Node{kind, p, id});
        w_.Reference(id);
    }

    // Entries held in more than one place are written once and referred to after.
    template <class T>
    void QueueShared(Node::Kind kind, const std::shared_ptr<T>& p) {
        if (!p) {
            ++pendingNulls_;
            return;
        }
        w_.Nulls(pendingNulls_);
        pendingNulls_ = 0;
        // An entry that stands twice in the save has at least two owners, so one with a single
        // owner skips the map lookup. The first meeting stores the id of its queue entry; later
        // ones only refer to it.
        if (p.use_count() > 1) {
            auto [it, fresh] = shared_.try_emplace(p.get(), 0);
            if (!fresh) {
                w_.Reference(it->second);
                return;
            }
            Queue(kind, p.get());
            it->second = queue_.back().id;
            return;
        }
        Queue(kind, p.get());
    }

    template <class T>
    void List(const SerialList<T>& list, const LayoutPtr& layout, ElementClass elementClass, Node::Kind arrayKind) {
        w_.ClassRecord(current_, layout);
        // The test is on capacity, not size: a list that has room but no entries still gets an
        // array of its own, made up of nulls.
        if (list.capacity() == 0) {
            // Lists that never grew share one empty array per element class.
            int32_t& shared = emptyArrays_[elementClass];
            if (shared == 0) {
                Queue(Node::EmptyArray, nullptr);
                shared = queue_.back().id;
            } else {
                w_.Reference(shared);
            }
        } else {
            Queue(arrayKind, &list);
        }
        w_.RawPrimitive(Primitive::Int32(static_cast<int32_t>(list.size())), PrimitiveType::Int32);
        w_.RawPrimitive(Primitive::Int32(list.version()), PrimitiveType::Int32);
    }

    void ArrayHeader(ElementClass elementClass, int32_t length) {
        w_.ArrayRecord(current_, L().elements[elementClass], length);
    }

    template <class T, class Each>
    void Array(const SerialList<T>& list, ElementClass elementClass, Each each) {
        ArrayHeader(elementClass, list.capacity());
        pendingNulls_ = 0;
        for (const T& e : list) each(e);
        // The array is as long as the capacity, and unused slots join the nulls still pending.
        // With capacity 4 and entries a, null, b, the two references are preceded by runs of 0 and
        // 1, and this call gets 0 + 4 - 3 = 1.
        w_.Nulls(pendingNulls_ + static_cast<uint64_t>(list.capacity()) - list.size());
        pendingNulls_ = 0;
    }

    // Takes the node by value: the cases below push to queue_, which may move its storage and
    // would leave a reference dangling.
    void Write(Node node) {
        current_ = node.id;
        const Layouts& l = L();
        switch (node.kind) {
            case Node::Table:
                w_.ClassRecord(current_, l.table);
                Queue(Node::WorldList, &static_cast<const ComposedLevelDataList*>(node.p)->levels);
                break;
            case Node::WorldList:
                List(*static_cast<const SerialList<ComposedLevelDataList::WrapperPtr>*>(node.p), l.wrapperList,
                     kWorlds, Node::WorldArray);
                break;
            case Node::LevelList:
                List(*static_cast<const SerialList<SaveGame::LevelPtr>*>(node.p), l.levelList, kLevels,
                     Node::LevelArray);
                break;
            case Node::ItemList:
                List(*static_cast<const SaveGame::Inventory*>(node.p), l.itemList, kItems, Node::ItemArray);
                break;
            case Node::WorldArray:
                Array(*static_cast<const SerialList<ComposedLevelDataList::WrapperPtr>*>(node.p), kWorlds,
                      [this](const ComposedLevelDataList::WrapperPtr& w) { QueueShared(Node::Wrapper, w); });
                break;
            case Node::LevelArray:
                Array(*static_cast<const SerialList<SaveGame::LevelPtr>*>(node.p), kLevels,
                      [this](const SaveGame::LevelPtr& level) { QueueShared(Node::Level, level); });
                break;
            case Node::ItemArray:
                Array(*static_cast<const SaveGame::Inventory*>(node.p), kItems,
                      [this](const SaveGame::InventoryItem& item) { Queue(Node::Item, &item); });
                break;
            case Node::EmptyArray:
                // The node carries no pointer, so its element class is found by the id that List
                // stored.
                for (ElementClass k : {kWorlds, kLevels, kItems}) {
                    if (emptyArrays_[k] == current_) ArrayHeader(k, 0);
                }
                break;
            case Node::Wrapper:
                w_.ClassRecord(current_, l.wrapper);
                Queue(Node::LevelList, &static_cast<const ComposedLevelDataList::Wrapper*>(node.p)->list);
                break;
            case Node::Level: {
                const auto& level = *static_cast<const SaveGame::LevelData*>(node.p);
                w_.ClassRecord(current_, l.level);
                // The members in one reservation: two flags, the ranking (a reference or a null), the time.
                int32_t ranking = 0;
                // Queue would write the reference at once, ahead of the two flags, so the id is
                // drawn and the node queued by hand.
                if (level.ranking) {
                    ranking = w_.NextId();
                    queue_.push_back(Node{Node::Ranking, &*level.ranking, ranking});
                }
                // Two flags, a type byte and four bytes of time make 7; a ranking adds the four
                // bytes of its id, making 11.
                char* p = w_.Room(ranking ? 11 : 7);
                *p++ = level.unlocked ? 1 : 0;
                *p++ = level.finished ? 1 : 0;
                if (ranking) {
                    *p++ = static_cast<char>(RecordType::MemberReference);
                    StreamWriter::Put32(p, static_cast<uint32_t>(ranking));
                    p += 4;
                } else {
                    *p++ = static_cast<char>(RecordType::ObjectNull);
                }
                StreamWriter::Put32(p, std::bit_cast<uint32_t>(level.bestTime));
                break;
            }
            case Node::Ranking: {
                const auto& flags = *static_cast<const SaveGame::Ranking*>(node.p);
                // What ArrayRecord writes for a single-dimension primitive array, without the general path.
                char* p = w_.Room(10 + flags.size());
                // Type byte, id, length and element type take 1 + 4 + 4 + 1 = 10 bytes, then one
                // byte per flag: three flags make 13.
                p[0] = static_cast<char>(RecordType::ArraySinglePrimitive);
                StreamWriter::Put32(p + 1, static_cast<uint32_t>(current_));
                StreamWriter::Put32(p + 5, static_cast<uint32_t>(flags.size()));
                p[9] = static_cast<char>(PrimitiveType::Boolean);
                for (size_t i = 0; i < flags.size(); ++i) p[10 + i] = flags[i] ? 1 : 0;
                break;
            }
            case Node::Item: {
                const auto& item = *static_cast<const SaveGame::InventoryItem*>(node.p);
                w_.ClassRecord(current_, l.item);
                if (item.itemId) w_.String(w_.NextId(), *item.itemId);
                else w_.Null();
                w_.RawPrimitive(Primitive::Int32(item.amount), PrimitiveType::Int32);
                break;
            }
        }
    }

    StreamWriter w_;
    std::vector<Node> queue_;
    int32_t current_ = 0;
    uint64_t pendingNulls_ = 0;
    std::unordered_map<const void*, int32_t> shared_;
    int32_t emptyArrays_[3] = {};  // by element class: the id of the empty array its lists share, or 0
};

}  // namespace

// A new writer for each call: ids, shared entries and empty arrays belong to one stream and must
// not carry over.
void SaveGameGraph::Write(const SaveGame& save, std::string& out) {
    out.clear();
    RecordWriter(out).Run(save);
}

}  // namespace OrvandiLib::Saving
