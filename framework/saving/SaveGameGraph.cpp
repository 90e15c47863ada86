/*
 * Converts a save record into a graph of .NET-style objects and back. ToGraph reserves the root's
 * id, lets Builder add lists, levels and items from the inside out, and fills in the root's
 * members last, when the ids they refer to exist. FromGraph finds the root, asks the factory for a
 * record of its class, and has Loader follow the references from there, charging a budget for what
 * it converts. Loader reports bad data by throwing Refused, which FromGraph turns into an error
 * text and a null result.
 */
#include "framework/saving/SaveGameGraph.h"

#include <array>
#include <stdexcept>
#include <unordered_map>

#include "framework/saving/ComposedLevelDataList.h"
#include "framework/saving/SaveGameLayouts.h"
#include "framework/saving/SharedSlab.h"

namespace OrvandiLib::Saving {

using namespace engine::nrbf;
using namespace StreamLayout;

namespace {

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
            // The 0 is a placeholder until the array has been added. Later empty lists of the same
            // element class find the real id and refer to the same array.
            auto [it, fresh] = emptyArrays_.try_emplace(std::string(elementClass), 0);
            if (fresh) it->second = graph_.Add(Array(elementClass, 0));
            items = Ref{it->second};
        } else {
            ArrayObject array = Array(elementClass, list.capacity());
            // One place beyond the elements, for the run of nulls that may follow them.
            array.items.reserve(list.size() + 1);
            for (const T& e : list) array.items.push_back(element(e));
            // Unused capacity is stored as a single run: a list of 5 with capacity 8 gives five
            // items and a NullRun of 3.
            if (static_cast<size_t>(list.capacity()) > list.size()) {
                array.items.push_back(NullRun{static_cast<uint32_t>(static_cast<size_t>(list.capacity()) - list.size())});
            }
            items = Ref{graph_.Add(std::move(array))};
        }
        // The list comes after its array because it needs the array's id. Size, capacity and
        // version are all kept, so Loader can restore the list with the same values.
        return Ref{graph_.Add(ClassObject{layout, {items, Primitive::Int32(static_cast<int32_t>(list.size())),
                                                   Primitive::Int32(list.version())}})};
    }

    Value Level(const SaveGame::LevelPtr& level) {
        if (!level) return Null{};
        // Only an entry held in more than one place can be met twice.
        bool mayRepeat = level.use_count() > 1;
        // An id of 0 means the level is met for the first time; otherwise the object already added
        // is referred to again. An entry with a single owner skips the map.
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
        // Values go by position, so their order here must match the members of the level layout.
        int32_t id = graph_.Add(ClassObject{L().level, {Primitive::Boolean(level->unlocked), Primitive::Boolean(level->finished),
                                                         ranking, Primitive::Single(level->bestTime)}});
        // Recorded once the object has its id, so that a later slot holding the same entry refers
        // to it.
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
        // Each entry gets a string object of its own, even when two entries have equal ids.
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
    // Element class name to the id of its shared empty array.
    std::unordered_map<std::string, int32_t> emptyArrays_;
    // Keyed by address, which works because the record stays alive and unchanged while the graph
    // is built.
    std::unordered_map<const void*, int32_t> shared_;
};

// ---- graph → record ----

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Marked noreturn so that callers can use a pointer right after the test that refuses null.
[[noreturn]] void Refuse(const std::string& what) { throw Refused(what); }

// Reads one graph into one record. The memo vectors have a slot per graph object and are not
// resized later, so a pointer from Memo stays valid while nested objects are converted.
class Loader {
public:
    // A level is two objects of the graph (its record and its ranking): the slab's first block fits them all.
    Loader(const Graph& graph, size_t budget)
        : graph_(graph), budget_(budget), levels_(graph.size()), wrappers_(graph.size()),
          slab_(graph.size() / 2 + 1, sizeof(SaveGame::LevelData)) {}

    void Spend(size_t n) {
        // Compared before subtracting because budget_ is unsigned and would wrap. With 10 left,
        // spending 4 leaves 6, and spending 7 then refuses.
        if (n > budget_) Refuse("the stream holds more objects than its size allows");
        budget_ -= n;
    }

