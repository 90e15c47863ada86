/*
 * Builds a byte string through chained calls, each of which appends to the same buffer and returns
 * the builder. Composite records such as Header() and String() are made from the small field
 * writers. Order, ids and counts are not checked, which lets the tests compose malformed streams
 * as easily as valid ones.
 */
#pragma once
// Hand-built streams for the reader tests: each call appends one field in the stream's byte layout.
#include <cstdint>
#include <string>

#include "engine/storage/nrbf/Records.h"

namespace nrbf_test {

class StreamBytes {
public:
    StreamBytes& U8(uint8_t v) {
        bytes_.push_back(static_cast<char>(v));
        return *this;
    }
    StreamBytes& Tag(engine::nrbf::RecordType t) { return U8(static_cast<uint8_t>(t)); }
    StreamBytes& Kind(engine::nrbf::BinaryType t) { return U8(static_cast<uint8_t>(t)); }
    StreamBytes& Prim(engine::nrbf::PrimitiveType t) { return U8(static_cast<uint8_t>(t)); }
    StreamBytes& I32(int32_t v) {
        // Least significant byte first: 256 becomes 00 01 00 00, and -1 becomes four FF bytes.
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    StreamBytes& Str(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        // The length goes out in groups of seven bits, lowest first, with the high bit set while
        // more follow: 300 becomes AC 02.
        while (n >= 0x80) {
            U8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<uint8_t>(n));
        bytes_ += s;
        return *this;
    }
    StreamBytes& Header(int32_t root = 1) {
        Tag(engine::nrbf::RecordType::SerializedStreamHeader);
        // After the root id come the header id -1 and the version, major 1 and minor 0.
        return I32(root).I32(-1).I32(1).I32(0);
    }
    StreamBytes& Library(int32_t id, const std::string& name) {
        Tag(engine::nrbf::RecordType::BinaryLibrary);
        return I32(id).Str(name);
    }
    StreamBytes& Ref(int32_t id) {
        Tag(engine::nrbf::RecordType::MemberReference);
        return I32(id);
    }
    StreamBytes& String(int32_t id, const std::string& s) {
        Tag(engine::nrbf::RecordType::BinaryObjectString);
        return I32(id).Str(s);
    }
    StreamBytes& End() { return Tag(engine::nrbf::RecordType::MessageEnd); }
    StreamBytes& Raw(const std::string& s) {
        bytes_ += s;
        return *this;
    }

    // Refers to the builder's own buffer, so the text must be copied before a temporary builder
    // goes away.
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace nrbf_test
