/*
 * Builds the "file: object: Component.field" prefix for load messages from the parts that are set,
 * and stores errors under it.
 */
#include "engine/reflect/LoadContext.h"

namespace engine {

std::string LoadContext::Where() const {
    std::string out = file.empty() ? std::string("<memory>") : file;
    if (!objectPath.empty()) out += ": " + objectPath;
    if (!component.empty() || !field.empty()) {
        out += ": ";
        out += component;
        // The dot appears only between two names; without a component the field stands alone.
        if (!field.empty()) out += (component.empty() ? "" : ".") + field;
    }
    return out;
}

bool LoadContext::Error(const std::string& message) {
    errors.push_back(Where() + ": " + message);
    return false;
}

}  // namespace engine
