/*
 * Converts reflected fields to and from JSON, with a FieldCodec specialisation picked at compile
 * time for each kind of type. A specialisation offers its functions as an `ops` table working on
 * void pointers, so a table must be used with an address of the very type it was made for. Lists,
 * arrays and records go through the tables of their elements or fields, which is how nested data
 * is handled. Read returns false through ctx.Error on bad input, and ctx.field names the value
 * being read, which also selects its allowed range. Object references are not resolved while
 * reading: they queue a fix-up that holds the field's address, so the field must not move until
 * the fix-ups have run.
 */
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/SaneRanges.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

// Declared ahead for the record codec at the end, which takes a record's field table from the
// TypeInfo returned here.
template <class T>
const TypeInfo& RegisterType(const std::string& name = {});

// Names of an enumeration's values, in order from 0. Declare with BRAMBLIX_ENUM_NAMES at global scope.
template <class E>
struct EnumNames {
    // Without names the enumeration codec accepts and writes plain numbers; strings are refused.
    static constexpr bool defined = false;
};

// Specialises EnumNames for E. The position of a name is its value, so the enumeration must count
// up from 0 without gaps, and the names must follow the same order. Use it before the codec of E
// is first instantiated, since a specialisation declared after that point is too late. The list is
// built on the first call of names().
#define BRAMBLIX_ENUM_NAMES(E, ...)                                  \
    template <>                                                      \
    struct engine::EnumNames<E> {                                    \
        static constexpr bool defined = true;                        \
        static const std::vector<std::string>& names() {             \
            static const std::vector<std::string> n{__VA_ARGS__};    \
            return n;                                                \
        }                                                            \
    }

namespace codec {

// Accepts integers as well as fractions, as both count as JSON numbers. A string such as "5" is
// refused, not converted.
inline bool ReadNumber(const nlohmann::json& j, double& out, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Error("expected a number, got " + std::string(j.type_name()));
    out = j.get<double>();
    if (!std::isfinite(out)) return ctx.Error("the number is not finite");
    return true;
}

// Used for error messages. "%g" keeps six significant digits and drops trailing zeros: 0.5 gives
// "0.5", 1000000 gives "1e+06". The longest result fits well within 32 characters.
inline std::string ShortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// An authored floating-point number: finite, within sane::kMaxMagnitude and within the range its field
// keeps (by the field's name; limit, when given, narrows it further).
inline bool ReadAuthored(const nlohmann::json& j, double& out, LoadContext& ctx, double limit = sane::kMaxMagnitude) {
    if (!ReadNumber(j, out, ctx)) return false;
    // Starts from a range symmetric around zero and intersects it with the field's own, so a field
    // range can narrow the limits but not widen them. With a limit of 360 and a field range of 0
    // to 500, the number must lie in 0 to 360, provided kMaxMagnitude is no smaller.
    double lo = -std::min(limit, sane::kMaxMagnitude), hi = std::min(limit, sane::kMaxMagnitude);
    if (const sane::Range* r = sane::ForField(ctx.field)) {
        lo = std::max(lo, r->min);
        hi = std::min(hi, r->max);
    }
    if (out < lo || out > hi) {
        return ctx.Error("the number " + ShortNumber(out) + " is out of range (" + ShortNumber(lo) + " to " +
                         ShortNumber(hi) + ")");
    }
    return true;
}

// Fills `out` from an array or from an object with named parts. The text in `what` is more than
// wording for messages: "colour" switches the keys to r, g, b, a and lets the last number of an
// array be left out. On failure `out` may be partly filled, so the callers read into a local array
// and assign the field after success.
inline bool ReadFloats(const nlohmann::json& j, float* out, size_t n, const char* what, LoadContext& ctx,
                       double limit = sane::kMaxMagnitude) {
    static const char* keys[] = {"x", "y", "z", "w"};
    static const char* colourKeys[] = {"r", "g", "b", "a"};
    bool colour = std::string(what) == "colour";
    if (j.is_array()) {
        // A colour may have 3 or 4 numbers; anything else needs exactly n.
        if (j.size() < (colour ? 3 : n) || j.size() > n) {
            return ctx.Error(std::string("expected ") + what + " as an array of " + std::to_string(n) + " numbers");
        }
        for (size_t i = 0; i < j.size(); ++i) {
            double v = 0.0;
            if (!ReadAuthored(j[i], v, ctx, limit)) return false;
            out[i] = static_cast<float>(v);
        }
        return true;
    }
    if (j.is_object()) {
        // A missing key leaves its entry of `out` alone, so what the caller put there beforehand
        // is the default. Other keys in the object are ignored.
        for (size_t i = 0; i < n; ++i) {
            const char* k = colour ? colourKeys[i] : keys[i];
            if (j.contains(k)) {
                double v = 0.0;
                if (!ReadAuthored(j[k], v, ctx, limit)) return false;
                out[i] = static_cast<float>(v);
            }
        }
        return true;
    }
    return ctx.Error(std::string("expected ") + what);
}

// "#rrggbb" or "#rrggbbaa".
inline bool ReadHexColour(const std::string& s, Color& c) {
    // Checking the length first keeps the indexing below within the string: 7 characters hold
    // three pairs of digits after the '#', 9 hold four.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    auto hex = [&](size_t i) -> int {
        auto d = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        // Two digits make one byte, "88" giving 8 * 16 + 8 = 136. -1 cannot be a byte, so it marks
        // a bad digit.
        int hi = d(s[i]), lo = d(s[i + 1]);
        return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
    };
    // Each pair starts at an odd index, after the '#'. "#ff8800" gives 255, 136, 0 and, with no
    // fourth pair, an opaque alpha of 255.
    int r = hex(1), g = hex(3), b = hex(5), a = s.size() == 9 ? hex(7) : 255;
    // `c` is assigned only after all four parts are known to be good, so a bad string leaves the
    // colour unchanged.
    if (r < 0 || g < 0 || b < 0 || a < 0) return false;
    c = Color::FromBytes(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a));
    return true;
}

}  // namespace codec

