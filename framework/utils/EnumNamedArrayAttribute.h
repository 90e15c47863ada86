#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "engine/reflect/FieldCodec.h"

namespace OrvandiLib::Utils {

// Names the elements of an array field after the members of an enumeration, in declaration order, for
// editors and state dumps. The enumeration declares its names with BRAMBLIX_ENUM_NAMES; a field takes them
// as its element names:
//   t.Field("tileProperties", &AutoTile::tileProperties, EnumNamedArrayAttribute(std::type_identity<Shape>{}));
class EnumNamedArrayAttribute {
public:
    template <class E>
    explicit EnumNamedArrayAttribute(std::type_identity<E>) {
        static_assert(std::is_enum_v<E>, "an enumeration names the elements");
        static_assert(engine::EnumNames<E>::defined, "declare the enumeration's names with BRAMBLIX_ENUM_NAMES");
        names = engine::EnumNames<E>::names();
    }

    std::vector<std::string> names;

    operator std::vector<std::string>() const { return names; }  // NOLINT: passed straight to Field
};

}  // namespace OrvandiLib::Utils
