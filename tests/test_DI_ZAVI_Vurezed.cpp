// SPDX-License-Identifier: GPL-3.0-or-later
// The port object TMIDI over the virtual driver: opening, closing, short and long data, the
// notification path to the main window.
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/core/FilterRule.h"
#include "widgets/MainForm.h"
#include "tests/support/VirtualMidiDevices.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/MidiRoutingWindow.h"
#include "devices/MidiNotifyEvent.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Builds a sysex message of the given total length, start and end bytes included. The filler is i
// % 128, so it stays below 0x80 and cannot be taken for a status byte: sysex(10) is F0, 01 to 08,
// F7. The length must be at least 2 to hold both ends.
std::vector<unsigned char> sysex(size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i % 128);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// Repeats the whole group in turn, so {"a", "b"} taken twice is a, b, a, b. That matches a driver
// log where each buffer is prepared and queued before the next one.
QStringList repeated(const QStringList& calls, int times)
{
    QStringList result;
    for (int i = 0; i < times; ++i)
        result += calls;
    return result;
}

// The exact driver calls of one successful open, 131 in all: every buffer is queued before the
// input starts, so the first data already finds room.
const QStringList OpenInCalls = QStringList{"inOpen"} + repeated({"inPrepareHeader", "inAddBuffer"}, 64)
    + QStringList{"inConnectThru", "inStart"};
// The matching close, 67 calls. The reset comes first because it hands back the queued buffers,
// which must happen before their headers are unprepared, and the device is closed last.
const QStringList CloseInCalls = QStringList{"inReset", "inStop"} + repeated({"inUnprepareHeader"}, 64)
    + QStringList{"inClose"};

// Gives each test one input "Keys" and one output "Synth", both at index 0, and a unit whose port
// object is reached through the global MIDI. Driver notifications do not reach the window until a
// test runs the event loop, mostly through deliver().
class TMIDITest : public ::testing::Test {
protected:
    TMIDITest()
    {
        devices.addInputDevice("Keys");
        devices.addOutputDevice("Synth");
        SetMainForm(&window);
        // The unit comes last, when the devices and the main window it works with are in place.
        unit = std::make_unique<MidiUnit>(devices);
    }

    ~TMIDITest() override
    {
        // The order matters: the unit closes its ports first, then the notifications that causes
        // are taken while the window still exists, and only then is the main form cleared.
        unit.reset();
        deliver();
        SetMainForm(nullptr);
    }

    // Runs the event loop until the driver has nothing more to deliver.
    void deliver()
    {
        // One pass without news is not proof of silence, since handling a message can lead to
        // another. Three quiet passes in a row are needed, and any arrival sets the count back to
        // 0.
        for (int quiet = 0; quiet < 3;) {
            const auto before = window.received.size();
            // The wake descriptor as well as posted events.
            QCoreApplication::processEvents();
            quiet = window.received.size() == before ? quiet + 1 : 0;
        }
    }

    // Members are destroyed in reverse order, so the devices, declared first, outlive the unit
    // built on them.
    VirtualMidiDevices devices;
    MidiRoutingWindow window;
    ErrorBoxRecorder boxes;
    std::unique_ptr<MidiUnit> unit;
};

TEST_F(TMIDITest, StartsWithTheNamesAndNoDevice)
{
    EXPECT_EQ(MIDI->InPortName, "No MIDI In port");
    EXPECT_EQ(MIDI->OutPortName, "No MIDI Out port");
    EXPECT_EQ(MIDI->InPortIndex, 0);
    EXPECT_EQ(MIDI->OutPortIndex, 0);
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_FALSE(MIDI->OutOpen);
}

