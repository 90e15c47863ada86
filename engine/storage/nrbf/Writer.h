#pragma once
#include <string>

#include "engine/storage/nrbf/Graph.h"

namespace engine::nrbf {

// Writes a graph as one stream, in the order the runtime's own formatter uses, so that the same graph gives
// the same bytes: the header; the root; every object a member refers to is queued at its first reference and
// written after the objects queued before it; ids (objects, strings and libraries alike) come from one counter
// in the order they are first needed; a library goes out just before the first record that names it; the
// first object of a class carries its description, later ones refer to it; strings are written where first
// referred to; consecutive null array slots become one run. Ends with the end record.
class Writer {
public:
    // False (with error set) when the graph refers to an object it does not hold.
    static bool Write(const Graph& graph, std::string& out, std::string* error = nullptr);
};

}  // namespace engine::nrbf