// Left undefined on purpose of the design: a field whose type matches no specialisation fails to
// compile. Enable is the slot where specialisations put their enable_if condition.
template <class T, class Enable = void>
struct FieldCodec;

// Base for values that plain assignment copies completely. The codecs built on it put a null remap
// in their table, which callers must check before calling.
template <class T>
struct SimpleCodec {
    static void Copy(void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); }
};

template <>
struct FieldCodec<bool> : SimpleCodec<bool> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_boolean()) {
            *static_cast<bool*>(a) = j.get<bool>();
            return true;
        }
        // Takes 0 and 1 as well as false and true; 2 or 1.0 is refused.
        if (j.is_number_integer() && (j.get<int>() == 0 || j.get<int>() == 1)) {
            *static_cast<bool*>(a) = j.get<int>() == 1;
            return true;
        }
        return ctx.Error("expected true or false, got " + std::string(j.type_name()));
    }
    static nlohmann::json Write(const void* a) { return *static_cast<const bool*>(a); }
    static inline const FieldOps ops{"bool", &Read, &Write, &Copy, nullptr};
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : SimpleCodec<T> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        double v = 0.0;
        if (!codec::ReadNumber(j, v, ctx)) return false;
        // The fraction decides, not the notation: 3.0 is accepted as 3, while 3.5 is refused.
        if (v != std::floor(v)) return ctx.Error("expected a whole number");
        // The largest value as a double may round up past it (2^63 for int64); compare with the power of two.
        const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (v < static_cast<double>(std::numeric_limits<T>::lowest()) || v >= end) {
            return ctx.Error("the number is out of range");
        }
        *static_cast<T*>(a) = static_cast<T>(v);
        return true;
    }
    static nlohmann::json Write(const void* a) { return *static_cast<const T*>(a); }
    static inline const FieldOps ops{"int", &Read, &Write, &SimpleCodec<T>::Copy, nullptr};
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : SimpleCodec<T> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        double v = 0.0;
        // The range is checked on the double, before it is narrowed to the field's type.
        if (!codec::ReadAuthored(j, v, ctx)) return false;
        *static_cast<T*>(a) = static_cast<T>(v);
        return true;
    }
    static nlohmann::json Write(const void* a) { return *static_cast<const T*>(a); }
    static inline const FieldOps ops{"float", &Read, &Write, &SimpleCodec<T>::Copy, nullptr};
};

