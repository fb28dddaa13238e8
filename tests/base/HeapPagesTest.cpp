#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "base/HeapPages.h"
#include "tests/support/TestSupport.h"

namespace {

using ruviri::test::ResidentMiB;

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool kPadded = true;
#else
constexpr bool kPadded = false;
#endif

TEST(HeapGrowthPad, LastsWhileAnyOneLivesNestedOrNot) {
    if (!kPadded) {
        GTEST_SKIP() << "no heap padding in this build";
    }
    EXPECT_FALSE(HeapGrowthPad::Active());
    {
        const HeapGrowthPad outer;
        EXPECT_TRUE(HeapGrowthPad::Active());
        {
            const HeapGrowthPad inner;
            EXPECT_TRUE(HeapGrowthPad::Active());
        }
        EXPECT_TRUE(HeapGrowthPad::Active()) << "the outer pad still lives";
        // One on another thread counts as well.
        std::thread([] { const HeapGrowthPad other; }).join();
        EXPECT_TRUE(HeapGrowthPad::Active());
    }
    EXPECT_FALSE(HeapGrowthPad::Active());
}

// A job made on a worker thread while the pad lived (as an import's curves are) and freed on this
// thread once it ended (as a closed job is): the worker's heap gives the pages back.
TEST(HeapGrowthPad, AfterItEndsAWorkerThreadsHeapGivesBackAJobFreedLater) {
    if (!kPadded) {
        GTEST_SKIP() << "no heap padding in this build";
    }
    constexpr std::size_t kBlock = 4000;
    constexpr std::size_t kBlocks = 12000;  // about 46 MiB
    std::vector<char*> blocks(kBlocks);
    {
        const HeapGrowthPad pad;
        std::thread([&] {
            for (char*& block : blocks) {
                block = new char[kBlock];
                std::memset(block, 1, kBlock);
            }
        }).join();
    }
    const double made = ResidentMiB();
    for (char* block : blocks) {
        delete[] block;
    }
    ReturnFreedHeapPages();
    const double freed = ResidentMiB();
    EXPECT_LT(freed, made - 35.0) << "resident " << made << " MiB with the job, " << freed << " MiB after";
}

}  // namespace
