/*
 * Runs TcpClient against real loopback sockets: a plain exchange, failures sorted by step,
 * timeouts, and a shutdown from a second thread. One thread works with Connect, Send and Receive
 * while another may call Shutdown, which ends the blocked call but leaves the descriptor open.
 * Close then releases the descriptor and lifts the shutdown, and only after it can the client
 * connect again. The tests with two threads wait on a future with a limit, so that a call that is
 * not ended shows as a failure.
 */
#include "platform/tcp_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "tests/support/loopback_listener.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackListener;
using testsupport::ReadExactly;

TEST(TcpClient, ExchangesBytesWithAPeerAndReceivesAtMostTheAskedCount) {
    LoopbackListener listener(8, "127.0.0.10");
    TcpClient client;
    // Zero-padded dotted groups are decimal: "010" is ten, not octal eight.
    const TcpStatus status = client.Connect("127.000.000.010", listener.port(), 2s);
    ASSERT_TRUE(status.ok()) << status.error;
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    const std::string big(200000, 'x');  // more than one socket buffer: the send must loop
    // The peer has to read while the client sends, or the send could wait for ever once the socket
    // buffers are full. It expects 5 + 200000 bytes, both sends together.
    auto reader = std::async(std::launch::async, [&] { return ReadExactly(peer, big.size() + 5); });
    ASSERT_EQ(client.Send("HELLO"), 0);
    ASSERT_EQ(client.Send(big), 0);
    EXPECT_EQ(reader.get(), "HELLO" + big);

    ASSERT_EQ(::send(peer, "ACK,0007\r\n", 10, 0), 10);
    // Three of the ten bytes are taken. The other seven stay for the next call, which asks for 100
    // and returns with what is there.
    const TcpReceived first = client.Receive(3);
    EXPECT_EQ(first.bytes, "ACK");
    EXPECT_EQ(client.Receive(100).bytes, ",0007\r\n");

    ::close(peer);
    const TcpReceived closed = client.Receive(100);
    EXPECT_TRUE(closed.bytes.empty());
    EXPECT_EQ(closed.error, 0) << "an orderly close is no error";
    client.Close();
    EXPECT_EQ(client.Descriptor(), -1);
    EXPECT_EQ(client.Send("x"), ENOTCONN);
}

TEST(TcpClient, ReportsTheStepThatFailed) {
    const testsupport::RefusingLoopbackPort refusing;
    const int closedPort = refusing.port();
    struct Case {
        const char* host;
        int port;
        TcpStep step;
    };
    // An empty host already fails at the resolve step. Port 70000 is above 65535, the largest a
    // port can be, and counts as a failed connect because its host is valid.
    const Case cases[] = {
        {"127.0.0.1", closedPort, TcpStep::kConnect},
        {"", 80, TcpStep::kResolve},
        {"127.0.0.1", 70000, TcpStep::kConnect},
    };
    for (const auto& c : cases) {
        TcpClient client;
        const TcpStatus status = client.Connect(c.host, c.port, 2s);
        EXPECT_EQ(status.failedStep, c.step) << c.host << ":" << c.port;
        EXPECT_NE(status.error, 0);
        EXPECT_EQ(client.Descriptor(), -1);
    }
}

// A listener whose accept queue is full drops further connection requests, so a connect stays pending.
struct FullListener {
    LoopbackListener listener{0};
    // Members rather than locals, so that the connections filling the queue last as long as the
    // listener.
    TcpClient filler[3];
    FullListener() {
        // The results are dropped on purpose: some of these connects may succeed and others run
        // into their 300 ms, and either way the queue ends up full.
        for (auto& f : filler) (void)f.Connect("127.0.0.1", listener.port(), 300ms);
    }
};

TEST(TcpClient, AConnectThatGetsNoAnswerEndsAtItsTimeout) {
    FullListener full;
    TcpClient client;
    const auto start = std::chrono::steady_clock::now();
    const TcpStatus status = client.Connect("127.0.0.1", full.listener.port(), 300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error, ETIMEDOUT);
    // The lower bound shows that the connect really waited; 10 ms are allowed for rounding in the
    // timers.
    EXPECT_GE(took, 290ms);
}

TEST(TcpClient, ShutdownFromAnotherThreadEndsAPendingConnect) {
    FullListener full;
    TcpClient client;
    auto attempt =
        std::async(std::launch::async, [&] { return client.Connect("127.0.0.1", full.listener.port(), 30s); });
    std::this_thread::sleep_for(50ms);
    client.Shutdown();
    ASSERT_EQ(attempt.wait_for(5s), std::future_status::ready) << "the connect was not ended";
    // ECANCELED tells a connect ended by Shutdown from one that timed out.
    EXPECT_EQ(attempt.get().error, ECANCELED);
}

TEST(TcpClient, ShutdownEndsABlockedReceiveAndLeavesTheCloseToTheWorker) {
    LoopbackListener listener;
    TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.port(), 2s).ok());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    // The peer sends nothing, so this receive blocks until the shutdown.
    auto received = std::async(std::launch::async, [&] { return client.Receive(100); });
    std::this_thread::sleep_for(50ms);
    client.Shutdown();
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready) << "the receive was not ended";
    EXPECT_TRUE(received.get().bytes.empty());
    EXPECT_GE(client.Descriptor(), 0) << "shutdown must not close the worker's descriptor";
    EXPECT_NE(client.Send("late"), 0);
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.port(), 1s).ok()) << "a shutdown holds until Close";

    client.Close();
    EXPECT_FALSE(client.WasShutDown());
    EXPECT_TRUE(client.Connect("127.0.0.1", listener.port(), 2s).ok()) << "Close makes the client usable again";
    ::close(peer);
}

TEST(TcpClient, SendToAPeerThatWentAwayFailsWithoutASignal) {
    LoopbackListener listener;
    TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.port(), 2s).ok());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    // Linger switched on with a time of zero makes close send a reset instead of an orderly end.
    struct linger reset {
        1, 0
    };
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(peer);  // answers with a reset
    std::this_thread::sleep_for(20ms);
    int error = 0;
    // The first sends may still succeed before the reset is noticed, hence up to ten tries. A
    // SIGPIPE would end the whole test program here instead of giving an error.
    for (int i = 0; i < 10 && error == 0; ++i) error = client.Send(std::string(10000, 'y'));
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
}

}  // namespace
}  // namespace platform