template <>
struct FieldCodec<std::string> : SimpleCodec<std::string> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Error("expected a string, got " + std::string(j.type_name()));
        *static_cast<std::string*>(a) = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const void* a) { return *static_cast<const std::string*>(a); }
    static inline const FieldOps ops{"string", &Read, &Write, &Copy, nullptr};
};

template <>
struct FieldCodec<Vector2> : SimpleCodec<Vector2> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* v = static_cast<Vector2*>(a);
        // Starting from the present value lets an object set one part alone: {"y": 5} on (1, 2)
        // gives (1, 5).
        float f[2] = {v->x, v->y};
        if (!codec::ReadFloats(j, f, 2, "vector", ctx)) return false;
        *v = {f[0], f[1]};
        return true;
    }
    static nlohmann::json Write(const void* a) {
        auto* v = static_cast<const Vector2*>(a);
        return nlohmann::json::array({v->x, v->y});
    }
    static inline const FieldOps ops{"vector2", &Read, &Write, &Copy, nullptr};
};

template <>
struct FieldCodec<Vector3> : SimpleCodec<Vector3> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* v = static_cast<Vector3*>(a);
        float f[3] = {v->x, v->y, v->z};
        // A pair is accepted for a 3D vector and sets z to 0, so [4, 5] gives (4, 5, 0).
        // ReadFloats would refuse it, as it wants all three numbers in an array. An object without
        // "z" takes the other path and keeps the present z.
        if (j.is_array() && j.size() == 2) {
            f[2] = 0.0f;
            double x = 0.0, y = 0.0;
            if (!codec::ReadAuthored(j[0], x, ctx) || !codec::ReadAuthored(j[1], y, ctx)) return false;
            *v = {static_cast<float>(x), static_cast<float>(y), 0.0f};
            return true;
        }
        if (!codec::ReadFloats(j, f, 3, "vector", ctx)) return false;
        *v = {f[0], f[1], f[2]};
        return true;
    }
    static nlohmann::json Write(const void* a) {
        auto* v = static_cast<const Vector3*>(a);
        return nlohmann::json::array({v->x, v->y, v->z});
    }
    static inline const FieldOps ops{"vector3", &Read, &Write, &Copy, nullptr};
};

template <>
struct FieldCodec<Vector4> : SimpleCodec<Vector4> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* v = static_cast<Vector4*>(a);
        float f[4] = {v->x, v->y, v->z, v->w};
        if (!codec::ReadFloats(j, f, 4, "vector", ctx)) return false;
        *v = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static nlohmann::json Write(const void* a) {
        auto* v = static_cast<const Vector4*>(a);
        return nlohmann::json::array({v->x, v->y, v->z, v->w});
    }
    static inline const FieldOps ops{"vector4", &Read, &Write, &Copy, nullptr};
};

template <>
struct FieldCodec<Color> : SimpleCodec<Color> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* c = static_cast<Color*>(a);
        if (j.is_string()) {
            if (!codec::ReadHexColour(j.get<std::string>(), *c)) return ctx.Error("expected a colour like \"#ff8800\"");
            return true;
        }
        // Alpha starts at 1, not at the field's present value, so [1, 0, 0] is opaque even if the
        // colour was transparent before. The other parts do keep their present values when an
        // object leaves them out.
        float f[4] = {c->r, c->g, c->b, 1.0f};
        if (!codec::ReadFloats(j, f, 4, "colour", ctx)) return false;
        *c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static nlohmann::json Write(const void* a) {
        auto* c = static_cast<const Color*>(a);
        return nlohmann::json::array({c->r, c->g, c->b, c->a});
    }
    static inline const FieldOps ops{"colour", &Read, &Write, &Copy, nullptr};
};

// Rotations are authored as a z angle in degrees (2D), or [x, y, z] Euler degrees.
template <>
struct FieldCodec<Quaternion> : SimpleCodec<Quaternion> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* q = static_cast<Quaternion*>(a);
        if (j.is_number()) {
            double z = 0.0;
            if (!codec::ReadAuthored(j, z, ctx, sane::kMaxDegrees)) return false;
            *q = Quaternion::AngleZ(static_cast<float>(z));
            return true;
        }
        // Unlike the vectors, this starts from zero and not from the present rotation: {"z": 90}
        // means no turn about x or y, whatever the field held.
        float f[3] = {0, 0, 0};
        if (!codec::ReadFloats(j, f, 3, "rotation", ctx, sane::kMaxDegrees)) return false;
        *q = Quaternion::Euler(f[0], f[1], f[2]);
        return true;
    }
    static nlohmann::json Write(const void* a) {
        // Written as three angles even when the rotation was authored as a single z angle; Read
        // accepts both forms.
        Vector3 e = static_cast<const Quaternion*>(a)->eulerAngles();
        return nlohmann::json::array({e.x, e.y, e.z});
    }
    static inline const FieldOps ops{"rotation", &Read, &Write, &Copy, nullptr};
};

