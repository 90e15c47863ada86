#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// State of one content file being read: where we are (for messages), the errors found, and the object
// references to resolve once every object of the file exists.
struct LoadContext {
    struct Fixup {
        std::string path;       // object path inside the file
        std::string component;  // component type name, empty for the object itself
        std::string where;      // "file: object: Type.field" for messages
        // Points the reference at the found object; returns an error text, or empty on success.
        std::function<std::string(GameObject* target, const std::string& component)> apply;
    };

    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    std::vector<std::string> errors;
    std::vector<Fixup> fixups;

    std::string Where() const;
    // Records an error at the current place; returns false so that readers can `return ctx.Error(...)`.
    bool Error(const std::string& message);
    bool ok() const { return errors.empty(); }
};

}  // namespace engine
