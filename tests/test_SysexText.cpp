// SPDX-License-Identifier: GPL-3.0-or-later
// Finding system-exclusive messages in the store as it grows, and as a save reads it; the texts
// that show them.
#include "eventlist/SysexMessages.h"
#include "sysex/SysexIndex.h"
#include "sysex/SysexText.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// As the table below uses them, a message is Whole only when it starts with F0 and ends with F7,
// Cut when a cut ended it, and Open otherwise. A missing F0 therefore leaves it Open even when F7
// arrived.
constexpr auto Whole = SysexEnding::Complete;
constexpr auto Open = SysexEnding::Incomplete;
constexpr auto Cut = SysexEnding::Damaged;

struct Found {
    qsizetype offset;
    qsizetype length;
    SysexEnding ending;
    // Lets whole lists be compared with EXPECT_EQ, so one check covers the number of messages,
    // their order, their bounds and their endings.
    bool operator==(const Found&) const = default;
};

std::vector<Found> messagesOf(const SysexIndex& index)
{
    std::vector<Found> found;
    for (qsizetype m = 0; m < index.messageCount(); ++m)
        found.push_back({index.offsetOf(m), index.lengthOf(m), index.endingOf(m)});
    return found;
}

// One store with the messages it must yield. Both the index test and the save test run over this
// table, so a new case has to hold for each of the two.
struct IndexCase {
    const char* what;
    QByteArray store;
    // Offsets of the first byte after each loss, in ascending order. A cut may equal the size of
    // the store: 7 in a store of 7 bytes ends the last message there.
    std::vector<qsizetype> cuts;
    std::vector<Found> expected;
};

const IndexCase IndexCases[] = {
    {"two whole messages", QByteArray::fromHex("f04101f7f07e7f0601f7"), {}, {{0, 4, Whole}, {4, 6, Whole}}},
    {"the last still arriving", QByteArray::fromHex("f04101f7f0430203"), {}, {{0, 4, Whole}, {4, 4, Open}}},
    {"an F0 before the F7 cuts the message short", QByteArray::fromHex("f04101f04202f7"), {}, {{0, 3, Open}, {3, 4, Whole}}},
    {"stray bytes between messages", QByteArray::fromHex("f001f70203f002f7"), {}, {{0, 3, Whole}, {3, 2, Open}, {5, 3, Whole}}},
    {"a store that starts inside a message", QByteArray::fromHex("0203f7f001f7"), {}, {{0, 3, Open}, {3, 3, Whole}}},
    {"an empty store", QByteArray(), {}, {}},
    {"a lone F7 is a message of its own", QByteArray::fromHex("f7f001f7"), {}, {{0, 1, Open}, {1, 3, Whole}}},
    {"a loss cuts the message it hit", QByteArray::fromHex("f0410102f04202f7"), {4}, {{0, 4, Cut}, {4, 4, Whole}}},
    {"a cut as the last thing in the store", QByteArray::fromHex("f001f7f0410102"), {7}, {{0, 3, Whole}, {3, 4, Cut}}},
    // What follows a cut is a message of its own, even without its F0.
    {"bytes after a cut start anew", QByteArray::fromHex("f0410102030405f7"), {3, 5}, {{0, 3, Cut}, {3, 2, Cut}, {5, 3, Open}}},
};

TEST(SysexIndex, FindsTheMessagesWhicheverWayTheBytesArrive)
{
    for (const IndexCase& c : IndexCases) {
        // Every split of the store into two pieces gives what the whole store gives, the cuts
        // read with the bytes they follow or later.
        for (qsizetype split = 0; split <= c.store.size(); ++split) {
            // The length passed to extend is the total from the start of the store, not the number
            // of new bytes. A split of 0 starts with an empty store, and a split at the full size
            // makes the second call bring nothing new.
            SysexIndex index;
            index.extend(c.store.constData(), split, c.cuts);
            index.extend(c.store.constData(), c.store.size(), c.cuts);
            EXPECT_EQ(messagesOf(index), c.expected) << c.what << ", split at " << split;
            EXPECT_EQ(index.byteCount(), c.store.size()) << c.what;
            // Both calls pass the full list of cuts, so this would also catch a cut counted twice.
            EXPECT_EQ(index.cutCount(), qsizetype(c.cuts.size())) << c.what;
        }
    }
}

// A store read a few bytes at a time, as a save reads the store's blocks.
class StoreInPieces : public SysexSource {
public:
    StoreInPieces(const QByteArray& bytes, const std::vector<qsizetype>& cuts, qsizetype pieceSize)
        : m_bytes(bytes), m_cuts(cuts), m_pieceSize(pieceSize)
    {
    }

    qsizetype length() const override { return m_bytes.size(); }
    bool intact() const override { return true; }
    const char* piece(qsizetype offset, qsizetype& count) const override
    {
        // Shortens the request to the next multiple of the piece size and reports that through
        // count. With pieces of 3, asking for 10 bytes at offset 4 gives 3 - 1 = 2 bytes. The end
        // of the store is not checked, so the caller must not ask past it.
        count = std::min(count, m_pieceSize - offset % m_pieceSize);
        return m_bytes.constData() + offset;
    }
    qsizetype cutAfter(qsizetype offset) const override
    {
        // The first cut strictly after the offset, found by binary search, which needs the cuts
        // sorted. With cuts 3 and 5 in a store of 8 bytes, offset 3 gives 5 and offset 5 gives 8.
        // A cut at the offset itself is where the message starts, not where it ends.
        const auto cut = std::upper_bound(m_cuts.begin(), m_cuts.end(), offset);
        return cut == m_cuts.end() ? length() : *cut;
    }
    // Using the offset as the time lets a test read from a message's time where it starts.
    qint64 lineTimeAt(qsizetype offset) const override { return offset; }
    qint64 clockStartUs() const override { return 0; }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_cuts;
    qsizetype m_pieceSize;
};