// Reads an enumeration from its number or, when names are declared, from a name matched exactly,
// including case. Write prefers the name, so saved data stays readable.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : SimpleCodec<E> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            const int64_t v = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t{INT32_MAX} ? -1 : j.get<int64_t>();
            if constexpr (EnumNames<E>::defined) {
                // A number no value has would reach every switch over the enumeration.
                if (v < 0 || v >= static_cast<int64_t>(EnumNames<E>::names().size())) {
                    return ctx.Error("the value " + std::to_string(v) + " is out of range (0 to " +
                                     std::to_string(EnumNames<E>::names().size() - 1) + ")");
                }
            } else if (v < INT32_MIN || v > INT32_MAX) {
                return ctx.Error("the number is out of range");
            }
            *static_cast<E*>(a) = static_cast<E>(v);
            return true;
        }
        if constexpr (EnumNames<E>::defined) {
            if (j.is_string()) {
                const auto& names = EnumNames<E>::names();
                // The index of the matching name is the value itself, as the names count from 0.
                for (size_t i = 0; i < names.size(); ++i) {
                    if (names[i] == j.get<std::string>()) {
                        *static_cast<E*>(a) = static_cast<E>(i);
                        return true;
                    }
                }
                std::string all;
                for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
                return ctx.Error("unknown value \"" + j.get<std::string>() + "\" (one of: " + all + ")");
            }
        }
        return ctx.Error("expected an enumeration value");
    }
    static nlohmann::json Write(const void* a) {
        int v = static_cast<int>(*static_cast<const E*>(a));
        if constexpr (EnumNames<E>::defined) {
            const auto& names = EnumNames<E>::names();
            // The bounds check guards the lookup: a value beyond the declared names is written as
            // its number.
            if (v >= 0 && v < static_cast<int>(names.size())) return names[static_cast<size_t>(v)];
        }
        return v;
    }
    static inline const FieldOps ops{"enum", &Read, &Write, &SimpleCodec<E>::Copy, nullptr};
};

// Lists and fixed arrays share one codec: elements are read with their index in the field name, written and
// copied in order, and remapped when their type holds references. Only the sizing differs (SizeOf).
template <class Seq, class T, class SizeOf>
struct SequenceCodec {
    // Reads elements in place through their own codec. A failure stops at the bad element and does
    // not undo the ones before it.
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected a list, got " + std::string(j.type_name()));
        auto* v = static_cast<Seq*>(a);
        // Must come before the first element is touched: it makes room in a list and keeps an
        // array from being indexed past its end.
        if (!SizeOf::ForRead(*v, j.size(), ctx)) return false;
        std::string field = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            // Built from the saved name each time, so indices do not pile up: "points[0]", then
            // "points[1]". A list inside a list gives "points[1][0]".
            ctx.field = field + "[" + std::to_string(i) + "]";
            if (!FieldCodec<T>::ops.read(&(*v)[i], j[i], ctx)) {
                ctx.field = field;
                return false;
            }
        }
        // Put back here and on failure, so that the caller goes on with its own field name.
        ctx.field = field;
        return true;
    }
    static nlohmann::json Write(const void* a) {
        nlohmann::json out = nlohmann::json::array();
        for (const T& e : *static_cast<const Seq*>(a)) out.push_back(FieldCodec<T>::ops.write(&e));
        return out;
    }
    static void Copy(void* d, const void* s) {
        auto* dv = static_cast<Seq*>(d);
        auto* sv = static_cast<const Seq*>(s);
        // Gives the destination the source's length first, since the loop writes to existing
        // elements.
        SizeOf::ForCopy(*dv, *sv);
        for (size_t i = 0; i < sv->size(); ++i) FieldCodec<T>::ops.copy(&(*dv)[i], &(*sv)[i]);
    }
    // Calls the element's remap without a null check. That holds because the table below offers
    // this function only when the element type has one.
    static void Remap(void* a, const RemapContext& ctx) {
        for (T& e : *static_cast<Seq*>(a)) FieldCodec<T>::ops.remap(&e, ctx);
    }
    // A null remap passes upwards: a list of numbers has none, and neither has a list of such
    // lists.
    static inline const FieldOps ops{SizeOf::kind, &Read, &Write, &Copy, FieldCodec<T>::ops.remap ? &Remap : nullptr};
};

