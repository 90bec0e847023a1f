// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one message: channel and class filter, thru echo, row insertion and list width.
#include "monitor/core/MessageHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

struct Message {
    quint8 Status, Data1, Data2;
    bool operator==(const Message&) const = default;
};

// Answers from set flags and records every call in order.
class RecordingHost : public MessageHandlerHost {
public:
    std::array<bool, 16> DroppedChannels {};
    std::array<bool, 9> TickedBoxes {}; // index 1-8 for filt1-filt8
    bool Thru = false;

    std::vector<std::string> Calls;
    std::vector<Message> Sent;
    std::vector<Message> Rows; // newest first, as in the event list
    std::vector<int> Widths;

    bool ChannelDropped(int Channel) override
    {
        Calls.push_back("channel " + std::to_string(Channel));
        return DroppedChannels.at(Channel);
    }
    bool ClassBoxTicked(int Box) override
    {
        Calls.push_back("box " + std::to_string(Box));
        return TickedBoxes.at(Box);
    }
    bool ThruTicked() override
    {
        Calls.push_back("thru");
        return Thru;
    }
    void SendThru(quint8 Status, quint8 Data1, quint8 Data2) override
    {
        Calls.push_back("send");
        Sent.push_back({ Status, Data1, Data2 });
    }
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

TEST(HandleMidiMessage, ListedMessageIsFilteredThenEchoedThenInsertedThenMeasured)
{
    RecordingHost Host;
    Host.Thru = true;
    HandleMidiMessage(Host, 0x92, 0x3C, 0x64);
    const std::vector<std::string> Expected = { "channel 2", "box 1", "thru", "send", "insert", "count" };
    EXPECT_EQ(Host.Calls, Expected);
    EXPECT_EQ(Host.Sent, std::vector<Message>({ { 0x92, 0x3C, 0x64 } }));
    EXPECT_EQ(Host.Rows, std::vector<Message>({ { 0x92, 0x3C, 0x64 } }));
}

TEST(HandleMidiMessage, ChannelFlagDropsByLowBitsButNeverSystemMessages)
{
    for (int Channel = 0; Channel < 16; ++Channel) {
        for (int Status = 0; Status < 256; ++Status) {
            RecordingHost Host;
            Host.DroppedChannels[Channel] = true;
            HandleMidiMessage(Host, quint8(Status), 0, 0);
            const bool SystemMessage = Status >= 0xF0;
            const bool ShouldDrop = !SystemMessage && (Status & 15) == Channel;
            EXPECT_EQ(Host.Rows.empty(), ShouldDrop) << Channel << ' ' << Status;
            EXPECT_EQ(Host.Calls.front().starts_with("channel"), !SystemMessage) << Status;
        }
    }
}

// filt7 governs no range: ticked, it drops nothing, and it is never read.
TEST(HandleMidiMessage, ClassBoxDropsItsRangeAndOnlyThatBoxIsRead)
{
    for (int Box = 1; Box <= 8; ++Box) {
        for (int Status = 0; Status < 256; ++Status) {
            RecordingHost Host;
            Host.TickedBoxes[Box] = true;
            HandleMidiMessage(Host, quint8(Status), 0, 0);
            const int Governing = ExpectedBox(Status);
            EXPECT_EQ(Host.Rows.empty(), Governing == Box) << Box << ' ' << Status;
            std::vector<std::string> BoxReads;
            for (const std::string& Call : Host.Calls)
                if (Call.starts_with("box"))
                    BoxReads.push_back(Call);
            const std::vector<std::string> ExpectedReads = Governing == 0
                ? std::vector<std::string>()
                : std::vector<std::string> { "box " + std::to_string(Governing) };
            EXPECT_EQ(BoxReads, ExpectedReads) << Status;
        }
    }
}

TEST(HandleMidiMessage, DroppedMessageLeavesNoTrace)
{
    const struct {
        const char* Why;
        int DroppedChannel, TickedBox;
        quint8 Status;
    } Cases[] = {
        { "channel", 2, 0, 0x92 },
        { "channel of a status byte below 0x80", 5, 0, 0x05 },
        { "note box", -1, 1, 0x80 },
        { "system box", -1, 8, 0xF8 },
    };
    for (const auto& Case : Cases) {
        RecordingHost Host;
        Host.Thru = true;
        if (Case.DroppedChannel >= 0)
            Host.DroppedChannels[Case.DroppedChannel] = true;
        if (Case.TickedBox > 0)
            Host.TickedBoxes[Case.TickedBox] = true;
        Host.Rows.assign(30, { 0x90, 1, 1 });
        HandleMidiMessage(Host, Case.Status, 0x3C, 0x40);
        EXPECT_TRUE(Host.Sent.empty()) << Case.Why;
        EXPECT_EQ(Host.Rows.size(), 30u) << Case.Why;
        EXPECT_TRUE(Host.Widths.empty()) << Case.Why;
        EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "count"), 0) << Case.Why;
    }
}

TEST(HandleMidiMessage, ThruEchoesEveryListedMessageUnchangedOnlyWhenTicked)
{
    const Message Messages[] = { { 0x92, 0x3C, 0x64 }, { 0xF8, 0, 0 }, { 0x05, 7, 9 }, { 0xB0, 0xFF, 0xFF }, { 0xF4, 0x80, 0x81 } };
    for (const bool Thru : { false, true }) {
        RecordingHost Host;
        Host.Thru = Thru;
        for (const Message& Sent : Messages)
            HandleMidiMessage(Host, Sent.Status, Sent.Data1, Sent.Data2);
        EXPECT_EQ(Host.Sent, Thru ? std::vector<Message>(std::begin(Messages), std::end(Messages)) : std::vector<Message>());
        EXPECT_EQ(Host.Rows.size(), std::size(Messages));
    }
}

TEST(HandleMidiMessage, DroppedMessageTakesNoRowBetweenListedOnes)
{
    RecordingHost Host;
    Host.DroppedChannels[1] = true;
    HandleMidiMessage(Host, 0x90, 1, 1);
    HandleMidiMessage(Host, 0x91, 2, 2);
    HandleMidiMessage(Host, 0x92, 3, 3);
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
