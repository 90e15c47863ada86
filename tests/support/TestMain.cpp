#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests capture the log lines they care about; stderr stays quiet.
    engine::Log::SetStderrEnabled(false);
    return RUN_ALL_TESTS();
}