// A list takes the length it is given.
struct ListSize {
    static constexpr const char* kind = "list";
    template <class V>
    static bool ForRead(V& v, size_t n, LoadContext&) {
        // Sized first: element addresses must stay put for the reference fix-ups made while reading.
        v.clear();
        // Clearing first means the new elements start from their defaults, so parts missing from
        // the JSON do not inherit values from the old list.
        v.resize(n);
        return true;
    }
    template <class V>
    static void ForCopy(V& d, const V& s) {
        d.resize(s.size());
    }
};

// An array keeps its length: shorter content leaves the last elements as they were, longer is refused.
template <size_t N>
struct ArraySize {
    static constexpr const char* kind = "array";
    template <class A>
    static bool ForRead(A&, size_t n, LoadContext& ctx) {
        if (n > N) return ctx.Error("expected at most " + std::to_string(N) + " elements");
        return true;
    }
    // Nothing to size: both arrays have the same N by type.
    template <class A>
    static void ForCopy(A&, const A&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> : SequenceCodec<std::vector<T>, T, ListSize> {};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> : SequenceCodec<std::array<T, N>, T, ArraySize<N>> {};

// {"ref": "Path/To/Object", "component": "Type"} or null; resolved once the whole file is built.
template <class T>
struct FieldCodec<Ref<T>> {
    // Empties the reference at once, so null needs no more work and a failed read does not leave
    // the old target. Otherwise it queues a fix-up and returns true; whether the path leads to an
    // object is found out later. A plain string is short for an object with "ref" alone.
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* ref = static_cast<Ref<T>*>(a);
        ref->Reset();
        if (j.is_null()) return true;
        std::string path;
        std::string component;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
            path = j["ref"].get<std::string>();
            if (j.contains("component")) {
                if (!j["component"].is_string()) return ctx.Error("\"component\" must be a type name");
                component = j["component"].get<std::string>();
            }
        } else {
            return ctx.Error("expected an object reference {\"ref\": \"Path/To/Object\"}");
        }
        LoadContext::Fixup fix;
        fix.path = path;
        fix.component = component;
        // Taken now, because the context will have moved on to other fields by the time the fix-up
        // runs.
        fix.where = ctx.Where();
        // Captures the field's bare address, so the owner must neither move nor be destroyed
        // before the fix-up is applied. The returned text is the error message; empty means
        // success.
        fix.apply = [ref](GameObject* target, const std::string& comp) -> std::string {
            // A field for a GameObject or any Object takes the object itself when no component is
            // named.
            if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
                if (comp.empty()) {
                    ref->Reset(target);
                    return {};
                }
            }
            Component* found = nullptr;
            if (!comp.empty()) {
                const TypeInfo* type = TypeRegistry::Find(comp);
                if (!type) return "unknown component type \"" + comp + "\"";
                found = target->GetComponent(type);
                if (!found) return "the object has no " + comp;
            }
            // What remains depends on the field's type. A component field uses the named component
            // if it fits, or else looks one up by its own type when none was named. An Object
            // field takes the named component, and a GameObject field refuses it.
            if constexpr (std::is_base_of_v<Component, T>) {
                T* t = found ? dynamic_cast<T*>(found) : target->GetComponent<T>();
                if (!t) return "the object has no component of the field's type";
                ref->Reset(t);
            } else if constexpr (std::is_same_v<T, Object>) {
                ref->Reset(found);
            } else {
                (void)found;
                return "a component cannot go in an object field";
            }
            return {};
        };
        ctx.fixups.push_back(std::move(fix));
        return true;
    }
    static nlohmann::json Write(const void* a) {
        T* t = static_cast<const Ref<T>*>(a)->get();
        // An empty reference is written as null, which Read turns back into an empty one.
        if (!t) return nullptr;
        // A component is written as the path of its object; on reading, the field's type selects
        // the component there.
        if constexpr (std::is_base_of_v<Component, T>) {
            return nlohmann::json{{"ref", t->gameObject()->path()}};
        } else if constexpr (std::is_same_v<T, GameObject>) {
            return nlohmann::json{{"ref", t->path()}};
        } else {
            return nlohmann::json{{"ref", t->GetInstanceID()}};
        }
    }
    static void Copy(void* d, const void* s) { *static_cast<Ref<T>*>(d) = *static_cast<const Ref<T>*>(s); }
    static void Remap(void* a, const RemapContext& ctx) {
        auto* ref = static_cast<Ref<T>*>(a);
        // When the context finds no counterpart, the reference stays as it is. A counterpart of
        // the wrong type makes the cast null and empties it.
        if (Object* mapped = ctx.Find(ref->get())) ref->Reset(dynamic_cast<T*>(mapped));
    }
    static inline const FieldOps ops{"object", &Read, &Write, &Copy, &Remap};
};

