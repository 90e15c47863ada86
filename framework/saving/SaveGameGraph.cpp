#include "framework/saving/SaveGameGraph.h"

#include <array>
#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "engine/storage/nrbf/StreamWriter.h"
#include "framework/saving/ComposedLevelDataList.h"

namespace OrvandiLib::Saving {

using namespace engine::nrbf;

namespace {

const std::string kLibrary(SaveGame::kLibrary);

std::shared_ptr<ClassLayout> MakeLayout(std::string_view name, std::string library, std::vector<Member> members) {
    auto layout = std::make_shared<ClassLayout>();
    layout->name = std::string(name);
    layout->library = std::move(library);
    layout->members = std::move(members);
    return layout;
}

LayoutPtr ListLayout(std::string_view element) {
    return MakeLayout(SaveGameGraph::ListClassName(element), "",
                      {{"_items", TypeRef::OfClass(std::string(element) + "[]", kLibrary)},
                       {"_size", TypeRef::OfPrimitive(PrimitiveType::Int32)},
                       {"_version", TypeRef::OfPrimitive(PrimitiveType::Int32)}});
}

struct Layouts {
    LayoutPtr table = MakeLayout(SaveGameGraph::kTableClass, kLibrary,
                                 {{"levels", TypeRef::OfSystemClass(SaveGameGraph::ListClassName(SaveGameGraph::kWrapperClass))}});
    LayoutPtr wrapper = MakeLayout(SaveGameGraph::kWrapperClass, kLibrary,
                                   {{"list", TypeRef::OfSystemClass(SaveGameGraph::ListClassName(SaveGameGraph::kLevelDataClass))}});
    LayoutPtr level = MakeLayout(SaveGameGraph::kLevelDataClass, kLibrary,
                                 {{"unlocked", TypeRef::OfPrimitive(PrimitiveType::Boolean)},
                                  {"finished", TypeRef::OfPrimitive(PrimitiveType::Boolean)},
                                  {"ranking", TypeRef::OfPrimitiveArray(PrimitiveType::Boolean)},
                                  {"bestTime", TypeRef::OfPrimitive(PrimitiveType::Single)}});
    LayoutPtr item = MakeLayout(SaveGameGraph::kInventoryItemClass, kLibrary,
                                {{"itemId", TypeRef::OfString()}, {"amount", TypeRef::OfPrimitive(PrimitiveType::Int32)}});
    LayoutPtr wrapperList = ListLayout(SaveGameGraph::kWrapperClass);
    LayoutPtr levelList = ListLayout(SaveGameGraph::kLevelDataClass);
    LayoutPtr itemList = ListLayout(SaveGameGraph::kInventoryItemClass);
};

const Layouts& L() {
    static const Layouts layouts;
    return layouts;
}

// ---- record → graph ----

class Builder {
public:
    explicit Builder(Graph& graph) : graph_(graph) {}

    // A list's object: its elements array has the list's capacity; a list that never grew shares one empty
    // array with every other such list of its element class, as the runtime's lists do.
    template <class T, class Element>
    Value List(const LayoutPtr& layout, std::string_view elementClass, const SerialList<T>& list, Element element) {
        Value items;
        if (list.capacity() == 0) {
            auto [it, fresh] = emptyArrays_.try_emplace(std::string(elementClass), 0);
            if (fresh) it->second = graph_.Add(Array(elementClass, 0));
            items = Ref{it->second};
        } else {
            ArrayObject array = Array(elementClass, list.capacity());
            array.items.reserve(list.size() + 1);
            for (const T& e : list) array.items.push_back(element(e));
            if (static_cast<size_t>(list.capacity()) > list.size()) {
                array.items.push_back(NullRun{static_cast<uint32_t>(static_cast<size_t>(list.capacity()) - list.size())});
            }
            items = Ref{graph_.Add(std::move(array))};
        }
        return Ref{graph_.Add(ClassObject{layout, {items, Primitive::Int32(static_cast<int32_t>(list.size())),
                                                   Primitive::Int32(list.version())}})};
    }

