/*
 * Picks the folder for screenshots by building one candidate path and then testing it on disk.
 * Find takes the candidate from the environment or from the text that ParseUserDirs reads, and
 * Usable has the last word. A missing file or entry leaves the candidate empty, which Usable
 * refuses, so the caller's data folder is the answer.
 */
#include "engine/platform/PicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // one.
    return v ? std::string(v) : std::string();
}

std::string ExpandHome(std::string path, const std::string& home) {
    // Cuts only the marker and keeps the slash: with the home "/home/u", "$HOME/Pictures" becomes
    // "/home/u/Pictures".
    if (path.rfind("$HOME", 0) == 0) path = home + path.substr(5);
    else if (path.rfind("~/", 0) == 0) path = home + path.substr(1);
    return path;
}

bool Usable(const std::string& dir, const std::string& home) {
    // A relative path would depend on the working directory, so it is refused.
    if (dir.empty() || dir[0] != '/') return false;
    std::error_code ec;
    namespace fs = std::filesystem;
    if (!fs::is_directory(dir, ec)) return false;
    // Compares the folders on disk, not their spelling, so a trailing slash or a link to the home
    // folder is still recognised.
    return home.empty() || !fs::equivalent(dir, home, ec);
}

}  // namespace

std::optional<std::string> PicturesFolder::ParseUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The first matching line decides; later ones are not read.
        return ExpandHome(value, home);
    }
    return std::nullopt;
}

std::string PicturesFolder::Find(const std::string& dataDir) {
    const std::string home = Env("HOME");
    std::string dir = ExpandHome(Env("XDG_PICTURES_DIR"), home);
    // The file is read only when the variable is empty. A variable that names an unusable folder
    // leads straight to the data folder.
    if (dir.empty()) {
        std::string config = Env("XDG_CONFIG_HOME");
        if (config.empty() && !home.empty()) config = home + "/.config";
        std::ifstream in(config + "/user-dirs.dirs");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            dir = ParseUserDirs(text.str(), home).value_or("");
        }
    }
    return Usable(dir, home) ? dir : dataDir;
}

}  // namespace engine