TEST_F(TMIDITest, NoChosenDeviceCallsNothing)
{
    // An index of -1 stands for no chosen device. Opening then fails quietly, with no driver call
    // and no error box.
    MIDI->InPortIndex = -1;
    MIDI->OutPortIndex = -1;
    EXPECT_FALSE(MIDI->OpenIn());
    EXPECT_FALSE(MIDI->OpenOut());
    EXPECT_TRUE(devices.calls().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(TMIDITest, RefusedInputShowsOneBoxAndStaysClosed)
{
    devices.setInputRefused(0, true);
    // Bytes left from earlier show that a refused open does not empty the sysex store; only a
    // successful one does.
    MIDI->SysexData = {'a', 'b'};
    MIDI->SysexLength = 2;

    EXPECT_FALSE(MIDI->OpenIn());
    ASSERT_EQ(boxes.texts(), QStringList{"MIDI In Port error!"});
    EXPECT_EQ(boxes.boxes().front().owner, &window);
    EXPECT_EQ(boxes.boxes().front().icon, ErrorBoxIcon::Error);
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_EQ(MIDI->SysexLength, 2);
    EXPECT_EQ(devices.calls(), QStringList{"inOpen"});

    devices.clearCalls();
    // With no input open, closing answers false and makes no driver call.
    EXPECT_FALSE(MIDI->CloseIn());
    EXPECT_TRUE(devices.calls().isEmpty());
}

TEST_F(TMIDITest, OpenInQueues64BuffersAndStarts)
{
    EXPECT_TRUE(MIDI->OpenIn());
    EXPECT_TRUE(MIDI->InOpen);
    EXPECT_EQ(devices.calls(), OpenInCalls);
    EXPECT_EQ(devices.queuedBuffers(0), 64);
    // Each header points at its own 256-byte buffer and carries its index in dwUser, so a header
    // that comes back can be matched to its slot.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(MIDI->InHeaders[i].lpData, MIDI->InBuffers[i].data());
        EXPECT_EQ(MIDI->InHeaders[i].dwBufferLength, 256u);
        EXPECT_EQ(MIDI->InHeaders[i].dwUser, quintptr(i));
    }
}

TEST_F(TMIDITest, OpenInOnAnOpenInputClosesAndReopens)
{
    ASSERT_TRUE(MIDI->OpenIn());
    devices.sendInput(0, sysex(10));
    // The ten bytes must have been taken before the reopen, or the later length of 0 would prove
    // nothing.
    deliver();
    ASSERT_EQ(MIDI->SysexLength, 10);

    devices.clearCalls();
    EXPECT_TRUE(MIDI->OpenIn());
    // Opening an open input is a full close followed by a full open, in that order.
    EXPECT_EQ(devices.calls(), CloseInCalls + OpenInCalls);
    EXPECT_EQ(MIDI->SysexLength, 0);
    // The old device's handed-back buffers arrive after the reopen and change nothing.
    deliver();
    EXPECT_EQ(devices.queuedBuffers(0), 64);
    EXPECT_EQ(MIDI->SysexLength, 0);
}

TEST_F(TMIDITest, CloseOutReleasesEachHandleOnce)
{
    ASSERT_TRUE(MIDI->OpenOut());
    EXPECT_TRUE(MIDI->CloseOut());
    // The second close also answers true but has nothing left to release, so the call counts stay
    // at 1.
    EXPECT_TRUE(MIDI->CloseOut());
    EXPECT_EQ(devices.callCount("outClose"), 1);
    EXPECT_EQ(devices.callCount("closeHandle"), 1);
    EXPECT_EQ(devices.liveEvents(), 0);
}

TEST_F(TMIDITest, RefusedOutputKeepsItsEventUntilCloseOut)
{
    devices.setOutputRefused(0, true);
    EXPECT_FALSE(MIDI->OpenOut());
    EXPECT_EQ(boxes.texts(), QStringList{"MIDI Out port error!"});
    EXPECT_FALSE(MIDI->OutOpen);
    // The event is created before the device is opened, so a refusal leaves it alive. CloseOut
    // then releases it without calling outClose, as no device was opened.
    EXPECT_EQ(devices.liveEvents(), 1);

    EXPECT_TRUE(MIDI->CloseOut());
    EXPECT_TRUE(MIDI->CloseOut());
    EXPECT_EQ(devices.callCount("outClose"), 0);
    EXPECT_EQ(devices.callCount("closeHandle"), 1);
    EXPECT_EQ(devices.liveEvents(), 0);
}

TEST_F(TMIDITest, UnitShutDownClosesInputThenOutput)
{
    ASSERT_TRUE(MIDI->OpenIn());
    ASSERT_TRUE(MIDI->OpenOut());
    // Dropping the calls made by the opens leaves only those of the shutdown to compare.
    devices.clearCalls();
    unit.reset();
    EXPECT_EQ(MIDI, nullptr);
    EXPECT_EQ(devices.calls(), CloseInCalls + QStringList({"outClose", "closeHandle"}));
}

struct ShortDataCase {
    // Packed as the driver sends it, with the status in the lowest byte: 0x00643C92 holds status
    // 0x92, data1 0x3C and data2 0x64.
    quintptr lParam;
    quint8 status, data1, data2;
};

TEST_F(TMIDITest, ShortDataIsUnpackedFromTheLowThreeBytes)
{
    const ShortDataCase cases[] = {
        {0x00643C92, 0x92, 0x3C, 0x64},
        {0xFF643C92, 0x92, 0x3C, 0x64}, // the top byte changes nothing
        {0x000005C3, 0xC3, 0x05, 0x00},
        {0x000000F8, 0xF8, 0x00, 0x00},
    };
    QList<std::array<int, 4>> calls;
    MIDI->OnShortMessage = [&](QObject* sender, quint8 status, quint8 data1, quint8 data2) {
        // The sender comparison is stored as 1 or 0 beside the bytes, so one array comparison
        // checks all four.
        calls.append({sender == MIDI, status, data1, data2});
    };
    ASSERT_TRUE(MIDI->OpenIn());
    for (const auto& c : cases) {
        calls.clear();
        TMessage message{MM_MIM_DATA, 0, c.lParam, 0};
        // The message is handed straight to the handler, without the driver or the event queue, so
        // the top byte can be set at will.
        MIDI->HandleShortData(message);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.front(), (std::array<int, 4>{1, c.status, c.data1, c.data2}));
    }

    calls.clear();
    // Two reasons to ignore a message follow: a different message number while the input is open,
    // and the right number once it is closed.
    TMessage other{MM_MIM_LONGDATA, 0, 0x00643C92, 0};
    MIDI->HandleShortData(other);
    MIDI->CloseIn();
    TMessage whileClosed{MM_MIM_DATA, 0, 0x00643C92, 0};
    MIDI->HandleShortData(whileClosed);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TMIDITest, SendShortMsgSendsWhatTheStatusCallsForWhileTheOutputIsOpen)
{
    // The output is still closed, so this send is dropped; the expected list therefore holds
    // 923c64 once, not twice.
    MIDI->SendShortMsg(0x92, 0x3C, 0x64);
    ASSERT_TRUE(MIDI->OpenOut());
    MIDI->SendShortMsg(0x92, 0x3C, 0x64);
    // A program change has one data byte, so 0x07 is left out and c305 goes. Status 0xFF goes
    // alone in the same way.
    MIDI->SendShortMsg(0xC3, 0x05, 0x07);
    MIDI->SendShortMsg(0xFF, 0xFF, 0xFF);
    // Outside a received message nothing tells how long a data-byte message was: all three go.
    MIDI->SendShortMsg(0x3C, 0x40, 0x00);
    EXPECT_EQ(devices.sentTo(0), (QList<QByteArray>{QByteArray::fromHex("923c64"), QByteArray::fromHex("c305"),
                                                    QByteArray::fromHex("ff"), QByteArray::fromHex("3c4000")}));
}

