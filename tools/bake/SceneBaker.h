#pragma once
#include <string>
#include <vector>

namespace bake {

// What baking one scene file came to.
struct BakeResult {
    bool ok = false;              // false: errors say why, and text is the original
    bool changed = false;         // text differs from the original
    int generators = 0;           // layout components found in the scene
    std::string text;             // the scene file's new text
    std::vector<std::string> errors;
};

// Runs the edit-time layout of a scene and writes the laid-out copies back as ordinary child entries of
// each layout object (prefab instances with their place). Only those "children" lists change: everything
// else in the file, its formatting included, stays byte for byte, so baking a baked scene changes nothing.
// `scenePath` is content-relative (messages name it); `original` is the file's text. The engine must have
// every type registered and the content path set. Objects inside prefab instances cannot be baked into the
// scene file and are reported.
BakeResult BakeScene(const std::string& scenePath, const std::string& original);

}  // namespace bake
