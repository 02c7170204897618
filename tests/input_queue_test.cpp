/*
 * Feeds bytes to an InputQueue at given millisecond times and checks when they can be read.
 * Received bytes are held at once but released one by one, kByteMs apart, as if off a slow line.
 * The time is passed into receive, waiting and take, so the tests need no real clock.
 */
#include "link/transport/input_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "display/errors.h"

namespace vesk {
namespace {

TEST(InputQueue, ReleasesByteKNoSoonerThanKByteTimes) {
  InputQueue queue;
  queue.receive("CONNECT", 1000.0);
  for (int k = 0; k < 7; ++k) {
    // Byte k (from 0) is whole once k + 1 byte times have passed.
    const double due = 1000.0 + (k + 1) * InputQueue::kByteMs;
    EXPECT_EQ(queue.waiting(due - 0.01), static_cast<std::size_t>(k)) << "byte " << k;
    EXPECT_EQ(queue.waiting(due), static_cast<std::size_t>(k + 1)) << "byte " << k;
  }
  // Asking for more than is there gives what has arrived.
  EXPECT_EQ(queue.take(100, 2000.0), "CONNECT");
  EXPECT_EQ(queue.held(), 0U);
}

TEST(InputQueue, ABurstAfterAnIdleLineStartsFromWhenItArrives) {
  InputQueue queue;
  queue.receive("A", 0.0);
  queue.receive("BC", 500.0);  // the line was idle: B one byte time later, C one more
  // Only A is whole at this moment, although the queue already holds B and C.
  EXPECT_EQ(queue.take(10, 500.0), "A");
  EXPECT_EQ(queue.take(10, 500.0 + InputQueue::kByteMs), "B");
  EXPECT_EQ(queue.waiting(500.0 + 2 * InputQueue::kByteMs - 0.01), 0U);
  EXPECT_EQ(queue.take(10, 500.0 + 2 * InputQueue::kByteMs + 0.01), "C");
}

TEST(InputQueue, HoldsFourKibibytesAndOneMoreIsErrorSixtyNine) {
  InputQueue queue;
  queue.receive(std::string(InputQueue::kCapacity, 'x'), 0.0);
  // Bytes not yet released count against the capacity too, so the queue is full at time 0.
  EXPECT_EQ(queue.room(), 0U);
  try {
    queue.receive("y", 0.0);
    FAIL() << "no overflow";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.number(), kBufferOverflow);
  }
  // Taking makes room again.
  EXPECT_EQ(queue.take(1, 1e9).size(), 1U);
  EXPECT_NO_THROW(queue.receive("y", 1e9));
}

TEST(InputQueue, TheDropMarkKeepsEarlierBytesAndRefusesLaterOnes) {
  InputQueue queue;
  queue.receive("M\r", 0.0);
  queue.mark_carrier_drop();
  // Arrives after the mark, so it is discarded and cannot be read, however late the queue is
  // asked.
  queue.receive("\r\nNO CARRIER\r\n", 0.0);
  EXPECT_TRUE(queue.carrier_dropped());
  EXPECT_FALSE(queue.line_lost()) << "bytes from before the drop are still to be read";
  EXPECT_EQ(queue.take(100, 1000.0), "M\r");
  EXPECT_TRUE(queue.line_lost());
  EXPECT_EQ(queue.waiting(1e9), 0U);
}

TEST(InputQueue, TakingZeroBytesGivesAnEmptyText) {
  InputQueue queue;
  queue.receive("AB", 0.0);
  // Nothing is removed: both bytes still wait.
  EXPECT_EQ(queue.take(0, 1000.0), "");
  EXPECT_EQ(queue.waiting(1000.0), 2U);
}

}  // namespace
}  // namespace vesk
