#pragma once
#include <string>
#include <string_view>

#include "engine/storage/nrbf/Graph.h"

namespace engine::nrbf {

// Reads one stream into a graph. The bytes are untrusted: every malformed stream (cut short, lengths past
// the data, unknown record kinds, ids defined twice or never, nesting too deep) is an error with a message,
// never a crash; work and memory stay within a small multiple of the input's size. Reading stops at the
// end record; bytes after it are ignored.
class Reader {
public:
    struct Result {
        bool ok = false;
        std::string error;
        size_t consumed = 0;  // bytes up to and including the end record
    };

    static Result Read(std::string_view bytes, Graph& graph);

    // Inline objects nested deeper than this are refused.
    static constexpr int kMaxDepth = 64;
};

}  // namespace engine::nrbf
