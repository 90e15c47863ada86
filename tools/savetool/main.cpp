// bramblix-save to-json SAVE.dat            prints the record's JSON text
// bramblix-save from-json FILE.json OUT.dat  reads the text and writes it as a save file of the game
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"
#include "framework/saving/SaveSystem.h"
#include "game/config/BramblixSave.h"

using OrvandiLib::Saving::SaveGame;
using OrvandiLib::Saving::SaveSystem;

namespace {

const char* const kUsage =
    "usage: bramblix-save to-json SAVE.dat\n"
    "       bramblix-save from-json FILE.json OUT.dat\n";

// Always returns 1, so a caller can report the problem and set the exit status in one return
// statement. Writing to stderr keeps stdout for the JSON text.
int Fail(const std::string& message) {
    std::fprintf(stderr, "bramblix-save: %s\n", message.c_str());
    return 1;
}

int ToJson(const std::string& path) {
    std::optional<std::string> bytes = engine::ReadWholeFile(path);
    if (!bytes) return Fail("cannot read " + path);
    std::string error;
    std::unique_ptr<SaveGame> record = SaveSystem::Deserialize(*bytes, &SaveSystem::MakeRecord<BramblixSave>, error);
    // A null record means failure, and error supplies the reason shown after the path.
    if (!record) return Fail(path + " is not a readable save file: " + error);
    std::string text = record->ToJson();
    std::printf("%s\n", text.c_str());
    return 0;
}

int FromJson(const std::string& path, const std::string& out) {
    std::optional<std::string> text = engine::ReadWholeFile(path);
    if (!text) return Fail("cannot read " + path);
    std::string error;
    std::unique_ptr<SaveGame> record = SaveGame::FromJson(*text, &error);
    if (!record) return Fail(path + " is not a save record: " + error);
    // Parsing yields a plain SaveGame, so its contents move into a BramblixSave for writing; don't
    // read record after this.
    BramblixSave save(std::move(*record));
    // The output path is first used here, so unreadable or unparsable input returns earlier and
    // leaves an existing file untouched.
    if (!SaveSystem::SaveGameTo(out, save)) return Fail("cannot write " + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);  // failures are reported once, below
    // Without arguments the command is empty, matches no branch and ends at the usage text with
    // status 1.
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // argc includes the program name: "to-json SAVE.dat" gives 3. A missing or extra argument
    // falls through to the usage text.
    if (command == "to-json" && argc == 3) return ToJson(argv[2]);
    if (command == "from-json" && argc == 4) return FromJson(argv[2], argv[3]);
    std::fputs(kUsage, stderr);
    return 1;
}
