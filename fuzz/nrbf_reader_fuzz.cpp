// The save file reader on arbitrary bytes: it must never crash, hang or run away with memory, and whatever it
// accepts must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/storage/nrbf/Reader.h"
#include "engine/storage/nrbf/Writer.h"
#include "framework/saving/SaveGameGraph.h"
#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"

using OrvandiLib::Saving::SaveSystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderrEnabled(false), true);
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Any graph the reader accepts can be written, and the writing reads back.
    engine::nrbf::Graph graph;
    if (engine::nrbf::Reader::Read(bytes, graph).ok) {
        std::string again;
        if (!engine::nrbf::Writer::Write(graph, again)) std::abort();
        engine::nrbf::Graph reread;
        if (!engine::nrbf::Reader::Read(again, reread).ok) std::abort();
    }

    // The one-pass reader of the writer's own layout agrees with the general reader whenever it accepts.
    auto fast = OrvandiLib::Saving::SaveGameGraph::ReadWritersLayout(bytes, &SaveSystem::MakeRecord<BramblixSave>);
    if (fast) {
        if (!graph.size()) std::abort();
        std::string why;
        auto general = OrvandiLib::Saving::SaveGameGraph::FromGraph(graph, &SaveSystem::MakeRecord<BramblixSave>, size + 64, why);
        if (!general || general->ToJson() != fast->ToJson() || SaveSystem::Serialize(*general) != SaveSystem::Serialize(*fast)) {
            std::abort();
        }
    }

    // A record that loads writes a stream that loads to the same record.
    std::string error;
    auto record = SaveSystem::Deserialize(bytes, &SaveSystem::MakeRecord<BramblixSave>, error);
    if (record) {
        std::string text = record->ToJson();
        std::string stream = SaveSystem::Serialize(*record);
        auto back = SaveSystem::Deserialize(stream, &SaveSystem::MakeRecord<BramblixSave>, error);
        if (!back || back->ToJson() != text || SaveSystem::Serialize(*back) != stream) std::abort();
    }
    return 0;
}
