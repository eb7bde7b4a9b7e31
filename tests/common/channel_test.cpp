// The channel between threads: order, closing, timed receive and a sender
// that outlives its receiver.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/channel.hpp"

namespace fltest {
namespace {

using namespace fernlark;
using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderAcrossThreads) {
    auto [tx, rx] = make_channel<int>();
    constexpr int kCount = 10'000;
    // The sender has to be moved, not copied: a sender left in this scope would keep the channel
    // open, and the receive loop below would never end.
    std::thread producer([tx = std::move(tx)] {
        for (int i = 0; i < kCount; ++i) ASSERT_TRUE(tx.send(i));
    });
    std::vector<int> got;
    while (auto v = rx.recv()) got.push_back(*v);  // ends when the producer's sender is gone
    // Joined before the assertions, since a failing ASSERT returns from the test and destroying a
    // thread that is still joinable ends the process.
    producer.join();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[i], i);
}

TEST(Channel, ClosesOnlyWhenEverySenderIsGoneAndStillDrains) {
    auto [tx, rx] = make_channel<std::string>();
    {
        Sender<std::string> copy = tx;
        tx.send("a");
        { Sender<std::string> dropped = std::move(tx); }
        copy.send("b");
        std::string out;
        // The original sender is gone by now, moved into dropped and destroyed with it, but copy
        // still holds the channel open.
        EXPECT_EQ(rx.recv_for(0ms, out), RecvStatus::Value);
        EXPECT_EQ(out, "a");
    }
    EXPECT_EQ(rx.recv(), "b");  // queued before the last sender went
    EXPECT_EQ(rx.recv(), std::nullopt);
    std::string out = "untouched";
    // The long wait makes the point: a receive that ignored the closing would hang for an hour. On
    // Closed the output argument keeps its old value.
    EXPECT_EQ(rx.recv_for(1h, out), RecvStatus::Closed);  // closed: does not wait
    EXPECT_EQ(out, "untouched");
}

TEST(Channel, TimedReceiveReportsATimeoutWhileSendersRemain) {
    auto [tx, rx] = make_channel<int>();
    int out = -1;
    EXPECT_EQ(rx.recv_for(5ms, out), RecvStatus::Timeout);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(rx.try_recv(), std::nullopt);
    tx.send(7);
    EXPECT_EQ(rx.recv_for(5ms, out), RecvStatus::Value);
    EXPECT_EQ(out, 7);
}

TEST(Channel, ATimedReceiveWakesForAValueSentLater) {
    auto [tx, rx] = make_channel<int>();
    std::thread producer([tx = std::move(tx)] {
        std::this_thread::sleep_for(5ms);
        tx.send(42);
    });
    int out = 0;
    // Returns Value whether the send comes before or during the wait. The producer's sender may
    // already be gone by then, as queued values outlive it.
    EXPECT_EQ(rx.recv_for(1h, out), RecvStatus::Value);
    EXPECT_EQ(out, 42);
    producer.join();
}

TEST(Channel, SendingAfterTheReceiverIsGoneReturnsFalse) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_TRUE(tx.send(1));
    { Receiver<int> gone = std::move(rx); }
    EXPECT_FALSE(tx.send(2));
    EXPECT_FALSE(Sender<int>{}.send(3));  // a sender of no channel
}

}  // namespace
}  // namespace fltest
