// The content loaders on mutated files: whatever a designer's editor (or a broken merge) leaves in a scene,
// prefab, material, sprite sheet, animation clip or controller, data asset or the address catalog, loading
// must never crash, throw or hang, and a refused file is always reported with its name.
//
// An input is one byte naming the kind of file and the file's bytes. The file is written into a scratch
// content folder whose other folders are the real content/, so references to real prefabs, sprites and clips
// still resolve.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationTypes.h"
#include "engine/assets/Addressables.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/popup/PopupTypes.h"

namespace fs = std::filesystem;

namespace {

// The order is the input's first byte (modulo the count); the seed script in run.sh uses the same order.
const char* const kSuffixes[] = {".scene.json", ".prefab.json", ".mat.json", ".sheet.json",
                                 ".anim.json",  ".controller.json", ".json",  "catalog.json"};
constexpr size_t kKinds = sizeof kSuffixes / sizeof kSuffixes[0];

std::string& Scratch() {
    static std::string dir;
    return dir;
}

void SetUpOnce() {
    engine::Log::SetStderrEnabled(false);
    char pattern[] = "/tmp/bramblix-content-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    Scratch() = pattern;
    fs::path real = BRAMBLIX_CONTENT_DIR;
    for (const auto& e : fs::directory_iterator(real)) {
        std::string name = e.path().filename().string();
        if (name != "catalog.json") fs::create_symlink(e.path(), Scratch() + "/" + name);
    }
    fs::create_directory(Scratch() + "/fuzz");
    engine::Application::SetContentPath(Scratch());
    engine::ProjectSettings::Load();
    engine::RegisterCoreTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterParticleTypes();
    engine::RegisterUiTypes();
    OrvandiLib::RegisterFrameworkTypes();
    OrvandiLib::RegisterPopupTypes();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Scratch(), ec);
    });
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

// A refusal names the file it refuses.
void ExpectNamed(const std::string& error, const std::string& path) {
    if (error.find(path) == std::string::npos) {
        std::fprintf(stderr, "refused without naming %s: %s\n", path.c_str(), error.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpOnce(), true);
    (void)ready;
    if (size == 0) return 0;
    const size_t kind = data[0] % kKinds;
    const std::string suffix = kSuffixes[kind];
    // A fresh name each input, so the asset cache never answers for an earlier one; emptied now and then.
    static unsigned counter = 0;
    if (++counter % 256 == 0) engine::AssetDatabase::ClearCache();
    const std::string path = suffix == "catalog.json" ? suffix : "fuzz/in" + std::to_string(counter % 256) + suffix;
    Put(Scratch() + "/" + path, data + 1, size - 1);

    if (suffix == ".scene.json") {
        std::vector<std::unique_ptr<engine::GameObject>> roots;
        std::vector<std::string> errors;
        if (!engine::SceneLoader::LoadSceneFile(path, roots, errors)) {
            if (errors.empty() || !roots.empty()) std::abort();
            ExpectNamed(errors.front(), path);
        }
    } else if (suffix == "catalog.json") {
        engine::Addressables::Reset();
        (void)engine::Addressables::Resolve("Popups/Pause");
    } else {
        std::string error;
        auto asset = engine::AssetDatabase::Load(path, &error);
        if (!asset) ExpectNamed(error, path);
    }
    engine::Runtime::Get().Reset();
    return 0;
}
