/*
 * Runs the linked GoogleTest cases between process setup and cleanup, returning their result.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ruviri::test::InitTestProcess();
    const int result = RUN_ALL_TESTS();
    ruviri::test::CleanupTestProcess();
    return result;
}
