/*
 * Follows the capacity and the modification count that a SerialList keeps beside its items through
 * additions, a replacement, a clearing and a refused access.
 */
#include "engine/storage/nrbf/SerialList.h"

#include <gtest/gtest.h>

using engine::nrbf::SerialList;

TEST(SerialList, KeepsTheRuntimesCapacityAndModificationCount) {
    SerialList<int> list;
    EXPECT_EQ(list.capacity(), 0);
    EXPECT_EQ(list.version(), 0);
    // The first addition makes room for 4; after that a full list doubles, at the 5th and the 9th
    // item.
    const int capacityAfter[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        list.Add(i);
        EXPECT_EQ(list.capacity(), capacityAfter[i]) << "after " << i + 1 << " additions";
    }
    list.Set(2, 20);
    list.Clear();
    // 9 additions, a replacement and a clearing; clearing keeps the capacity.
    EXPECT_EQ(list.version(), 11);
    EXPECT_EQ(list.capacity(), 16);
    EXPECT_TRUE(list.empty());
    // The cleared list has no index 0, and a refused change must not be counted.
    EXPECT_THROW(list.Set(0, 1), std::out_of_range);
    EXPECT_EQ(list.version(), 11);
}