// The driver echoes each passing message as it arrives, with exactly its bytes; the handler
// sends nothing.
TEST_F(TMIDITest, ThruSendsTheBytesEachMessageCameWith)
{
    std::vector<quint8> handled;
    MIDI->OnShortMessage = [&](QObject*, quint8 status, quint8, quint8) { handled.push_back(status); };
    // A mask of 0 drops nothing, so with thru on every message below must be echoed.
    MIDI->PublishFilter(0, true);
    ASSERT_TRUE(MIDI->OpenIn());
    ASSERT_TRUE(MIDI->OpenOut());
    // Besides whole messages these include lone data bytes, cut-off messages and data bytes above
    // 0x7F. The echo must not pad, trim or correct them: "903c" goes out as two bytes.
    const char* const messages[] = {"40", "3c40", "3c0709", "f4", "923c64", "b28005", "90ff80", "b2", "903c", "f8"};
    QList<QByteArray> expected;
    for (const char* hex : messages) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        devices.sendInput(0, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        expected.append(bytes);
        EXPECT_EQ(devices.sentTo(0), expected) << hex << ": echoed before the window has seen it";
    }
    deliver();
    EXPECT_EQ(handled.size(), std::size(messages));
    EXPECT_EQ(devices.sentTo(0), expected);
}