    Value Level(const SaveGame::LevelPtr& level) {
        if (!level) return Null{};
        // Only an entry held in more than one place can be met twice.
        bool mayRepeat = level.use_count() > 1;
        auto it = mayRepeat ? shared_.try_emplace(level.get(), 0).first : shared_.end();
        if (mayRepeat && it->second != 0) return Ref{it->second};
        Value ranking = Null{};
        if (level->ranking) {
            ArrayObject flags;
            flags.element = TypeRef::OfPrimitive(PrimitiveType::Boolean);
            flags.lengths = {static_cast<int32_t>(level->ranking->size())};
            for (bool b : *level->ranking) flags.items.emplace_back(Primitive::Boolean(b));
            ranking = Ref{graph_.Add(std::move(flags))};
        }
        int32_t id = graph_.Add(ClassObject{L().level, {Primitive::Boolean(level->unlocked), Primitive::Boolean(level->finished),
                                                         ranking, Primitive::Single(level->bestTime)}});
        if (mayRepeat) it->second = id;
        return Ref{id};
    }

    Value Wrapper(const ComposedLevelDataList::WrapperPtr& wrapper) {
        if (!wrapper) return Null{};
        auto [it, fresh] = shared_.try_emplace(wrapper.get(), 0);
        if (!fresh) return Ref{it->second};
        Value list = List(L().levelList, SaveGameGraph::kLevelDataClass, wrapper->list,
                          [this](const SaveGame::LevelPtr& l) { return Level(l); });
        it->second = graph_.Add(ClassObject{L().wrapper, {list}});
        return Ref{it->second};
    }

    Value Item(const SaveGame::InventoryItem& item) {
        Value id = Null{};
        if (item.itemId) id = Ref{graph_.Add(StringObject{*item.itemId})};
        return Ref{graph_.Add(ClassObject{L().item, {id, Primitive::Int32(item.amount)}})};
    }

private:
    static ArrayObject Array(std::string_view elementClass, int32_t length) {
        ArrayObject array;
        array.element = TypeRef::OfClass(std::string(elementClass), kLibrary);
        array.lengths = {length};
        return array;
    }

    Graph& graph_;
    std::unordered_map<std::string, int32_t> emptyArrays_;
    std::unordered_map<const void*, int32_t> shared_;
};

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
        for (size_t next = 0; next < queue_.size(); ++next) Write(queue_[next]);
        w_.End();
    }

    static LayoutPtr RootLayout(const SaveGame& save) {
        return MakeLayout(save.StoredClassName(), std::string(save.StoredLibrary()),
                          {{"currency", TypeRef::OfPrimitive(PrimitiveType::Int32)},
                           {"timePlayed", TypeRef::OfPrimitive(PrimitiveType::Single)},
                           {"levels", TypeRef::OfClass(std::string(SaveGameGraph::kTableClass), kLibrary)},
                           {"inventory", TypeRef::OfSystemClass(SaveGameGraph::ListClassName(SaveGameGraph::kInventoryItemClass))}});
    }

private:
    struct Node {
        enum Kind { Table, WorldList, LevelList, ItemList, WorldArray, LevelArray, ItemArray, EmptyArray, Wrapper, Level, Ranking, Item };
        Kind kind;
        const void* p;
        int32_t id;
    };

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
    void List(const SerialList<T>& list, const LayoutPtr& layout, std::string_view elementClass, Node::Kind arrayKind) {
        w_.ClassRecord(current_, layout);
        if (list.capacity() == 0) {
            // Lists that never grew share one empty array per element class.
            int32_t& shared = emptyArrays_[std::string(elementClass)];
            if (shared == 0) {
                Queue(Node::EmptyArray, elementClass.data());
                shared = queue_.back().id;
                emptyClass_[shared] = elementClass;
            } else {
                w_.Reference(shared);
            }
        } else {
            Queue(arrayKind, &list);
        }
        w_.RawPrimitive(Primitive::Int32(static_cast<int32_t>(list.size())), PrimitiveType::Int32);
        w_.RawPrimitive(Primitive::Int32(list.version()), PrimitiveType::Int32);
    }

