/*
 * Builds sprites, either from a texture and a rectangle or from a PNG with optional settings
 * beside it, and works out their world size and texture coordinates. LoadPng opens the image,
 * passes default settings by reference to ReadSpriteSettings, which overwrites the ones the
 * settings file gives validly, and hands the result to the full Create. Filter and wrap go onto
 * the texture itself, so they also hold for other sprites that share it.
 */
#include "engine/render/Sprite.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/reflect/SaneRanges.h"
#include "engine/storage/SafeFile.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // Zero, negative and NaN all fall back to 100, because size() and SpriteRenderer divide by
    // this value.
    s->pixelsPerUnit_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    s->border_ = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float pixelsPerUnit) {
    Rect r{};
    // The size is read before the texture is moved away below. With a null texture the rectangle
    // stays zero, so empty() is true.
    if (texture) r = {0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), r, pivot, pixelsPerUnit);
}

bool Sprite::empty() const { return !texture_ || texture_->empty() || rect_.width <= 0.0f || rect_.height <= 0.0f; }

Vector2 Sprite::size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

// A 64 by 64 rect at (64, 32) in a 256 by 128 texture gives (0.25, 0.25, 0.5, 0.75). The early
// return avoids a null pointer and a division by a zero size.
Vector4 Sprite::uvRect() const {
    if (!texture_ || texture_->empty()) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

namespace {

// Accepts exactly n numbers. The magnitude test is negated so that a NaN fails it too. On failure
// out may already hold the leading elements, so ReadSpriteSettings copies p and b only after a
// true result.
bool ReadVec(const nlohmann::json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= sane::kMaxMagnitude)) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Reads "<name>.sprite.json" next to the image, if there is one; bad values are named and skipped.
void ReadSpriteSettings(const std::string& pngPath, Vector2& pivot, float& ppu, Vector4& border, Texture& texture) {
    // Cuts a four-character extension, so "a/hero.png" becomes "a/hero.sprite.json".
    std::string settingsPath = pngPath.substr(0, pngPath.size() - 4) + ".sprite.json";
    auto text = ReadWholeFile(AssetDatabase::FullPath(settingsPath));
    if (!text) return;
    // The false argument turns exceptions off: broken text comes back as a discarded value.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(settingsPath + ": not valid JSON; the sprite keeps its default settings");
        return;
    }
    if (j.contains("pixelsPerUnit")) {
        // is_number() has to come first, since get<double>() throws on a string or a list.
        if (j["pixelsPerUnit"].is_number() && j["pixelsPerUnit"].get<double>() > 0.0 &&
            j["pixelsPerUnit"].get<double>() <= 1e6) {
            ppu = j["pixelsPerUnit"].get<float>();
        } else {
            Log::Error(settingsPath + ": pixelsPerUnit must be a positive number");
        }
    }
    float p[2] = {pivot.x, pivot.y};
    if (j.contains("pivot")) {
        if (ReadVec(j["pivot"], p, 2)) pivot = {p[0], p[1]};
        else Log::Error(settingsPath + ": pivot must be [x, y]");
    }
    float b[4] = {0, 0, 0, 0};
    if (j.contains("border")) {
        if (ReadVec(j["border"], b, 4)) border = {b[0], b[1], b[2], b[3]};
        else Log::Error(settingsPath + ": border must be [left, bottom, right, top]");
    }
    if (j.contains("filter") && j["filter"].is_string()) {
        // Any string but "Point" selects Bilinear; a value that is not a string leaves the
        // texture's mode alone.
        texture.filterMode = j["filter"].get<std::string>() == "Point" ? FilterMode::Point : FilterMode::Bilinear;
    }
    if (j.contains("wrap") && j["wrap"].is_string()) {
        texture.wrapMode = j["wrap"].get<std::string>() == "Repeat" ? TextureWrapMode::Repeat : TextureWrapMode::Clamp;
    }
}

}  // namespace

std::shared_ptr<Asset> Sprite::LoadPng(const std::string& path, std::string* /*error*/) {
    std::string reason;
    // Only the header is read here; the pixels wait for the first draw (a decode that fails then is reported
    // once, with the same message).
    auto texture = Texture::OpenFile(AssetDatabase::FullPath(path), path, &reason);
    if (!texture) {
        // The asset database caches what this returns, so the message comes once per image.
        Log::Error("Image not loaded: " + path + " (" + reason + "); it draws as nothing");
        // Holds a blank Texture instead of none, so code that reaches through texture() still
        // finds an object.
        auto empty = Sprite::Create(std::make_shared<Texture>());
        return empty;
    }
    texture->SetName(std::filesystem::path(path).stem().string());
    Vector2 pivot{0.5f, 0.5f};
    float ppu = 100.0f;
    Vector4 border{};
    ReadSpriteSettings(path, pivot, ppu, border, *texture);
    return Create(texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}, pivot,
                  ppu, border);
}

}  // namespace engine