// What the window lists is what was echoed: each message carries the verdict taken as it
// arrived, also when the boxes or the thru box change before the window takes it.
TEST_F(TMIDITest, AMessageIsListedExactlyWhenItWasEchoed)
{
    std::vector<std::pair<quint8, bool>> handled;
    MIDI->OnShortMessage = [&](QObject*, quint8 status, quint8, quint8) {
        // The verdict is read inside the handler, while the message it belongs to is being
        // handled.
        handled.push_back({status, MIDI->ReceivedPassed()});
    };
    ASSERT_TRUE(MIDI->OpenIn());
    ASSERT_TRUE(MIDI->OpenOut());
    // A set bit in the mask drops its kind. Channels count from 1, so ChannelBit(2) stops 0x91 and
    // lets 0x92 pass. Listing depends on the mask alone, while an echo also needs thru: 0x93 with
    // thru off is listed but not echoed.
    const struct {
        quint32 mask;
        bool thru;
        unsigned char status;
        bool listed, echoed;
    } steps[] = {
        {0, true, 0x91, true, true},
        {ChannelBit(2), true, 0x91, false, false},
        {ChannelBit(2), true, 0x92, true, true},
        {ClassBit(8), true, 0xF8, false, false},
        {ClassBit(8), false, 0x93, true, false},
        {0, false, 0xF8, true, false},
        {0, true, 0xF8, true, true},
    };
    QList<QByteArray> echoes;
    std::vector<std::pair<quint8, bool>> verdicts;
    for (const auto& step : steps) {
        // The filter is changed between arrivals without running the event loop, so all seven
        // messages are still waiting when the last setting is made.
        MIDI->PublishFilter(step.mask, step.thru);
        const std::vector<unsigned char> bytes = step.status == 0xF8 ? std::vector<unsigned char>{0xF8}
                                                                     : std::vector<unsigned char>{step.status, 0x3C, 0x40};
        devices.sendInput(0, bytes);
        if (step.echoed)
            echoes.append(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        verdicts.push_back({step.status, step.listed});
    }
    // Every box back to none before the window takes anything: the verdicts stand.
    MIDI->PublishFilter(0, false);
    deliver();
    EXPECT_EQ(devices.sentTo(0), echoes);
    EXPECT_EQ(handled, verdicts);
}

// A driver thread of its own feeds the input while the window takes: every passing message is
// echoed and listed, in the order it came, and none that the filter drops is either.
TEST_F(TMIDITest, AStreamFromADriverThreadIsEchoedAndListedInOrder)
{
    std::vector<quint8> listed;
    MIDI->OnShortMessage = [&](QObject*, quint8 status, quint8 data1, quint8) {
        // Status and data are folded into one byte so that a swapped or lost message shows: i = 5
        // gives 0x92 ^ 0x05 = 0x97.
        if (MIDI->ReceivedPassed())
            listed.push_back(status ^ data1);
    };
    // Statuses cycle through 0x90, 0x91 and 0x92, and this filter drops 0x91. Of the 5000 messages
    // 1667 are dropped and 3333 remain.
    MIDI->PublishFilter(ChannelBit(2), true);
    ASSERT_TRUE(MIDI->OpenIn());
    ASSERT_TRUE(MIDI->OpenOut());
    constexpr int Count = 5000;
    std::thread driver([&] {
        for (int i = 0; i < Count; ++i)
            devices.sendInput(0, {static_cast<unsigned char>(0x90 + i % 3), static_cast<unsigned char>(i % 128), 1});
    });
    std::vector<quint8> expected;
    QList<QByteArray> echoes;
    for (int i = 0; i < Count; ++i) {
        const auto status = static_cast<unsigned char>(0x90 + i % 3);
        if (status == 0x91)
            continue;
        expected.push_back(status ^ quint8(i % 128));
        const unsigned char bytes[3] = {status, static_cast<unsigned char>(i % 128), 1};
        echoes.append(QByteArray(reinterpret_cast<const char*>(bytes), 3));
    }
    // The wait runs the event loop while the driver thread is still sending, so arrival and
    // handling overlap. It gives up after 20 seconds rather than hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.size() == expected.size(); }, 20000)) << listed.size();
    // The thread uses the devices and must have ended before the echoes are read and the fixture
    // goes away.
    driver.join();
    deliver();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(devices.sentTo(0), echoes);
}

TEST_F(TMIDITest, SendShortMsgSendsTheLengthOfTheMessagesKind)
{
    ASSERT_TRUE(MIDI->OpenOut());
    MIDI->SendShortMsg(0x92, 0x3C, 0x64);
    MIDI->SendShortMsg(0xC0, 0x05, 0x00);
    MIDI->SendShortMsg(0xF8, 0x00, 0x00);
    // Nothing tells how long a message that begins with a data byte is: all three go.
    MIDI->SendShortMsg(0x3C, 0x40, 0x00);
    EXPECT_EQ(devices.sentTo(0), (QList<QByteArray>{QByteArray::fromHex("923c64"), QByteArray::fromHex("c005"),
                                                    QByteArray::fromHex("f8"), QByteArray::fromHex("3c4000")}));
}

TEST_F(TMIDITest, LongDataIsAppendedInOrderAndQueuedAgain)
{
    int sysexBytes = 0;
    // Raised once for each byte, not once per buffer, so 300 bytes give 300 calls.
    MIDI->OnSysexByte = [&](QObject* sender) {
        EXPECT_EQ(sender, MIDI);
        ++sysexBytes;
    };
    ASSERT_TRUE(MIDI->OpenIn());
    const auto message = sysex(300);
    devices.sendInput(0, message);
    deliver();

    EXPECT_EQ(window.received.count(MM_MIM_LONGDATA), 2); // 256 + 44 bytes
    EXPECT_EQ(MIDI->SysexLength, 300);
    EXPECT_EQ(sysexBytes, 300);
    EXPECT_EQ(MIDI->SysexData, TSysexArray(message.begin(), message.end()));
    // Both buffers the message used are back in the driver's queue, so a long run of sysex does
    // not use up the input.
    EXPECT_EQ(devices.queuedBuffers(0), 64);
}

// Sets the first header's recorded count as a driver might, after the hand-back and before
// the window procedure sees it.
class RecordedCountOverride : public QObject {
public:
    explicit RecordedCountOverride(quint32 recorded) : m_recorded(recorded) {}
    // A filter on the window sees the event before the window does, so the count is changed just
    // in time. Returning false lets the event go on to its normal handling.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == MidiNotifyEvent::eventType() && static_cast<MidiNotifyEvent*>(e)->message() == MM_MIM_LONGDATA)
            MIDI->InHeaders[0].dwBytesRecorded = m_recorded;
        return false;
    }

private:
    quint32 m_recorded;
};

