#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/nrbf/Graph.h"
#include "framework/saving/SaveGame.h"

namespace OrvandiLib::Saving {

// The save record as an object graph of the binary stream: the classes, members and list layout the runtime
// gives these types, and the way back.
class SaveGameGraph {
public:
    // Makes the record object for a stored root class name; nullptr when the name is not a save record class
    // this program knows.
    using Factory = std::unique_ptr<SaveGame> (*)(std::string_view className);

    static engine::nrbf::Graph ToGraph(const SaveGame& save);
    // The stream of ToGraph's graph, byte for byte, written straight from the record (saves are frequent and
    // the record large; building the graph first costs more than the writing).
    static void Write(const SaveGame& save, std::string& out);

    // The record the graph holds. Fails with error set when the root or any member is not of the record's
    // layout, or when the graph would make more than `budget` objects and elements (shared references can
    // otherwise multiply a small stream into a huge record).
    static std::unique_ptr<SaveGame> FromGraph(const engine::nrbf::Graph& graph, Factory make, size_t budget,
                                               std::string& error);

    // The record from a stream laid out exactly as Write lays it out (which is also how the runtime writes it),
    // read in one pass; nullptr when the stream departs from that layout anywhere, and the caller falls back
    // to the general reader. Whatever it accepts, the general path reads to the same record.
    static std::unique_ptr<SaveGame> ReadWritersLayout(std::string_view bytes, Factory make);

    // The runtime's name of its generic list of the given element class (of the framework's library).
    static std::string ListClassName(std::string_view elementClass);

    static constexpr std::string_view kLevelDataClass = "OrvandiLib.Saving.SaveGame+LevelData";
    static constexpr std::string_view kInventoryItemClass = "OrvandiLib.Saving.SaveGame+InventoryItem";
    static constexpr std::string_view kTableClass = "OrvandiLib.Saving.ComposedLevelDataList";
    static constexpr std::string_view kWrapperClass = "OrvandiLib.Saving.ComposedLevelDataList+Wrapper";
};

}  // namespace OrvandiLib::Saving
