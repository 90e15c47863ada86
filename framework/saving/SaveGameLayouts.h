#pragma once
// The classes, members and list layout the save record has in the stream; shared by the record's graph
// conversion, its writer and its one-pass reader.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/nrbf/Graph.h"
#include "framework/saving/SaveGame.h"
#include "framework/saving/SaveGameGraph.h"

namespace OrvandiLib::Saving::StreamLayout {

using namespace engine::nrbf;

inline const std::string kLibrary(SaveGame::kLibrary);

inline std::shared_ptr<ClassLayout> MakeLayout(std::string_view name, std::string library, std::vector<Member> members) {
    auto layout = std::make_shared<ClassLayout>();
    layout->name = std::string(name);
    layout->library = std::move(library);
    layout->members = std::move(members);
    return layout;
}

inline LayoutPtr ListLayout(std::string_view element) {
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
    // The element types of the lists' arrays, by ElementClass index.
    TypeRef elements[3] = {TypeRef::OfClass(std::string(SaveGameGraph::kWrapperClass), kLibrary),
                           TypeRef::OfClass(std::string(SaveGameGraph::kLevelDataClass), kLibrary),
                           TypeRef::OfClass(std::string(SaveGameGraph::kInventoryItemClass), kLibrary)};
};

// The classes whose lists the record holds, as indices into per-class tables.
enum ElementClass { kWorlds = 0, kLevels = 1, kItems = 2 };

inline const Layouts& L() {
    static const Layouts layouts;
    return layouts;
}

// The root class: the record class names itself; its members are those of SaveGame. The last one made is
// kept for the thread, as every save and load of a run asks for the same one.
inline LayoutPtr RootLayout(const SaveGame& save) {
    thread_local LayoutPtr last;
    if (last && last->name == save.StoredClassName() && last->library == save.StoredLibrary()) return last;
    last = MakeLayout(save.StoredClassName(), std::string(save.StoredLibrary()),
                      {{"currency", TypeRef::OfPrimitive(PrimitiveType::Int32)},
                       {"timePlayed", TypeRef::OfPrimitive(PrimitiveType::Single)},
                       {"levels", TypeRef::OfClass(std::string(SaveGameGraph::kTableClass), kLibrary)},
                       {"inventory", TypeRef::OfSystemClass(SaveGameGraph::ListClassName(SaveGameGraph::kInventoryItemClass))}});
    return last;
}

}  // namespace OrvandiLib::Saving::StreamLayout