// Each pair is the count the header claims and the number of bytes that must be taken.
class RecordedCountTest : public TMIDITest, public ::testing::WithParamInterface<std::pair<quint32, int>> {};

TEST_P(RecordedCountTest, TakesAtMostTheBufferAndRequeuesOnlyWhatHeldBytes)
{
    const auto [recorded, expectedLength] = GetParam();
    ASSERT_TRUE(MIDI->OpenIn());
    RecordedCountOverride override(recorded);
    window.installEventFilter(&override);
    // Exactly one buffer's worth, so a single notification comes and header 0, the one overridden,
    // is the one it concerns.
    devices.sendInput(0, sysex(256));
    deliver();
    window.removeEventFilter(&override);
    EXPECT_EQ(MIDI->SysexLength, expectedLength);
    EXPECT_EQ(int(MIDI->SysexData.size()), expectedLength);
    // A count of 0 is how a buffer handed back empty looks, and it is not queued again: 63 remain.
    // A count of 5000 is cut to the buffer's 256 bytes, and that buffer does go back.
    EXPECT_EQ(devices.queuedBuffers(0), expectedLength == 0 ? 63 : 64);
}

INSTANTIATE_TEST_SUITE_P(Counts, RecordedCountTest,
                         ::testing::Values(std::pair<quint32, int>{0, 0}, std::pair<quint32, int>{100, 100},
                                           std::pair<quint32, int>{256, 256}, std::pair<quint32, int>{5000, 256}));

TEST_F(TMIDITest, LongDataWithAHeaderNotOursIsIgnored)
{
    ASSERT_TRUE(MIDI->OpenIn());
    devices.clearCalls();
    char area[16] = {1, 2, 3};
    MIDIHDR foreign{};
    foreign.lpData = area;
    foreign.dwBufferLength = sizeof area;
    foreign.dwBytesRecorded = 3;
    // Index 100 lies past the 64 headers that OpenIn queues. It gets a count so that it would add
    // bytes if it were accepted.
    MIDI->InHeaders[100].dwBytesRecorded = 3;
    // Four addresses that are not a queued header: a header elsewhere, one past those in use, one
    // byte into a real one, and null. Being near the right memory is not enough; the address must
    // match a header exactly.
    const quintptr addresses[] = {
        reinterpret_cast<quintptr>(&foreign),
        reinterpret_cast<quintptr>(&MIDI->InHeaders[100]),
        reinterpret_cast<quintptr>(&MIDI->InHeaders[1]) + 1,
        0,
    };
    for (const quintptr address : addresses) {
        TMessage message{MM_MIM_LONGDATA, 0, address, 0};
        MIDI->HandleLongData(message);
    }
    EXPECT_EQ(MIDI->SysexLength, 0);
    // An ignored header must not be queued again either, so the driver sees no call at all.
    EXPECT_TRUE(devices.calls().isEmpty());
}