    void ArrayHeader(std::string_view elementClass, int32_t length) {
        arrayShape_.element = TypeRef::OfClass(std::string(elementClass), kLibrary);
        arrayShape_.lengths = {length};
        w_.ArrayRecord(current_, arrayShape_);
    }

    template <class T, class Each>
    void Array(const SerialList<T>& list, std::string_view elementClass, Each each) {
        ArrayHeader(elementClass, list.capacity());
        pendingNulls_ = 0;
        for (const T& e : list) each(e);
        w_.Nulls(pendingNulls_ + static_cast<uint64_t>(list.capacity()) - list.size());
        pendingNulls_ = 0;
    }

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
                     SaveGameGraph::kWrapperClass, Node::WorldArray);
                break;
            case Node::LevelList:
                List(*static_cast<const SerialList<SaveGame::LevelPtr>*>(node.p), l.levelList, SaveGameGraph::kLevelDataClass,
                     Node::LevelArray);
                break;
            case Node::ItemList:
                List(*static_cast<const SaveGame::Inventory*>(node.p), l.itemList, SaveGameGraph::kInventoryItemClass, Node::ItemArray);
                break;
            case Node::WorldArray:
                Array(*static_cast<const SerialList<ComposedLevelDataList::WrapperPtr>*>(node.p), SaveGameGraph::kWrapperClass,
                      [this](const ComposedLevelDataList::WrapperPtr& w) { QueueShared(Node::Wrapper, w); });
                break;
            case Node::LevelArray:
                Array(*static_cast<const SerialList<SaveGame::LevelPtr>*>(node.p), SaveGameGraph::kLevelDataClass,
                      [this](const SaveGame::LevelPtr& level) { QueueShared(Node::Level, level); });
                break;
            case Node::ItemArray:
                Array(*static_cast<const SaveGame::Inventory*>(node.p), SaveGameGraph::kInventoryItemClass,
                      [this](const SaveGame::InventoryItem& item) { Queue(Node::Item, &item); });
                break;
            case Node::EmptyArray: ArrayHeader(emptyClass_[current_], 0); break;
            case Node::Wrapper:
                w_.ClassRecord(current_, l.wrapper);
                Queue(Node::LevelList, &static_cast<const ComposedLevelDataList::Wrapper*>(node.p)->list);
                break;
            case Node::Level: {
                const auto& level = *static_cast<const SaveGame::LevelData*>(node.p);
                w_.ClassRecord(current_, l.level);
                w_.RawPrimitive(Primitive::Boolean(level.unlocked), PrimitiveType::Boolean);
                w_.RawPrimitive(Primitive::Boolean(level.finished), PrimitiveType::Boolean);
                if (level.ranking) Queue(Node::Ranking, &*level.ranking);
                else w_.Null();
                w_.RawPrimitive(Primitive::Single(level.bestTime), PrimitiveType::Single);
                break;
            }
            case Node::Ranking: {
                const auto& flags = *static_cast<const std::vector<bool>*>(node.p);
                // What ArrayRecord writes for a single-dimension primitive array, without the general path.
                w_.U8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
                w_.I32(current_);
                w_.I32(static_cast<int32_t>(flags.size()));
                w_.U8(static_cast<uint8_t>(PrimitiveType::Boolean));
                for (bool b : flags) w_.U8(b ? 1 : 0);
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
    std::unordered_map<std::string, int32_t> emptyArrays_;
    std::unordered_map<int32_t, std::string_view> emptyClass_;
    ArrayObject arrayShape_;
};

// ---- stream in the writer's own layout → record ----

