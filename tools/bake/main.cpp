// bramblix-bake [--check] [--content-dir DIR] SCENE.scene.json…
// Runs each scene's edit-time layout (pickups along curves) and writes the laid-out copies into the file.
// With --check nothing is written: a scene whose committed copies differ from a fresh layout is named and
// the exit status is 1. Exit status 2: bad arguments.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"
#include "tools/bake/SceneBaker.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage = "usage: bramblix-bake [--check] [--content-dir DIR] SCENE.scene.json...\n";

// scenes/X.scene.json under the content folder: the folder above the file's own unless given.
bool Locate(const std::string& file, const std::string& contentDir, std::string& content, std::string& relative) {
    std::error_code ec;
    // Symlinks and dot parts are resolved so that both paths can be compared as text below. A file
    // that does not exist still gets a path here and is reported later, when reading it fails.
    const fs::path full = fs::weakly_canonical(fs::path(file), ec);
    // Two levels up: content/scenes/A.scene.json gives content. A scene one folder deeper would
    // give content/scenes, so it needs --content-dir. The result is set even when false is
    // returned, because the caller's message prints it.
    content = contentDir.empty() ? full.parent_path().parent_path().string()
                                 : fs::weakly_canonical(fs::path(contentDir), ec).string();
    const fs::path rel = full.lexically_relative(content);
    // With content /g/content, the file /g/other/A.scene.json becomes ../other/A.scene.json and is
    // refused. An empty result means the two paths have no common root, such as different drives.
    if (rel.empty() || rel.begin()->string() == "..") return false;
    relative = rel.generic_string();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string contentDir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") {
            check = true;
        } else if (a == "--content-dir" && i + 1 < argc) {
            contentDir = argv[++i];
        } else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            // A --content-dir with no value after it also ends up here.
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Needed once, before the first BakeScene, which builds the scene's objects and runs engine
    // frames.
    engine::Application::SetHeadless(true);
    bramblix::RegisterAllTypes();

    // A failed file sets this to 1 and the loop goes on, so one bad scene does not keep the others
    // from being baked.
    int status = 0;
    for (const std::string& file : files) {
        std::string content, relative;
        if (!Locate(file, contentDir, content, relative)) {
            std::fprintf(stderr, "bramblix-bake: %s is not inside the content folder %s\n", file.c_str(),
                         content.c_str());
            status = 1;
            continue;
        }
        // Set again for each file, since without --content-dir every scene brings its own content
        // folder.
        engine::Application::SetContentPath(content);
        const auto original = engine::ReadWholeFile(file);
        if (!original) {
            std::fprintf(stderr, "bramblix-bake: cannot read %s\n", file.c_str());
            status = 1;
            continue;
        }
        const bake::BakeResult r = bake::BakeScene(relative, *original);
        if (!r.ok) {
            for (const std::string& e : r.errors) std::fprintf(stderr, "bramblix-bake: %s\n", e.c_str());
            status = 1;
            continue;
        }
        if (check) {
            if (r.changed) {
                std::fprintf(stderr, "bramblix-bake: %s is not baked: run bramblix-bake %s\n", file.c_str(),
                             file.c_str());
                status = 1;
            }
            continue;
        }
        // Scenes that are already baked, or have no layout components, stop here: no write and no
        // output.
        if (!r.changed) continue;
        std::string error;
        if (!engine::WriteFileAtomically(file, r.text, &error)) {
            std::fprintf(stderr, "bramblix-bake: cannot write %s: %s\n", file.c_str(), error.c_str());
            status = 1;
            continue;
        }
        // The count covers every layout component in the scene, not just those whose copies
        // changed: one stale list among three still prints "3 curves".
        std::printf("baked %s (%d curve%s)\n", file.c_str(), r.generators, r.generators == 1 ? "" : "s");
    }
    return status;
}