TEST_F(TMIDITest, SysexDataSurvivesCloseInAndIsEmptiedByTheNextOpenIn)
{
    ASSERT_TRUE(MIDI->OpenIn());
    devices.sendInput(0, sysex(20));
    deliver();
    MIDI->CloseIn();
    // Takes the notifications the close left behind, which must add nothing to the 20 bytes.
    deliver();
    EXPECT_EQ(MIDI->SysexLength, 20);
    EXPECT_EQ(MIDI->SysexData.size(), 20u);
    ASSERT_TRUE(MIDI->OpenIn());
    EXPECT_EQ(MIDI->SysexLength, 0);
    EXPECT_TRUE(MIDI->SysexData.empty());
}

TEST_F(TMIDITest, NothingIsDeliveredBeforeOpenReturns)
{
    ASSERT_TRUE(MIDI->OpenIn());
    devices.sendInput(0, {0x90, 60, 1});
    // The data has already arrived, but notifications are queued for the event loop and never
    // handled inside OpenIn or sendInput. The open notice still comes out ahead of the data.
    EXPECT_TRUE(window.received.isEmpty());
    deliver();
    EXPECT_EQ(window.received, (QList<quint32>{MM_MIM_OPEN, MM_MIM_DATA}));
}

TEST_F(TMIDITest, OrderHoldsAcrossShortAndLongMessagesFromAnotherThread)
{
    // Each note records how many sysex bytes had arrived before it.
    QList<std::pair<int, int>> notes;
    MIDI->OnShortMessage = [&](QObject*, quint8, quint8 data1, quint8) {
        notes.append({data1, MIDI->SysexLength});
    };
    ASSERT_TRUE(MIDI->OpenIn());
    // More than the 64 queued buffers hold: the rest waits in the driver for re-queued ones.
    const auto small = sysex(300);
    // The 64 buffers hold 64 * 256 = 16384 bytes, while this message needs 157 fillings. It can
    // only complete if used buffers are queued again as they are taken.
    const auto large = sysex(40000);
    std::thread driver([&] {
        devices.sendInput(0, {0x90, 1, 1});
        devices.sendInput(0, small);
        devices.sendInput(0, {0x90, 2, 1});
        devices.sendInput(0, large);
        devices.sendInput(0, {0x90, 3, 1});
    });
    // Joining before any delivery means the sender does not wait for free buffers, and the whole
    // backlog is then worked off by deliver().
    driver.join();
    deliver();

    // Note 2 must come after the 300 bytes and note 3 after 300 + 40000 = 40300, so short messages
    // may not overtake sysex still waiting for a buffer.
    EXPECT_EQ(notes, (QList<std::pair<int, int>>{{1, 0}, {2, 300}, {3, 40300}}));
    std::vector<unsigned char> both(small.begin(), small.end());
    both.insert(both.end(), large.begin(), large.end());
    EXPECT_EQ(MIDI->SysexData, TSysexArray(both.begin(), both.end()));
    EXPECT_EQ(devices.queuedBuffers(0), 64);
}

TEST_F(TMIDITest, DeliveryGoesOnInsideAModalLoopOpenedByAHandler)
{
    QList<int> notes;
    int deliveredInside = -1;
    MIDI->OnShortMessage = [&](QObject*, quint8, quint8 data1, quint8) {
        notes.append(data1);
        // Only the first note opens the nested loop; the other nine are handled inside it, while
        // the first call has not yet returned.
        if (data1 != 0)
            return;
        // As a message box would: a nested loop that runs until the rest has arrived.
        QEventLoop modal;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
            if (notes.size() == 10)
                modal.quit();
        });
        poll.start(1);
        // Ends the loop after 5 seconds if the notes stay away, so a failure shows as a wrong
        // count and not as a hang.
        QTimer::singleShot(5000, &modal, &QEventLoop::quit);
        modal.exec();
        // Leaves out note 0, which was added before the loop began: 10 - 1 = 9.
        deliveredInside = int(notes.size()) - 1;
    };
    ASSERT_TRUE(MIDI->OpenIn());
    for (unsigned char i = 0; i < 10; ++i)
        devices.sendInput(0, {0x90, i, 1});
    deliver();

    EXPECT_EQ(deliveredInside, 9);
    EXPECT_EQ(notes, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

} // namespace
