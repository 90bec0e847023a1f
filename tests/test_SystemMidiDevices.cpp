// SPDX-License-Identifier: GPL-3.0-or-later
// The device lists over two MIDI APIs: the first API's ports come first and an index runs on
// into the next API's, each dialog or open lists once, and a stored index past the list fails to
// open.
#include "devices/SystemMidiDevices.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "tests/support/DeviceLists.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/MidiRoutingWindow.h"
#include "tests/support/VirtualMidiBackend.h"
#include "widgets/MainForm.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class TwoApis : public ::testing::Test {
protected:
    TwoApis()
    {
        auto firstApi = std::make_unique<VirtualMidiBackend>();
        auto nextApi = std::make_unique<VirtualMidiBackend>();
        first = firstApi.get();
        next = nextApi.get();
        std::vector<std::unique_ptr<MidiBackend>> backends;
        backends.push_back(std::move(firstApi));
        backends.push_back(std::move(nextApi));
        devices = std::make_unique<SystemMidiDevices>(std::move(backends));
    }

    VirtualMidiBackend* first = nullptr; // as the ALSA sequencer is on Linux
    VirtualMidiBackend* next = nullptr;  // as JACK is
    std::unique_ptr<SystemMidiDevices> devices;
};

TEST_F(TwoApis, TheFirstApisPortsComeFirstAndAnIndexRunsOnIntoTheNext)
{
    first->addInputDevice("Keys");
    first->addInputDevice("Pads");
    next->addInputDevice("seq:out");
    first->addOutputDevice("Synth");
    next->addOutputDevice("dump:input");
    next->addOutputDevice("dump:other");
    EXPECT_EQ(inputFullNames(*devices), (QStringList{"Keys", "Pads", "seq:out"}));
    EXPECT_EQ(outputFullNames(*devices), (QStringList{"Synth", "dump:input", "dump:other"}));

    // Index 2 is the next API's second output.
    mm::HMIDIOUT output{};
    const mm::HANDLE event = devices->createEvent();
    ASSERT_EQ(devices->outOpen(&output, 2, event), mm::MMSYSERR_NOERROR);
    EXPECT_EQ(devices->outShortMsg(output, 0x403C90, 3), mm::MMSYSERR_NOERROR);
    EXPECT_EQ(next->sentTo(1), QList<QByteArray>{QByteArray("\x90\x3C\x40")});
    EXPECT_TRUE(next->sentTo(0).isEmpty());
    EXPECT_TRUE(first->sentTo(0).isEmpty());
    EXPECT_EQ(devices->outClose(output), mm::MMSYSERR_NOERROR);
    devices->closeHandle(event);
}

TEST_F(TwoApis, EachDialogAndEachOpenListsOnce)
{
    first->addInputDevice("Keys");
    first->addInputDevice("Pads");
    first->addOutputDevice("Synth");
    const quint32 inputs = devices->inGetNumDevs();
    for (quint32 i = 0; i < inputs; ++i) {
        devices->inGetDevName(i);
        devices->inGetDevFullName(i);
    }
    EXPECT_EQ(first->listings(), 1);
    const quint32 outputs = devices->outGetNumDevs();
    EXPECT_EQ(devices->outGetDevName(0), "Synth");
    EXPECT_EQ(outputs, 1u);
    EXPECT_EQ(first->listings(), 2);

    mm::HMIDIOUT output{};
    EXPECT_EQ(devices->outOpen(&output, outputs, devices->createEvent()), mm::MMSYSERR_BADDEVICEID);
    EXPECT_EQ(first->listings(), 3);
    EXPECT_EQ(next->listings(), 3);
}

class StoredIndexPastTheEnd : public TwoApis {
protected:
    void SetUp() override
    {
        SetMainForm(&window);
        unit = std::make_unique<MidiUnit>(*devices);
    }
    void TearDown() override
    {
        unit.reset();
        SetMainForm(nullptr);
    }

    MidiRoutingWindow window;
    ErrorBoxRecorder boxes;
    std::unique_ptr<MidiUnit> unit;
};

// A device unplugged since Setup: the stored index is one past the list.
TEST_F(StoredIndexPastTheEnd, FailsToOpenLikeADeviceThatWillNotOpen)
{
    first->addInputDevice("Keys");
    first->addOutputDevice("Synth");
    MIDI->InPortIndex = 1;
    MIDI->OutPortIndex = 1;
    EXPECT_FALSE(MIDI->OpenIn());
    EXPECT_FALSE(MIDI->OpenOut());
    EXPECT_EQ(boxes.texts(), (QStringList{"MIDI In Port error!", "MIDI Out port error!"}));
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_FALSE(MIDI->OutOpen);
}

} // namespace