    // Accepts references alone, so where null is allowed, as for a ranking or an item id, the
    // caller has to test for it first.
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
        // The oldest of the eight entries is overwritten in turn; losing one means that its name
        // is compared again.
        checked_[nextChecked_++ % checked_.size()] = key;
        return *object;
    }

    // Member positions by name, worked out once per class layout: records share a handful of layouts.
    struct Slots {
        // Null until the first object has been looked up, so that object always resolves the
        // names.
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
                // Kept in the order of names, not of the layout: a caller that lists "ranking"
                // third reads it through at[2].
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

    // Looks the member up by name on each call, for objects too few to need Slots. The stored type
    // must match exactly; no number is converted to another type.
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
            // The comma ends the element name, so a class whose name merely begins the same way
            // does not match.
            if (!list || list->layout->name.compare(0, prefix.size(), prefix) != 0) Refuse(std::string(what) + " is not a list");
        }
        int32_t size = Prim(*list, "_size", PrimitiveType::Int32).AsInt32();
        int32_t version = Prim(*list, "_version", PrimitiveType::Int32).AsInt32();
        const Value& itemsValue = Field(*list, "_items");
        std::vector<T> out;
        int32_t capacity = 0;
        if (std::holds_alternative<Null>(itemsValue)) {
            // A null array is accepted for an empty list, which then gets capacity 0.
            if (size != 0) Refuse(std::string(what) + " has elements but no array");
        } else {
            const ArrayObject* array = std::get_if<ArrayObject>(&Target(itemsValue, what));
            // The array must have one dimension and hold references. Its own element class is not
            // compared; the element reader checks the class of each slot instead.
            if (!array || array->lengths.size() != 1 || array->element.kind == BinaryType::Primitive ||
                array->element.kind == BinaryType::PrimitiveArray) {
                Refuse(std::string(what) + " has no element array");
            }
            capacity = array->lengths[0];
            // With an array of length 8, a _size of 5 reads the first five slots, while 9 or -1 is
            // refused.
            if (size < 0 || size > capacity) Refuse(std::string(what) + " has a bad size");
            // Charged before the reserve, so a huge size is refused before memory is taken for it.
            // The extra 1 makes even an empty list cost something.
            Spend(static_cast<size_t>(size) + 1);
            out.reserve(static_cast<size_t>(size));
            array->VisitSlots(size, [&](const Value& slot) { out.push_back(element(slot)); });
        }
        // Capacity and version are passed along because Builder writes both back.
        return SerialList<T>::Restore(std::move(out), capacity, version);
    }

    // Where an object's converted form is remembered, so that an object met twice converts once.
    template <class T>
    T* Memo(std::vector<T>& memo, const Value& v) {
        const Ref* ref = std::get_if<Ref>(&v);
        // The position is negative for an id the graph does not hold. The result is then nullptr,
        // as for a value that is no reference, and the caller's Class call refuses it.
        int64_t at = ref ? graph_.Position(ref->id) : -1;
        return at < 0 ? nullptr : &memo[static_cast<size_t>(at)];
    }

    SaveGame::LevelPtr Level(const Value& v) {
        SaveGame::LevelPtr* memo = Memo(levels_, v);
        // Two slots that refer to one object get the same LevelData, so a change made through one
        // is seen through the other, as it was when saved.
        if (memo && *memo) return *memo;
        const ClassObject& object = Class(v, SaveGameGraph::kLevelDataClass, "a level");
        // Charged after the memo test: a repeated reference costs just its slot in the list.
        Spend(1);
        static constexpr std::array<std::string_view, 4> kMembers{"unlocked", "finished", "ranking", "bestTime"};
        // The indices into at below follow kMembers: 0 unlocked, 1 finished, 2 ranking, 3
        // bestTime.
        const auto& at = Positions(levelSlots_, object, kMembers);
        auto level = slab_.Make<SaveGame::LevelData>();
        level->unlocked = Prim(object, at[0], kMembers[0], PrimitiveType::Boolean).AsBoolean();
        level->finished = Prim(object, at[1], kMembers[1], PrimitiveType::Boolean).AsBoolean();
        level->bestTime = Prim(object, at[3], kMembers[3], PrimitiveType::Single).AsSingle();
        const Value& ranking = object.values[static_cast<size_t>(at[2])];
        if (std::holds_alternative<Null>(ranking)) {
            // Needed because a new LevelData starts with a ranking of three flags, which would
            // hide that the stored one was null.
            level->ranking.reset();
        } else {
            const ArrayObject* flags = std::get_if<ArrayObject>(&Target(ranking, "a ranking"));
            if (!flags || flags->lengths.size() != 1 || flags->element.kind != BinaryType::Primitive ||
                flags->element.primitive != PrimitiveType::Boolean) {
                Refuse("a ranking is not an array of booleans");
            }
            // Charged before assign allocates the flags. A negative length turns into an enormous
            // size_t here, far above an ordinary budget.
            Spend(static_cast<size_t>(flags->lengths[0]));
            // The dereference relies on the default ranking of the new level; the null case above
            // is the one that removes it.
            SaveGame::Ranking& stars = *level->ranking;
            // Sets the size before the flags are filled in, since Set chooses between the packed
            // bits and the heap by size.
            stars.assign(static_cast<size_t>(flags->lengths[0]), false);
            size_t i = 0;
            flags->VisitSlots(flags->lengths[0], [&](const Value& slot) {
                const Primitive* p = std::get_if<Primitive>(&slot);
                // A slot that holds no primitive counts as an unset flag, but still advances i so
                // that later flags keep their places.
                stars.Set(i++, p && p->AsBoolean());
            });
        }
        // Class() has refused anything but a reference, so memo is set; the compiler cannot see that.
        if (memo) *memo = level;
        return level;
    }

    ComposedLevelDataList::WrapperPtr Wrapper(const Value& v) {
        ComposedLevelDataList::WrapperPtr* memo = Memo(wrappers_, v);
        if (memo && *memo) return *memo;
        const ClassObject& object = Class(v, SaveGameGraph::kWrapperClass, "a world");
        Spend(1);
        auto wrapper = slab_.Make<ComposedLevelDataList::Wrapper>();
        wrapper->list = List<SaveGame::LevelPtr>(Field(object, "list"), SaveGameGraph::kLevelDataClass, "a world's levels",
                                                 [this](const Value& slot) { return Level(slot); });
        // Class() has refused anything but a reference, so memo is set; the compiler cannot see that.
        if (memo) *memo = wrapper;
        return wrapper;
    }

    // Entries are values and are not remembered: two slots that refer to one entry become two
    // separate copies.
    SaveGame::InventoryItem Item(const Value& v) {
        const ClassObject& object = Class(v, SaveGameGraph::kInventoryItemClass, "an inventory entry");
        SaveGame::InventoryItem item;
        item.amount = Prim(object, "amount", PrimitiveType::Int32).AsInt32();
        const Value& id = Field(object, "itemId");
        if (!std::holds_alternative<Null>(id)) {
            const StringObject* s = std::get_if<StringObject>(&Target(id, "an item id"));
            if (!s) Refuse("an item id is not a string");
            // The text is copied for each entry, so its length is charged too, at one unit per 8
            // bytes plus one: a 20-byte id costs 3. A long string referred to by many entries is
            // thus paid for each time.
            Spend(s->value.size() / 8 + 1);
            item.itemId = s->value;
        }
        return item;
    }

    // Members of the root are found by name, so their order in the stream does not matter. A
    // missing member is refused, while a null table or inventory leaves that field as the factory
    // made it.
    void Load(SaveGame& save, const ClassObject& root) {
        save.currency = Prim(root, "currency", PrimitiveType::Int32).AsInt32();
        save.timePlayed = Prim(root, "timePlayed", PrimitiveType::Single).AsSingle();
        const Value& table = Field(root, "levels");
        if (!std::holds_alternative<Null>(table)) {
            const ClassObject& object = Class(table, SaveGameGraph::kTableClass, "the level table");
            // Handed to the record once its worlds have been read; a refusal in between frees it.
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
    SharedSlab slab_;  // the levels and worlds made
};

}  // namespace

