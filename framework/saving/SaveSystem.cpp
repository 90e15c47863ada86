#include "framework/saving/SaveSystem.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/storage/SafeFile.h"
#include "engine/storage/nrbf/Reader.h"
#include "framework/saving/SaveGameGraph.h"

namespace OrvandiLib::Saving {

bool SaveSystem::logFilePath = false;

std::string SaveSystem::SaveFilePath() { return engine::Application::persistentDataPath() + "/save.dat"; }

std::string SaveSystem::Serialize(const Saving::SaveGame& data) {
    std::string bytes;
    SaveGameGraph::Write(data, bytes);
    return bytes;
}

std::unique_ptr<Saving::SaveGame> SaveSystem::Deserialize(std::string_view bytes, Factory make, std::string& error) {
    // Files this game (or the runtime) wrote read in one pass; anything else takes the general reader.
    if (auto save = SaveGameGraph::ReadWritersLayout(bytes, make)) return save;
    engine::nrbf::Graph graph;
    engine::nrbf::Reader::Result read = engine::nrbf::Reader::Read(bytes, graph);
    if (!read.ok) {
        error = read.error;
        return nullptr;
    }
    return SaveGameGraph::FromGraph(graph, make, bytes.size() + 64, error);
}

bool SaveSystem::SaveGameTo(const std::string& path, const Saving::SaveGame& data) {
    if (logFilePath && engine::Application::isDebugBuild()) {
        engine::Log::Info("Save path: " + engine::Application::persistentDataPath());
    }
    std::string bytes = Serialize(data);
    std::string why;
    bool ok = engine::WriteFileAtomically(path, bytes, &why);
    engine::Trace::Write("save", {{"path", path}, {"bytes", bytes.size()}, {"ok", ok}});
    if (!ok) {
        engine::Log::Error("Could not write the save file " + path + " (" + why +
                           "); the previous save is unchanged and progress stays in memory");
    }
    return ok;
}

bool SaveSystem::LoadGameFrom(const std::string& path, std::unique_ptr<Saving::SaveGame>& data, Factory make) {
    data.reset();
    std::string why;
    std::optional<std::string> bytes = engine::ReadWholeFile(path);
    if (!bytes) {
        std::error_code ec;
        why = std::filesystem::exists(path, ec) ? "the file cannot be read" : "there is no save file";
    } else {
        data = Deserialize(*bytes, make, why);
        if (data) return true;
    }
    engine::Log::Warning("Serialization error reading the save file " + path + ": " + why);
    return false;
}

bool SaveSystem::KeepUnreadable(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 || ec) return false;
    std::string kept = path + ".corrupt";
    if (std::rename(path.c_str(), kept.c_str()) != 0) {
        engine::Log::Error("Could not keep the unreadable save file " + path + " as " + kept);
        return false;
    }
    engine::Log::Warning("The unreadable save file was kept as " + kept);
    return true;
}

}  // namespace OrvandiLib::Saving
