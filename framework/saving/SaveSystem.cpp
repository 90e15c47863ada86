/*
 * Moves save records between memory and a file. Saving builds the whole stream in memory before
 * the file is touched; loading reads the whole file, then tries the quick reader for the writer's
 * own layout and falls back to the general graph reader. Loading changes nothing on disk: after a
 * failure the caller decides whether to move the file aside with KeepUnreadable, which has to
 * happen before a fresh record is stored under the same name.
 */
#include "framework/saving/SaveSystem.h"

#include <sys/stat.h>

#include <cstdio>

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

// The quick reader has no way to report a reason, so its failure is silent and error comes from
// the general path alone.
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

// Both outputs are cleared first, so a failed load leaves no earlier record in data and no old
// answer in accessDenied.
bool SaveSystem::LoadGameFrom(const std::string& path, std::unique_ptr<Saving::SaveGame>& data, Factory make,
                              bool* accessDenied) {
    data.reset();
    if (accessDenied) *accessDenied = false;
    std::string why;
    engine::ReadFailure failure = engine::ReadFailure::kFailed;
    std::optional<std::string> bytes = engine::ReadWholeFile(path, &failure);
    if (!bytes) {
        switch (failure) {
            case engine::ReadFailure::kMissing: why = "there is no save file"; break;
            case engine::ReadFailure::kNotAFile: why = "it is not a regular file"; break;
            case engine::ReadFailure::kNoPermission: why = "the file may not be read"; break;
            case engine::ReadFailure::kFailed: why = "the file cannot be read"; break;
        }
        // A permission failure returns here with its own error line; the other failures, a stream
        // that does not decode among them, share the warning at the end.
        if (failure == engine::ReadFailure::kNoPermission) {
            if (accessDenied) *accessDenied = true;
            engine::Log::Error("The save file " + path + " may not be read (permissions); it is left as it is, "
                               "and this run keeps its progress in memory only");
            return false;
        }
    } else {
        data = Deserialize(*bytes, make, why);
        if (data) return true;
    }
    engine::Log::Warning("Serialization error reading the save file " + path + ": " + why);
    return false;
}

bool SaveSystem::KeepUnreadable(const std::string& path) {
    // Whatever stands under the name is moved aside (a FIFO or a folder too), except an empty file: nothing
    // to keep there.
    struct stat st {};
    // lstat looks at the name itself and does not follow a link, so a symbolic link counts as
    // something to move even when its target is empty. A regular file of 0 bytes stops here; one
    // of 1 byte goes on.
    if (::lstat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0)) return false;
    std::string error;
    std::string kept = engine::MoveAside(path, ".corrupt", &error);
    if (kept.empty()) {
        engine::Log::Error("Could not keep the unreadable save file " + path + " (" + error + ")");
        return false;
    }
    engine::Log::Warning("The unreadable save file was kept as " + kept);
    return true;
}

}  // namespace OrvandiLib::Saving
