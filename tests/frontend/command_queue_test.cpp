#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "frontend/command_queue.h"

namespace {

CString Numbered(int i)
{
    return CString("line ") + CString(std::to_string(i));
}

TEST(CommandQueue, HoldsAllSlotsInOrderAndDropsTheNextLineWithAMessage)
{
    CQueue queue;
    queue.Init();
    // Twice round the ring, so that both indices wrap.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < CommandQueueCapacity; ++i)
            ASSERT_TRUE(queue.Push(Numbered(round * 10000 + i)));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(queue.Push("one too many"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "CQueue is full. Element \"one too many\" has not been stored.\n");
        for (int i = 0; i < CommandQueueCapacity; ++i)
            ASSERT_EQ(queue.WaitPop(), Numbered(round * 10000 + i));
    }
    // Empty again: a push and a take still pair up.
    ASSERT_TRUE(queue.Push("last"));
    EXPECT_EQ(queue.Pop(), "last");
    queue.Release();
}

TEST(CommandQueue, PopOfAnEmptyQueueGivesAnEmptyLineAndChangesNothing)
{
    CQueue queue;
    queue.Init();
    EXPECT_EQ(queue.Pop(), "");
    EXPECT_TRUE(queue.IsEmpty());
    // The ring is where it was: every line pushed comes out once, in order, and nothing else.
    ASSERT_TRUE(queue.Push("first"));
    EXPECT_EQ(queue.Pop(), "first");
    EXPECT_EQ(queue.Pop(), "");
    ASSERT_TRUE(queue.Push("second"));
    ASSERT_TRUE(queue.Push("third"));
    EXPECT_EQ(queue.WaitPop(), "second");
    EXPECT_EQ(queue.Pop(), "third");
    EXPECT_TRUE(queue.IsEmpty());
    queue.Release();
}

TEST(CommandQueue, TwoThreadsKeepTheOrder)
{
    CQueue queue;
    queue.Init();
    constexpr int Lines = 100000;
    // The reader side pushes as fast as it can, waiting for room as the final "quit" does.
    std::thread reader([&queue] {
        for (int i = 0; i < Lines; ++i)
            queue.PushWaiting(Numbered(i));
    });
    int mismatches = 0;
    for (int i = 0; i < Lines; ++i) {
        if (!(queue.WaitPop() == Numbered(i)))
            ++mismatches;
    }
    reader.join();
    EXPECT_EQ(mismatches, 0);
    queue.Release();
}

TEST(CommandQueue, TakeWaitsForTheFirstLine)
{
    CQueue queue;
    queue.Init();
    CString taken;
    std::thread loop([&] { taken = queue.WaitPop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Push("xboard");
    loop.join();
    EXPECT_EQ(taken, "xboard");
    queue.Release();
}

}  // namespace