TEST(SysexMessages, ASaveFindsTheMessagesTheIndexFindsWhateverThePieces)
{
    for (const IndexCase& c : IndexCases) {
        // 64 is longer than any store in the table, so it covers reading in a single piece; 1 puts
        // a border between all neighbouring bytes.
        for (const qsizetype pieceSize : {1, 2, 3, 64}) {
            const StoreInPieces store(c.store, c.cuts, pieceSize);
            SysexMessages messages(store);
            std::vector<Found> found;
            while (!messages.atEnd()) {
                // Asked before take moves on: the next message must start right where the last one
                // ended, so no byte is skipped, stray ones included.
                EXPECT_EQ(messages.nextTimeUs(), found.empty() ? 0 : found.back().offset + found.back().length);
                const SysexMessages::Message message = messages.take();
                found.push_back({message.offset, message.length, message.complete ? Whole : Open});
            }
            std::vector<Found> expected = c.expected;
            // A save tells only whole messages from the others.
            for (Found& message : expected)
                message.ending = message.ending == Whole ? Whole : Open;
            EXPECT_EQ(found, expected) << c.what << ", pieces of " << pieceSize;
        }
    }
}

TEST(SysexIndex, ByteByByteTheLastMessageGrowsAndCompletesInPlace)
{
    const QByteArray store = QByteArray::fromHex("f0410203f7");
    SysexIndex index;
    // Stops one byte short of the F7. The same single message must grow from 1 to 4 bytes without
    // a second one appearing.
    for (qsizetype length = 1; length < store.size(); ++length) {
        index.extend(store.constData(), length, {});
        EXPECT_EQ(messagesOf(index), (std::vector<Found>{{0, length, Open}}));
    }
    index.extend(store.constData(), store.size(), {});
    EXPECT_EQ(messagesOf(index), (std::vector<Found>{{0, 5, Whole}}));

    index.clear();
    EXPECT_EQ(index.messageCount(), 0);
    EXPECT_EQ(index.byteCount(), 0);
}

TEST(SysexText, StoreCountsLengthsAndManufacturers)
{
    EXPECT_EQ(SysexStoreText(0, 0), "");
    EXPECT_EQ(SysexStoreText(1, 1), "SysEx: 1 message, 1 byte");
    EXPECT_EQ(SysexStoreText(3, 1284), "SysEx: 3 messages, 1,284 bytes");
    EXPECT_EQ(SysexStoreText(1600, 104857600), "SysEx: 1,600 messages, 104,857,600 bytes");
    EXPECT_EQ(SysexLengthText(1284, Whole), "1,284");
    EXPECT_EQ(SysexLengthText(256, Open), "256 (incomplete)");
    EXPECT_EQ(SysexLengthText(41600000, Cut), "41,600,000 (damaged)");
    // The arguments are the broken messages and then all messages. The wording has three forms: a
    // single message, all of several, and some of them.
    EXPECT_EQ(SysexBrokenSaveQuestion(1, 1), "The message is incomplete or damaged, and a .syx file is meant to hold whole messages.");
    EXPECT_EQ(SysexBrokenSaveQuestion(3, 3), "All 3 messages are incomplete or damaged, and a .syx file is meant to hold whole messages.");
    EXPECT_EQ(SysexBrokenSaveQuestion(2, 1500), "2 of the 1,500 messages are incomplete or damaged, and a .syx file is meant to hold whole messages.");

    struct Case {
        QByteArray message;
        QString manufacturer;
    };
    // An ID starting with 00 takes three bytes, and one cut off early shows the bytes it has. F7
    // right after F0 is not taken as an ID, and bytes that do not start with F0 name no
    // manufacturer.
    const Case cases[] = {
        {QByteArray::fromHex("f04110f7"), "41"},
        {QByteArray::fromHex("f0002033f7"), "00 20 33"},
        {QByteArray::fromHex("f00020"), "00 20"},
        {QByteArray::fromHex("f07e7f0601f7"), "7E Universal Non-Real Time"},
        {QByteArray::fromHex("f07f7f0401f7"), "7F Universal Real Time"},
        {QByteArray::fromHex("f0f7"), ""},
        {QByteArray::fromHex("f0"), ""},
        {QByteArray::fromHex("0203f7"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysexManufacturerText(c.message.constData(), c.message.size()), c.manufacturer)
            << c.message.toHex().constData();
}

TEST(SysexText, HexAndDumpLines)
{
    // 17 bytes: one full dump line of 16, and a last byte for a short line.
    const QByteArray bytes = QByteArray::fromHex("f0412048656c6c6f7e7f000102030405f7");
    EXPECT_EQ(SysexHexText(bytes.constData(), 3), "F0 41 20");
    EXPECT_EQ(SysexFirstBytesText(bytes.constData(), 3, 3), "F0 41 20");
    // The dots appear only when the message is longer than the limit: 3 of 3 bytes has none, 3 of
    // 4 does.
    EXPECT_EQ(SysexFirstBytesText(bytes.constData(), 4, 3), "F0 41 20 ...");
    EXPECT_EQ(SysexDumpLine(0, bytes.constData(), 16),
              "00000000  F0 41 20 48 65 6C 6C 6F  7E 7F 00 01 02 03 04 05  .A Hello~.......");
    // The first argument is only the offset to print; the pointer must already stand at the line's
    // first byte. The hex part of a short line is padded so that its text column stays below that
    // of a full one.
    EXPECT_EQ(SysexDumpLine(0x1234A0, bytes.constData() + 16, 1),
              "001234A0  F7                                                .");
}

} // namespace
