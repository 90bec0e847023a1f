// SPDX-License-Identifier: GPL-3.0-or-later
// The echo relay: what an input callback posts is sent in order on the relay's own thread, a
// send that fails is counted, and what no echo can be is refused at the post.
#include "devices/ThruRelay.h"
#include "tests/support/WaitFor.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;

// Records each send on the relay's thread; refuses those `refuse` picks.
struct Wire {
    explicit Wire(std::function<bool(const QByteArray&)> refuse = {}) : refuse(std::move(refuse)) {}

    bool send(const unsigned char* bytes, size_t size)
    {
        const QByteArray echo(reinterpret_cast<const char*>(bytes), qsizetype(size));
        std::lock_guard lock(mutex);
        sent.append(echo);
        threads.push_back(std::this_thread::get_id());
        return !refuse || !refuse(echo);
    }

    std::function<bool(const QByteArray&)> refuse;
    std::mutex mutex;
    QList<QByteArray> sent;
    std::vector<std::thread::id> threads;
};

std::unique_ptr<ThruRelay> relayTo(Wire& wire)
{
    return std::make_unique<ThruRelay>([&wire](const unsigned char* bytes, size_t size) { return wire.send(bytes, size); });
}

// Echoes of one to three bytes and a sysex, in the order a callback posts them.
QList<QByteArray> postAll(ThruRelay& relay, int count)
{
    QList<QByteArray> posted;
    for (int i = 0; i < count; ++i) {
        Bytes echo{quint8(0x90 | i % 16), quint8(i % 128), quint8(i * 7 % 128)};
        echo.resize(size_t(1 + i % 3));
        if (i % 97 == 0)
            echo = Bytes{0xF0, 0x7E, quint8(i % 128), 0x06, 0x01, 0xF7};
        EXPECT_TRUE(relay.post(echo.data(), echo.size())) << "echo " << i;
        posted.append(QByteArray(reinterpret_cast<const char*>(echo.data()), qsizetype(echo.size())));
    }
    return posted;
}

TEST(ThruRelay, SendsWhatIsPostedInOrderOnAThreadOfItsOwn)
{
    Wire wire;
    auto relay = relayTo(wire);
    const QList<QByteArray> posted = postAll(*relay, 10'000);
    // Stopping sends what still waits, then joins the relay's thread.
    relay.reset();
    EXPECT_EQ(wire.sent, posted);
    for (const std::thread::id thread : wire.threads)
        ASSERT_NE(thread, std::this_thread::get_id());
}

TEST(ThruRelay, CountsEachSendThatFailsAsLost)
{
    // The output refuses every note on channel 2.
    Wire wire([](const QByteArray& echo) { return quint8(echo[0]) == 0x91; });
    auto relay = relayTo(wire);
    const QList<QByteArray> posted = postAll(*relay, 1000);
    const auto refused = std::count_if(posted.begin(), posted.end(), [](const QByteArray& e) { return quint8(e[0]) == 0x91; });
    ASSERT_GT(refused, 0);
    // The last echo goes through: once it is sent, every refusal before it has been counted.
    ASSERT_NE(quint8(posted.back()[0]), 0x91);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(wire.mutex);
        return wire.sent.size() == posted.size();
    }));
    const ThruRelay* watched = relay.get();
    EXPECT_EQ(watched->lost(), quint64(refused));
    relay.reset();
    EXPECT_EQ(wire.sent, posted);
}

TEST(ThruRelay, RefusesAnEmptyEchoAndOneLongerThanARecordHolds)
{
    Wire wire;
    auto relay = relayTo(wire);
    const Bytes longest(255, 0x01);
    const Bytes tooLong(256, 0x01);
    EXPECT_FALSE(relay->post(longest.data(), 0));
    EXPECT_FALSE(relay->post(tooLong.data(), tooLong.size()));
    EXPECT_TRUE(relay->post(longest.data(), longest.size()));
    relay.reset();
    EXPECT_EQ(wire.sent, QList<QByteArray>{QByteArray(255, 0x01)});
}

} // namespace
