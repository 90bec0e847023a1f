// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one message: the filter's verdict, row insertion and list width; and the
// filter's rule itself, which the driver threads apply as each message arrives.
#include "monitor/core/FilterRule.h"
#include "monitor/core/MessageHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Message {
    quint8 Status, Data1, Data2;
    bool operator==(const Message&) const = default;
};

// Answers the verdict it is given and records every row and width.
class RecordingHost : public MessageHandlerHost {
public:
    bool Passed = true;

    std::vector<std::string> Calls;
    std::vector<Message> Rows; // newest first, as in the event list
    std::vector<int> Widths;

    bool PassedFilter() override { return Passed; }
    void InsertRow(quint8 Status, quint8 Data1, quint8 Data2) override
    {
        Calls.push_back("insert");
        Rows.insert(Rows.begin(), { Status, Data1, Data2 });
    }
    int RowCount() override
    {
        Calls.push_back("count");
        return int(Rows.size());
    }
    void SetListWidth(int Width) override
    {
        Calls.push_back("width " + std::to_string(Width));
        Widths.push_back(Width);
    }
};

// The class box governing a status byte, written out range by range.
int ExpectedBox(int Status)
{
    const struct {
        int First, Last, Box;
    } Ranges[] = { { 0x80, 0x9F, 1 }, { 0xA0, 0xAF, 2 }, { 0xB0, 0xBF, 3 }, { 0xC0, 0xCF, 4 },
        { 0xD0, 0xDF, 5 }, { 0xE0, 0xEF, 6 }, { 0xF0, 0xFF, 8 } };
    for (const auto& Range : Ranges)
        if (Status >= Range.First && Status <= Range.Last)
            return Range.Box;
    return 0;
}

TEST(PassesFilter, ChannelBoxDropsByLowBitsButNeverSystemMessages)
{
    for (int Channel = 1; Channel <= 16; ++Channel) {
        for (int Status = 0; Status < 256; ++Status) {
            const bool SystemMessage = Status >= 0xF0;
            const bool ShouldDrop = !SystemMessage && (Status & 15) == Channel - 1;
            EXPECT_EQ(PassesFilter(ChannelBit(Channel), quint8(Status)), !ShouldDrop) << Channel << ' ' << Status;
        }
    }
}

// filt7 governs no range: ticked, it drops nothing.
TEST(PassesFilter, ClassBoxDropsItsRangeOnly)
{
    for (int Box = 1; Box <= 8; ++Box) {
        for (int Status = 0; Status < 256; ++Status) {
            EXPECT_EQ(ClassBoxOf(quint8(Status)), ExpectedBox(Status)) << Status;
            EXPECT_EQ(PassesFilter(ClassBit(Box), quint8(Status)), ExpectedBox(Status) != Box) << Box << ' ' << Status;
        }
    }
}

TEST(PassesFilter, BitsAboveTheBoxesDropNothing)
{
    for (int Status = 0; Status < 256; ++Status)
        EXPECT_TRUE(PassesFilter(~FilterMaskBits, quint8(Status))) << Status;
}

TEST(HandleMidiMessage, PassedMessageIsInsertedThenMeasured)
{
    RecordingHost Host;
    HandleMidiMessage(Host, 0x92, 0x3C, 0x64);
    EXPECT_EQ(Host.Calls, std::vector<std::string>({ "insert", "count" }));
    EXPECT_EQ(Host.Rows, std::vector<Message>({ { 0x92, 0x3C, 0x64 } }));
}

TEST(HandleMidiMessage, DroppedMessageLeavesNoTrace)
{
    RecordingHost Host;
    Host.Rows.assign(30, { 0x90, 1, 1 });
    Host.Passed = false;
    HandleMidiMessage(Host, 0x92, 0x3C, 0x40);
    EXPECT_EQ(Host.Rows.size(), 30u);
    EXPECT_TRUE(Host.Calls.empty());
}

TEST(HandleMidiMessage, DroppedMessageTakesNoRowBetweenListedOnes)
{
    RecordingHost Host;
    const struct {
        Message Sent;
        bool Passed;
    } Stream[] = { { { 0x90, 1, 1 }, true }, { { 0x91, 2, 2 }, false }, { { 0x92, 3, 3 }, true } };
    for (const auto& Item : Stream) {
        Host.Passed = Item.Passed;
        HandleMidiMessage(Host, Item.Sent.Status, Item.Sent.Data1, Item.Sent.Data2);
    }
    // The list numbers its rows from the bottom: the newest row here is number 2.
    EXPECT_EQ(Host.Rows, std::vector<Message>({ { 0x92, 3, 3 }, { 0x90, 1, 1 } }));
}

TEST(HandleMidiMessage, ListWidensFromTheTwentySixthRowOn)
{
    RecordingHost Host;
    for (int Row = 1; Row <= 25; ++Row)
        HandleMidiMessage(Host, 0x90, quint8(Row), 1);
    EXPECT_TRUE(Host.Widths.empty());
    HandleMidiMessage(Host, 0x90, 26, 1);
    EXPECT_EQ(Host.Widths, std::vector<int>({ 947 }));
    EXPECT_EQ(Host.Calls.back(), "width 947");
    HandleMidiMessage(Host, 0x90, 27, 1);
    EXPECT_EQ(Host.Widths, std::vector<int>({ 947, 947 }));
}

} // namespace
