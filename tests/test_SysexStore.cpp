// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store on its own: when each byte arrived, what a full store refuses and counts, where
// messages were cut, and a clear that starts it over.
#include "midi/SysexStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Appends `bytes` as one run that arrived at `timeUs`, as the port object does when they fit.
void store(SysexStore& sysex, const std::string& bytes, qint64 timeUs)
{
    ASSERT_TRUE(sysex.takes(qsizetype(bytes.size())));
    sysex.beginRun(timeUs);
    for (char byte : bytes)
        sysex.append(byte);
}

TEST(SysexStore, EachByteArrivedWithTheRunItCameIn)
{
    SysexStore sysex;
    EXPECT_EQ(sysex.timeAt(0), 0) << "nothing stored yet";
    store(sysex, "\xF0\x01\x02", 1'000);
    store(sysex, "\x03\xF7", 2'500);
    store(sysex, "\xF0\xF7", 9'000);
    const struct {
        qsizetype offset;
        qint64 timeUs;
    } cases[] = {{0, 1'000}, {2, 1'000}, {3, 2'500}, {4, 2'500}, {5, 9'000}, {6, 9'000}};
    for (const auto& c : cases)
        EXPECT_EQ(sysex.timeAt(c.offset), c.timeUs) << "offset " << c.offset;
    EXPECT_EQ(sysex.byteCount(), 7);
    std::string bytes(size_t(sysex.byteCount()), '\0');
    sysex.read(0, sysex.byteCount(), bytes.data());
    EXPECT_EQ(bytes, std::string("\xF0\x01\x02\x03\xF7\xF0\xF7", 7));
}

TEST(SysexStore, AFullStoreRefusesUntilClearedCountingTheMessagesItDamagesAndCuttingTheOpenOne)
{
    const struct Case {
        const char* what;
        std::string kept;    // fits under the bound
        std::string refused; // would pass it
        std::vector<qsizetype> cuts;
        quint64 refusedMessages;
    } cases[] = {
        {"the rest of an open message", "\xF0\x01\x02", std::string("\x03\x04\xF7", 3), {3}, 1},
        {"the rest of an open message and two new ones", "\xF0\x01", std::string("\x02\xF7\xF0\x05\xF7\xF0\x06", 7), {2}, 3},
        {"a new message after a whole one", "\xF0\x01\xF7", std::string("\xF0\x02\xF7", 3), {}, 1},
        {"a new message before anything", "", std::string("\xF0\x01\x02\x03\x04\x05\xF7", 7), {}, 1},
        {"a new message that ends the open one", "\xF0\x01", std::string("\xF0\x02\x03\x04\xF7", 5), {}, 1},
    };
    for (const Case& c : cases) {
        SysexStore sysex(5);
        if (!c.kept.empty())
            store(sysex, c.kept, 1'000);
        ASSERT_FALSE(sysex.takes(qsizetype(c.refused.size()))) << c.what;
        sysex.refuse(c.refused.data(), qsizetype(c.refused.size()));
        EXPECT_EQ(sysex.cuts(), c.cuts) << c.what;
        EXPECT_EQ(sysex.refusedMessages(), c.refusedMessages) << c.what;
        EXPECT_FALSE(sysex.takes(1)) << c.what << ": full until cleared";

        sysex.clear();
        EXPECT_TRUE(sysex.takes(5)) << c.what;
        EXPECT_EQ(sysex.byteCount(), 0) << c.what;
        EXPECT_TRUE(sysex.cuts().empty()) << c.what;
        EXPECT_EQ(sysex.refusedMessages(), c.refusedMessages) << c.what << ": counted for the whole run";
    }
}

TEST(SysexStore, ALossCutsTheLastMessageOnceAndAnEmptyStoreNotAtAll)
{
    SysexStore sysex;
    sysex.cutAtEnd();
    EXPECT_TRUE(sysex.cuts().empty());
    store(sysex, "\xF0\x01\x02", 0);
    sysex.cutAtEnd();
    sysex.cutAtEnd();
    EXPECT_EQ(sysex.cuts(), std::vector<qsizetype>{3});
}

TEST(SysexStore, EveryClearIsCountedSoThatReadersStartOver)
{
    SysexStore sysex;
    store(sysex, "\xF0\xF7", 0);
    const quint64 before = sysex.clearCount();
    sysex.clear();
    sysex.clear();
    EXPECT_EQ(sysex.clearCount(), before + 2);
    EXPECT_EQ(sysex.timeAt(0), 0) << "the runs went with the bytes";
}

// The store grows a block at a time and never moves what it holds: a reader's piece stays where it
// was, and bytes read back the same across the blocks' borders.
TEST(SysexStore, GrowingNeverMovesWhatItHolds)
{
    constexpr qsizetype Block = SysexArray::BlockSize;
    SysexStore sysex;
    sysex.beginRun(0);
    const auto byteAt = [](qsizetype offset) { return char(offset * 7 % 251); };
    sysex.append(byteAt(0));
    qsizetype count = 1;
    const char* first = sysex.piece(0, count);
    for (qsizetype offset = 1; offset < 2 * Block + 10; ++offset)
        sysex.append(byteAt(offset));
    count = 1;
    EXPECT_EQ(sysex.piece(0, count), first) << "the first block stayed in place";

    const struct {
        qsizetype offset;
        qsizetype count;
        qsizetype piece; // what one contiguous piece from there holds
    } reads[] = {
        {0, 16, 16},
        {Block - 3, 6, 3},
        {2 * Block - 1, 11, 1},
        {Block, 2 * Block + 10 - Block, Block},
        {0, 2 * Block + 10, Block},
    };
    for (const auto& r : reads) {
        std::string bytes(size_t(r.count), '\0');
        sysex.read(r.offset, r.count, bytes.data());
        bool same = true;
        for (qsizetype i = 0; i < r.count; ++i)
            same = same && bytes[size_t(i)] == byteAt(r.offset + i);
        EXPECT_TRUE(same) << "from " << r.offset;
        qsizetype length = r.count;
        EXPECT_EQ(*sysex.piece(r.offset, length), byteAt(r.offset));
        EXPECT_EQ(length, r.piece) << "from " << r.offset;
    }
}

} // namespace
