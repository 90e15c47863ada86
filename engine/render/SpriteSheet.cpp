/*
 * Loads a JSON sheet that cuts one image into named sprites, and finds them by name. Faults in the
 * file as a whole make LoadFile return null with a message in error, while a bad entry is logged
 * and the rest still load. The sprites share the image's texture, so its filter and wrap modes
 * apply to them all.
 */
#include "engine/render/SpriteSheet.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/reflect/SaneRanges.h"
#include "engine/storage/SafeFile.h"

namespace engine {

// Searches in file order and compares exactly, so when a name occurs twice the first sprite wins.
std::shared_ptr<Sprite> SpriteSheet::Find(const std::string& name) const {
    for (const auto& s : sprites_) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

std::shared_ptr<Asset> SpriteSheet::LoadFile(const std::string& path, std::string* error) {
    // Lets each early exit set the message and return null in one statement; error itself may be
    // null.
    auto fail = [&](const std::string& m) -> std::shared_ptr<Asset> {
        if (error) *error = path + ": " + m;
        return nullptr;
    };
    auto text = ReadWholeFile(AssetDatabase::FullPath(path));
    if (!text) return fail("the file is missing or cannot be read");
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not valid JSON");
    if (!j.contains("texture") || !j["texture"].is_string()) return fail("\"texture\" must name the sheet's image");
    std::string err;
    // The image is loaded as a sprite, but only its texture is used: its own pivot, border and
    // scale do not carry over to the sheet.
    auto image = AssetDatabase::Load<Sprite>(j["texture"].get<std::string>(), &err);
    if (!image) return fail(err.empty() ? "\"texture\" is not an image" : err);
    float ppu = 100.0f;
    if (j.contains("pixelsPerUnit")) {
        const auto& v = j["pixelsPerUnit"];
        if (v.is_number() && v.get<double>() > 0.0 && v.get<double>() <= 1e6) ppu = v.get<float>();
        else Log::Error(path + ": \"pixelsPerUnit\" must be a positive number; 100 is used");
    }
    auto sheet = std::make_shared<SpriteSheet>();
    if (!j.contains("sprites") || !j["sprites"].is_array()) return fail("\"sprites\" must be a list");
    // Requires exactly n numbers; the negated comparison also turns away a NaN.
    auto numbers = [](const nlohmann::json& a, float* out, size_t n) {
        if (!a.is_array() || a.size() != n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (!a[i].is_number() || !(std::fabs(a[i].get<double>()) <= sane::kMaxMagnitude)) return false;
            out[i] = a[i].get<float>();
        }
        return true;
    };
    for (size_t i = 0; i < j["sprites"].size(); ++i) {
        const auto& e = j["sprites"][i];
        std::string where = path + ": sprites[" + std::to_string(i) + "]";
        // Declared inside the loop, so the optional pivot and border start from their defaults for
        // each entry.
        float r[4], p[2] = {0.5f, 0.5f}, b[4] = {0, 0, 0, 0};
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("rect") ||
            !numbers(e["rect"], r, 4)) {
            Log::Error(where + ": needs a \"name\" and a \"rect\" [x, y, w, h]; skipped");
            // A skipped entry leaves no gap, so later sprites sit at a lower index in sprites()
            // than in the file.
            continue;
        }
        if (e.contains("pivot") && !numbers(e["pivot"], p, 2)) Log::Error(where + ": pivot must be [x, y]");
        if (e.contains("border") && !numbers(e["border"], b, 4)) Log::Error(where + ": border must be 4 numbers");
        auto sprite = Sprite::Create(image->texture(), {r[0], r[1], r[2], r[3]}, {p[0], p[1]}, ppu,
                                     {b[0], b[1], b[2], b[3]});
        sprite->SetName(e["name"].get<std::string>());
        sheet->sprites_.push_back(sprite);
    }
    return sheet;
}

}  // namespace engine