// An asset reference: a path relative to content/.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        auto* p = static_cast<std::shared_ptr<T>*>(a);
        // Null and an empty path both mean no asset, and neither tries to load anything.
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            p->reset();
            return true;
        }
        if (!j.is_string()) return ctx.Error("expected an asset path");
        std::string error;
        // The expected type goes along with the path, and a failed load leaves the field's present
        // asset in place. The cast below then fits the result to the field; if it cannot, the
        // field ends up null and the read fails.
        auto asset = LoadAssetChecked(j.get<std::string>(), typeid(T), &error);
        if (!asset) return ctx.Error(error);
        *p = std::dynamic_pointer_cast<T>(asset);
        if (!*p) return ctx.Error("\"" + j.get<std::string>() + "\" is not an asset of the field's type");
        return true;
    }
    static nlohmann::json Write(const void* a) {
        auto& p = *static_cast<const std::shared_ptr<T>*>(a);
        if (!p) return nullptr;
        return p->assetPath();
    }
    // Copies the pointer, so both fields share one asset.
    static void Copy(void* d, const void* s) {
        *static_cast<std::shared_ptr<T>*>(d) = *static_cast<const std::shared_ptr<T>*>(s);
    }
    static inline const FieldOps ops{"asset", &Read, &Write, &Copy, nullptr};
};

// Declared here because the record codec below reads its nested fields through it.
bool ReadFields(const TypeInfo& type, void* self, const nlohmann::json& json, LoadContext& context,
                const std::vector<std::string>& ignoredKeys);
// Takes a non-const pointer, which is why the record codec casts const away in its Write.
nlohmann::json WriteFields(const TypeInfo& type, void* self);

// A plain serializable record with its own Reflect (ClipData, LevelData, ...).
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<Object, T> &&
                                      requires { &T::Reflect; }>> {
    static const TypeInfo& Type() { return RegisterType<T>(std::string{}); }
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_object()) return ctx.Error("expected an object, got " + std::string(j.type_name()));
        // Reading the nested fields works on the same context, so both names are saved and put
        // back whether or not it succeeds.
        std::string field = ctx.field;
        std::string component = ctx.component;
        bool ok = ReadFields(Type(), a, j, ctx, {});
        ctx.field = field;
        ctx.component = component;
        return ok;
    }
    static nlohmann::json Write(const void* a) { return WriteFields(Type(), const_cast<void*>(a)); }
    static void Copy(void* d, const void* s) {
        // Copies field by field through the codecs, so members that Reflect does not list keep the
        // destination's values.
        for (const FieldInfo& f : Type().fields) f.ops->copy(f.address(d), f.address(const_cast<void*>(s)));
    }
    static void Remap(void* a, const RemapContext& ctx) {
        for (const FieldInfo& f : Type().fields) {
            // Fields without references have no remap. The record's own table offers one
            // regardless of what its fields hold, so this check is needed.
            if (f.ops->remap) f.ops->remap(f.address(a), ctx);
        }
    }
    static inline const FieldOps ops{"record", &Read, &Write, &Copy, &Remap};
};

}  // namespace engine
