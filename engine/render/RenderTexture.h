#pragma once
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

// A texture cameras and blits draw into. Temporary ones come from a pool: take one with GetTemporary, hand it
// back with ReleaseTemporary as soon as the work is done; pooled textures unused for a few frames are freed.
class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    RenderTexture(int width, int height, int depthBits = 0);

    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 0);
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Pooled textures, free and taken (tests, leak checks).
    static int temporaryCount();
    static int freeTemporaryCount();
    // Frees pooled textures idle for more than a few frames (the render system calls it each frame).
    static void TrimPool();
    static void ClearPool();

    int depth() const { return depthBits_; }
    bool IsCreated() const { return !empty(); }
    // Frees the pixels; the texture draws as nothing until Create() sizes it again.
    void Release();
    void Create();

    // Plain colours, rows from the bottom (what GetPixel indexes).
    std::vector<Color> ReadPixels() const;

private:
    int depthBits_ = 0;
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
};

}  // namespace engine
