/*
 * Checks that annotating an array field with an enum gives its elements the enum's names in the
 * reflected type, while an unannotated field gets none.
 */
#include "framework/utils/EnumNamedArrayAttribute.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/reflect/Reflect.h"

namespace enum_named_array_test {
enum class Medal { Bronze, Silver, Gold };
}
// Used at global scope, hence the qualified enum name and the namespace closed around it. The
// names follow the enumerators' order, so element 0 becomes Bronze.
BRAMBLIX_ENUM_NAMES(enum_named_array_test::Medal, "Bronze", "Silver", "Gold");

namespace enum_named_array_test {

struct Thresholds {
    std::array<int, 3> points{};
    std::vector<int> plain;
    static void Reflect(engine::TypeBuilder<Thresholds>& t) {
        t.Field("points", &Thresholds::points, OrvandiLib::Utils::EnumNamedArrayAttribute(std::type_identity<Medal>{}))
            .Field("plain", &Thresholds::plain);
    }
};

TEST(EnumNamedArrayAttribute, NamesTheElementsOfTheAnnotatedFieldOnly) {
    const engine::TypeInfo& type = engine::RegisterType<Thresholds>();
    ASSERT_NE(type.FindField("points"), nullptr);
    EXPECT_EQ(type.FindField("points")->elementNames, (std::vector<std::string>{"Bronze", "Silver", "Gold"}));
    EXPECT_TRUE(type.FindField("plain")->elementNames.empty());
}

}  // namespace enum_named_array_test