// The element class and its library form one bracketed type argument. Loader tries this exact
// spelling before it falls back to the element class alone.
std::string SaveGameGraph::ListClassName(std::string_view elementClass) {
    return "System.Collections.Generic.List`1[[" + std::string(elementClass) + ", " + kLibrary + "]]";
}

Graph SaveGameGraph::ToGraph(const SaveGame& save) {
    Graph graph;
    // Estimates the number of objects: an item is an entry and an id string, a world is a wrapper,
    // a list and an array, and a level is a record and a ranking. One world of 20 levels with 5
    // items reserves 8 + 10 + 3 + 40 = 61 places for at most 59 objects.
    size_t count = 8 + (save.inventory ? 2 * save.inventory->size() : 0);
    if (save.levels) {
        for (const auto& world : save.levels->levels) count += 3 + (world ? 2 * world->list.size() : 0);
    }
    graph.Reserve(count);
    LayoutPtr root = RootLayout(save);
    // The root takes the first id so that it is written first.
    graph.rootId = graph.Add(ClassObject{root, {}});
    Builder builder(graph);
    // Stays Null when the record has no table, which Load reads back as no table.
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
    // The root is found again by its id and given its values in layout order: currency,
    // timePlayed, levels, inventory.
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
    // The factory decides by the stored class name which record type to create, or returns null
    // for a name it does not accept.
    std::unique_ptr<SaveGame> save = make(root->layout->name);
    if (!save) {
        error = "unable to find the record class " + root->layout->name;
        return nullptr;
    }
    try {
        Loader(graph, budget).Load(*save, *root);
    } catch (const Refused& e) {
        // Returning null here also frees the partly loaded record, so the caller does not see half
        // the data.
        error = e.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the record";
        return nullptr;
    }
    return save;
}

}  // namespace OrvandiLib::Saving