// Reads by writing: the same StreamWriter calls as RecordWriter render what must come next, and the input
// must hold exactly those bytes; values are taken from the input where the writer would put them.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view in) : in_(in), w_(scratch_) {
        w_.Reserve(4096);
        // Records of the writer's objects take 13 bytes and more; a smaller table keeps the allocation modest.
        queue_.reserve(in.size() / 16 + 4);
    }

    std::unique_ptr<SaveGame> Run(SaveGameGraph::Factory make) {
        w_.Header();
        if (!Sync()) return nullptr;
        std::unique_ptr<SaveGame> save = make(PeekRootClass());
        if (!save) return nullptr;
        if (!ClassRecord(w_.NextId(), RecordWriter::RootLayout(*save)) || !I32(save->currency) || !F32(save->timePlayed)) return nullptr;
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
            if (!Read(queue_[next])) return nullptr;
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
        out = Primitive{v, PrimitiveType::Single}.AsSingle();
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
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in_[pos_ + ahead + i])) << (8 * i);
        return static_cast<int32_t>(v);
    }

    // The root's class name, found past the library records that precede its record.
    std::string PeekRootClass() const {
        size_t at = pos_;
        auto str = [&](std::string& out) {
            if (at >= in_.size() || static_cast<uint8_t>(in_[at]) >= 0x80) return false;
            size_t n = static_cast<uint8_t>(in_[at++]);
            if (in_.size() - at < n) return false;
            out.assign(in_.substr(at, n));
            at += n;
            return true;
        };
        std::string name;
        while (at < in_.size() && static_cast<uint8_t>(in_[at]) == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            at += 5;
            if (!str(name)) return {};
        }
        if (at + 5 > in_.size() || static_cast<uint8_t>(in_[at]) != static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes)) return {};
        at += 5;
        return str(name) ? name : std::string{};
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

    bool List(Pending& list, const LayoutPtr& layout, std::string_view elementClass, Node::Kind arrayKind, int32_t id) {
        if (!ClassRecord(id, layout) || Peek() != static_cast<uint8_t>(RecordType::MemberReference)) return false;
        int32_t target = PeekI32(1);
        auto shared = emptyArrays_.find(elementClass);
        if (shared != emptyArrays_.end() && target == shared->second) {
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

    // An element: a reference to a new object, or to one already read (an entry held in two places).
    template <class T>
    bool Element(Node::Kind kind, std::vector<std::shared_ptr<T>>& out, std::vector<std::shared_ptr<T>>& byId) {
        if (Peek() != static_cast<uint8_t>(RecordType::MemberReference)) return false;
        int32_t target = PeekI32(1);
        if (target > 0 && static_cast<size_t>(target) < byId.size() && byId[static_cast<size_t>(target)]) {
            pos_ += 5;
            out.push_back(byId[static_cast<size_t>(target)]);
            return true;
        }
        auto object = std::make_shared<T>();
        if (!New(kind, object.get())) return false;
        int32_t id = queue_.back().id;
        if (byId.size() <= static_cast<size_t>(id)) byId.resize(static_cast<size_t>(id) * 2 + 16);
        byId[static_cast<size_t>(id)] = object;
        out.push_back(std::move(object));
        return true;
    }

    template <class Each>
    bool Array(Pending& list, std::string_view elementClass, int32_t id, Each each) {
        // The length is what the header says; the rest of the header must be the writer's.
        int32_t capacity = PeekI32(10);
        if (capacity < list.size || capacity < 0 || static_cast<size_t>(list.size) > Left() / 5) return false;
        items_.reserve(static_cast<size_t>(list.size));
        worlds_.reserve(static_cast<size_t>(list.size));
        levels_.reserve(static_cast<size_t>(list.size));
        ArrayObject& shape = Shape(elementClass);
        shape.lengths[0] = capacity;
        w_.ArrayRecord(id, shape);
        if (!Sync()) return false;
        if (capacity == 0) {
            // The writer writes an empty array only as the one all empty lists of its class share.
            if (!emptyArrays_.try_emplace(elementClass, id).second) return false;
        }
        for (int32_t i = 0; i < list.size; ++i) {
            if (!each()) return false;
        }
        if (!ExpectNulls(static_cast<uint64_t>(capacity - list.size))) return false;
        Restore(list, capacity);
        return true;
    }

    ArrayObject& Shape(std::string_view elementClass) {
        auto [it, fresh] = shapes_.try_emplace(elementClass);
        if (fresh) it->second.element = TypeRef::OfClass(std::string(elementClass), kLibrary);
        return it->second;
    }

    bool Read(const Node& node) {
        const Layouts& l = L();
        switch (node.kind) {
            case Node::Table:
                return ClassRecord(node.id, l.table) && New(Node::WorldList, &pending_.emplace_back(Pending{
                                          nullptr, &static_cast<ComposedLevelDataList*>(node.p)->levels, nullptr}));
            case Node::WorldList:
                return List(*static_cast<Pending*>(node.p), l.wrapperList, SaveGameGraph::kWrapperClass, Node::WorldArray, node.id);
            case Node::LevelList:
                return List(*static_cast<Pending*>(node.p), l.levelList, SaveGameGraph::kLevelDataClass, Node::LevelArray, node.id);
            case Node::ItemList:
                return List(*static_cast<Pending*>(node.p), l.itemList, SaveGameGraph::kInventoryItemClass, Node::ItemArray, node.id);
            case Node::WorldArray:
                return Array(*static_cast<Pending*>(node.p), SaveGameGraph::kWrapperClass, node.id,
                             [this] { return Element(Node::Wrapper, worlds_, wrappersById_); });
            case Node::LevelArray:
                return Array(*static_cast<Pending*>(node.p), SaveGameGraph::kLevelDataClass, node.id,
                             [this] { return Element(Node::Level, levels_, levelsById_); });
            case Node::ItemArray:
                // Entries are held by value: each item node fills its slot in place, which stays put because the
                // slots are reserved in advance and the vector is moved, not copied, into the list.
                return Array(*static_cast<Pending*>(node.p), SaveGameGraph::kInventoryItemClass, node.id, [this] {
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
            case Node::Ranking: {
                auto& flags = *static_cast<std::vector<bool>*>(node.p);
                int32_t length = PeekI32(5);
                if (length < 0 || static_cast<size_t>(length) > Left()) return false;
                // An array of flags: tag, id, length and element type, then one byte a flag.
                if (Peek() != static_cast<uint8_t>(RecordType::ArraySinglePrimitive) || PeekI32(1) != node.id ||
                    Peek(9) != static_cast<uint8_t>(PrimitiveType::Boolean)) {
                    return false;
                }
                pos_ += 10;
                if (Left() < static_cast<size_t>(length)) return false;
                flags.assign(static_cast<size_t>(length), false);
                for (size_t i = 0; i < static_cast<size_t>(length); ++i) flags[i] = in_[pos_ + i] != 0;
                pos_ += static_cast<size_t>(length);
                return true;
            }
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
    std::unordered_map<std::string_view, int32_t> emptyArrays_;  // keys are the class name constants
    std::unordered_map<std::string_view, ArrayObject> shapes_;
    std::vector<SaveGame::InventoryItem> items_;
    std::vector<ComposedLevelDataList::WrapperPtr> worlds_;
    std::vector<SaveGame::LevelPtr> levels_;
    std::vector<ComposedLevelDataList::WrapperPtr> wrappersById_;
    std::vector<SaveGame::LevelPtr> levelsById_;
};

// ---- graph → record ----

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void Refuse(const std::string& what) { throw Refused(what); }

class Loader {
public:
    Loader(const Graph& graph, size_t budget) : graph_(graph), budget_(budget), levels_(graph.size()), wrappers_(graph.size()) {}

    void Spend(size_t n) {
        if (n > budget_) Refuse("the stream holds more objects than its size allows");
        budget_ -= n;
    }

    const Object& Target(const Value& v, const char* what) {
        const Ref* ref = std::get_if<Ref>(&v);
        if (!ref) Refuse(std::string(what) + " is not an object");
        const Object* object = graph_.Find(ref->id);
        if (!object) Refuse(std::string(what) + " refers to a missing object");
        return *object;
    }

    const ClassObject& Class(const Value& v, std::string_view className, const char* what) {
        const ClassObject* object = std::get_if<ClassObject>(&Target(v, what));
        if (!object) Refuse(std::string(what) + " is not a " + std::string(className));
        // Names are checked once per layout and expected class.
        std::pair<const ClassLayout*, const char*> key{object->layout.get(), className.data()};
        for (const auto& known : checked_) {
            if (known == key) return *object;
        }
        if (object->layout->name != className) Refuse(std::string(what) + " is not a " + std::string(className));
        checked_[nextChecked_++ % checked_.size()] = key;
        return *object;
    }

    // Member positions by name, worked out once per class layout: records share a handful of layouts.
    struct Slots {
        const ClassLayout* layout = nullptr;
        std::array<int, 4> at{};
    };
    template <size_t N>
    static const std::array<int, 4>& Positions(Slots& slots, const ClassObject& object, const std::array<std::string_view, N>& names) {
        if (slots.layout != object.layout.get()) {
            for (size_t i = 0; i < N; ++i) {
                int at = object.layout->MemberIndex(names[i]);
                if (at < 0 || static_cast<size_t>(at) >= object.values.size()) {
                    Refuse(object.layout->name + " has no member " + std::string(names[i]));
                }
                slots.at[i] = at;
            }
            slots.layout = object.layout.get();
        }
        return slots.at;
    }

    static Primitive Prim(const ClassObject& object, int at, std::string_view member, PrimitiveType type) {
        const Primitive* p = std::get_if<Primitive>(&object.values[static_cast<size_t>(at)]);
        if (!p || p->type != type) Refuse("member " + std::string(member) + " of " + object.layout->name + " has the wrong type");
        return *p;
    }

    static const Value& Field(const ClassObject& object, std::string_view member) {
        const Value* v = object.Get(member);
        if (!v) Refuse(object.layout->name + " has no member " + std::string(member));
        return *v;
    }

    static Primitive Prim(const ClassObject& object, std::string_view member, PrimitiveType type) {
        const Primitive* p = std::get_if<Primitive>(&Field(object, member));
        if (!p || p->type != type) Refuse("member " + std::string(member) + " of " + object.layout->name + " has the wrong type");
        return *p;
    }

    // A list of the element class: the first _size slots of _items, each read by `element`.
    template <class T, class Element>
    SerialList<T> List(const Value& v, std::string_view elementClass, const char* what, Element element) {
        const ClassObject* list = std::get_if<ClassObject>(&Target(v, what));
        if (!list || list->layout->name != SaveGameGraph::ListClassName(elementClass)) {
            // Other writers may name the element's library differently; the element class must match.
            std::string prefix = "System.Collections.Generic.List`1[[" + std::string(elementClass) + ",";
            if (!list || list->layout->name.compare(0, prefix.size(), prefix) != 0) Refuse(std::string(what) + " is not a list");
        }
        int32_t size = Prim(*list, "_size", PrimitiveType::Int32).AsInt32();
        int32_t version = Prim(*list, "_version", PrimitiveType::Int32).AsInt32();
        const Value& itemsValue = Field(*list, "_items");
        std::vector<T> out;
        int32_t capacity = 0;
        if (std::holds_alternative<Null>(itemsValue)) {
            if (size != 0) Refuse(std::string(what) + " has elements but no array");
        } else {
            const ArrayObject* array = std::get_if<ArrayObject>(&Target(itemsValue, what));
            if (!array || array->lengths.size() != 1 || array->element.kind == BinaryType::Primitive ||
                array->element.kind == BinaryType::PrimitiveArray) {
                Refuse(std::string(what) + " has no element array");
            }
            capacity = array->lengths[0];
            if (size < 0 || size > capacity) Refuse(std::string(what) + " has a bad size");
            Spend(static_cast<size_t>(size) + 1);
            out.reserve(static_cast<size_t>(size));
            array->VisitSlots(size, [&](const Value& slot) { out.push_back(element(slot)); });
        }
        return SerialList<T>::Restore(std::move(out), capacity, version);
    }

    // Where an object's converted form is remembered, so that an object met twice converts once.
    template <class T>
    T* Memo(std::vector<T>& memo, const Value& v) {
        const Ref* ref = std::get_if<Ref>(&v);
        int64_t at = ref ? graph_.Position(ref->id) : -1;
        return at < 0 ? nullptr : &memo[static_cast<size_t>(at)];
    }

    SaveGame::LevelPtr Level(const Value& v) {
        SaveGame::LevelPtr* memo = Memo(levels_, v);
        if (memo && *memo) return *memo;
        const ClassObject& object = Class(v, SaveGameGraph::kLevelDataClass, "a level");
        Spend(1);
        static constexpr std::array<std::string_view, 4> kMembers{"unlocked", "finished", "ranking", "bestTime"};
        const auto& at = Positions(levelSlots_, object, kMembers);
        auto level = std::make_shared<SaveGame::LevelData>();
        level->unlocked = Prim(object, at[0], kMembers[0], PrimitiveType::Boolean).AsBoolean();
        level->finished = Prim(object, at[1], kMembers[1], PrimitiveType::Boolean).AsBoolean();
        level->bestTime = Prim(object, at[3], kMembers[3], PrimitiveType::Single).AsSingle();
        const Value& ranking = object.values[static_cast<size_t>(at[2])];
        if (std::holds_alternative<Null>(ranking)) {
            level->ranking.reset();
        } else {
            const ArrayObject* flags = std::get_if<ArrayObject>(&Target(ranking, "a ranking"));
            if (!flags || flags->lengths.size() != 1 || flags->element.kind != BinaryType::Primitive ||
                flags->element.primitive != PrimitiveType::Boolean) {
                Refuse("a ranking is not an array of booleans");
            }
            Spend(static_cast<size_t>(flags->lengths[0]));
            std::vector<bool>& stars = *level->ranking;
            stars.assign(static_cast<size_t>(flags->lengths[0]), false);
            size_t i = 0;
            flags->VisitSlots(flags->lengths[0], [&](const Value& slot) {
                const Primitive* p = std::get_if<Primitive>(&slot);
                stars[i++] = p && p->AsBoolean();
            });
        }
        *memo = level;
        return level;
    }

    ComposedLevelDataList::WrapperPtr Wrapper(const Value& v) {
        ComposedLevelDataList::WrapperPtr* memo = Memo(wrappers_, v);
        if (memo && *memo) return *memo;
        const ClassObject& object = Class(v, SaveGameGraph::kWrapperClass, "a world");
        Spend(1);
        auto wrapper = std::make_shared<ComposedLevelDataList::Wrapper>();
        wrapper->list = List<SaveGame::LevelPtr>(Field(object, "list"), SaveGameGraph::kLevelDataClass, "a world's levels",
                                                 [this](const Value& slot) { return Level(slot); });
        *memo = wrapper;
        return wrapper;
    }

    SaveGame::InventoryItem Item(const Value& v) {
        const ClassObject& object = Class(v, SaveGameGraph::kInventoryItemClass, "an inventory entry");
        SaveGame::InventoryItem item;
        item.amount = Prim(object, "amount", PrimitiveType::Int32).AsInt32();
        const Value& id = Field(object, "itemId");
        if (!std::holds_alternative<Null>(id)) {
            const StringObject* s = std::get_if<StringObject>(&Target(id, "an item id"));
            if (!s) Refuse("an item id is not a string");
            Spend(s->value.size() / 8 + 1);
            item.itemId = s->value;
        }
        return item;
    }

    void Load(SaveGame& save, const ClassObject& root) {
        save.currency = Prim(root, "currency", PrimitiveType::Int32).AsInt32();
        save.timePlayed = Prim(root, "timePlayed", PrimitiveType::Single).AsSingle();
        const Value& table = Field(root, "levels");
        if (!std::holds_alternative<Null>(table)) {
            const ClassObject& object = Class(table, SaveGameGraph::kTableClass, "the level table");
            auto levels = std::make_unique<ComposedLevelDataList>();
            levels->levels = List<ComposedLevelDataList::WrapperPtr>(Field(object, "levels"), SaveGameGraph::kWrapperClass, "the worlds",
                                                                     [this](const Value& slot) { return Wrapper(slot); });
            save.levels = std::move(levels);
        }
        const Value& inventory = Field(root, "inventory");
        if (!std::holds_alternative<Null>(inventory)) {
            save.inventory = List<SaveGame::InventoryItem>(inventory, SaveGameGraph::kInventoryItemClass, "the inventory",
                                                           [this](const Value& slot) { return Item(slot); });
        }
    }

private:
    const Graph& graph_;
    size_t budget_;
    Slots levelSlots_;
    std::array<std::pair<const ClassLayout*, const char*>, 8> checked_{};
    size_t nextChecked_ = 0;
    std::vector<SaveGame::LevelPtr> levels_;  // by graph position
    std::vector<ComposedLevelDataList::WrapperPtr> wrappers_;
};

}  // namespace

std::string SaveGameGraph::ListClassName(std::string_view elementClass) {
    return "System.Collections.Generic.List`1[[" + std::string(elementClass) + ", " + kLibrary + "]]";
}

std::unique_ptr<SaveGame> SaveGameGraph::ReadWritersLayout(std::string_view bytes, Factory make) {
    try {
        return LayoutReader(bytes).Run(make);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SaveGameGraph::Write(const SaveGame& save, std::string& out) {
    out.clear();
    RecordWriter(out).Run(save);
}

Graph SaveGameGraph::ToGraph(const SaveGame& save) {
    Graph graph;
    size_t count = 8 + (save.inventory ? 2 * save.inventory->size() : 0);
    if (save.levels) {
        for (const auto& world : save.levels->levels) count += 3 + (world ? 2 * world->list.size() : 0);
    }
    graph.Reserve(count);
    LayoutPtr root = RecordWriter::RootLayout(save);
    // The root takes the first id so that it is written first.
    graph.rootId = graph.Add(ClassObject{root, {}});
    Builder builder(graph);
    Value levels = Null{};
    if (save.levels) {
        Value worlds = builder.List(L().wrapperList, kWrapperClass, save.levels->levels,
                                    [&](const ComposedLevelDataList::WrapperPtr& w) { return builder.Wrapper(w); });
        levels = Ref{graph.Add(ClassObject{L().table, {worlds}})};
    }
    Value inventory = Null{};
    if (save.inventory) {
        inventory = builder.List(L().itemList, kInventoryItemClass, *save.inventory,
                                 [&](const SaveGame::InventoryItem& item) { return builder.Item(item); });
    }
    std::get<ClassObject>(*graph.Find(graph.rootId)).values = {Primitive::Int32(save.currency), Primitive::Single(save.timePlayed),
                                                               levels, inventory};
    return graph;
}

std::unique_ptr<SaveGame> SaveGameGraph::FromGraph(const Graph& graph, Factory make, size_t budget, std::string& error) {
    const ClassObject* root = nullptr;
    if (const Object* object = graph.Find(graph.rootId)) root = std::get_if<ClassObject>(object);
    if (!root) {
        error = "the root object is not a save record";
        return nullptr;
    }
    std::unique_ptr<SaveGame> save = make(root->layout->name);
    if (!save) {
        error = "unable to find the record class " + root->layout->name;
        return nullptr;
    }
    try {
        Loader(graph, budget).Load(*save, *root);
    } catch (const Refused& e) {
        error = e.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the record";
        return nullptr;
    }
    return save;
}

}  // namespace OrvandiLib::Saving
