// SPDX-License-Identifier: GPL-3.0-or-later
// The device lists over scripted ALSA sequencer listings: this program's own ports are never
// listed wherever they sort, indices survive Run, and each dialog or open lists once.
#include "devices/RtMidiBackend.h"
#include "devices/SystemMidiDevices.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "tests/support/DeviceLists.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/MidiRoutingWindow.h"
#include "tests/support/ScriptedPortEnumeration.h"
#include "widgets/MainForm.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A port as RtMidi names it on the sequencer: "client:port C:P".
EnumeratedPort sequencerPort(const std::string& client, const std::string& port, int number)
{
    return {client + ":" + port + " " + std::to_string(number) + ":0", std::to_string(number)};
}

class ScriptedSequencer : public ::testing::Test {
protected:
    ScriptedSequencer()
    {
        std::vector<std::unique_ptr<MidiBackend>> backends;
        backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::AlsaSequencer,
                                                           std::make_unique<ScriptedPortEnumeration>(alsa)));
        // The API listed after the sequencer, as JACK is on Linux; only its listing matters here.
        backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::AlsaSequencer,
                                                           std::make_unique<ScriptedPortEnumeration>(nextApi)));
        devices = std::make_unique<SystemMidiDevices>(std::move(backends));
    }

    ScriptedPorts alsa;
    ScriptedPorts nextApi;
    std::unique_ptr<SystemMidiDevices> devices;
};

// ALSA gives a new client the lowest free number, so the program's clients can sort anywhere.
TEST_F(ScriptedSequencer, OwnPortsAreNeverListedWhereverTheySort)
{
    const struct {
        const char* where;
        int own;       // number of the program's input client; its output client is own + 1
        int first;     // numbers of the other programs' clients
        int second;
    } cases[] = {
        {"between two others", 129, 128, 131},
        {"at the start", 128, 130, 131},
        {"at the end", 130, 128, 129},
    };
    nextApi.readable = {{"seq:out", "seq"}};
    nextApi.writable = {{"dump:input", "dump"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto keys = sequencerPort("Keys", "Keys out", c.first);
        const auto pads = sequencerPort("Pads", "Pads out", c.second);
        const auto synth = sequencerPort("Synth", "Synth in", c.first);
        const auto drums = sequencerPort("Drums", "Drums in", c.second);
        // Stopped: the program's listing clients exist, without ports.
        alsa.own = {std::to_string(c.own), std::to_string(c.own + 1)};
        alsa.readable = {keys, pads};
        alsa.writable = {synth, drums};
        const QStringList inBefore = inputFullNames(*devices);
        const QStringList outBefore = outputFullNames(*devices);
        EXPECT_EQ(inBefore, (QStringList{"Keys:Keys out " + QString::number(c.first) + ":0",
                                         "Pads:Pads out " + QString::number(c.second) + ":0", "seq:out"}));

        // Running: its input port is writable, its output port readable, in client order.
        const auto ownIn = sequencerPort("DA ZIDA Vevuzav In", "input", c.own);
        const auto ownOut = sequencerPort("DA ZIDA Vevuzav Out", "output", c.own + 1);
        alsa.readable = {keys, pads, ownOut};
        alsa.writable = {synth, drums, ownIn};
        std::ranges::sort(alsa.readable, {}, [](const EnumeratedPort& p) { return std::stoi(p.client); });
        std::ranges::sort(alsa.writable, {}, [](const EnumeratedPort& p) { return std::stoi(p.client); });
        EXPECT_EQ(inputFullNames(*devices), inBefore);
        EXPECT_EQ(outputFullNames(*devices), outBefore);
    }
}

TEST_F(ScriptedSequencer, AnotherProgramsPortOfTheSameNameIsListed)
{
    alsa.own = {"129"};
    alsa.writable = {sequencerPort("DA ZIDA Vevuzav In", "input", 129),
                     sequencerPort("DA ZIDA Vevuzav In", "input", 130)};
    EXPECT_EQ(outputFullNames(*devices), QStringList{"DA ZIDA Vevuzav In:input 130:0"});
}

TEST_F(ScriptedSequencer, EachDialogAndEachOpenListsOnce)
{
    alsa.readable = {sequencerPort("Keys", "Keys out", 128), sequencerPort("Pads", "Pads out", 129)};
    alsa.writable = {sequencerPort("Synth", "Synth in", 128)};
    const quint32 inputs = devices->inGetNumDevs();
    for (quint32 i = 0; i < inputs; ++i) {
        devices->inGetDevName(i);
        devices->inGetDevFullName(i);
    }
    EXPECT_EQ(alsa.listings, 1);
    const quint32 outputs = devices->outGetNumDevs();
    EXPECT_EQ(devices->outGetDevName(0), "Synth:Synth in 128:0");
    EXPECT_EQ(outputs, 1u);
    EXPECT_EQ(alsa.listings, 2);

    mm::HMIDIOUT output{};
    EXPECT_EQ(devices->outOpen(&output, outputs, devices->createEvent()), mm::MMSYSERR_BADDEVICEID);
    EXPECT_EQ(alsa.listings, 3);
    EXPECT_EQ(nextApi.listings, 3);
}

class StoredIndexPastTheEnd : public ScriptedSequencer {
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

// A device unplugged since Setup: the stored index is one past the list, which now ends where the
// program's own port would stand.
TEST_F(StoredIndexPastTheEnd, FailsToOpenLikeADeviceThatWillNotOpen)
{
    alsa.own = {"130"};
    alsa.readable = {sequencerPort("Keys", "Keys out", 128), sequencerPort("DA ZIDA Vevuzav Out", "output", 130)};
    alsa.writable = {sequencerPort("Synth", "Synth in", 128), sequencerPort("DA ZIDA Vevuzav In", "input", 130)};
    MIDI->InPortIndex = 1;
    MIDI->OutPortIndex = 1;
    EXPECT_FALSE(MIDI->OpenIn());
    EXPECT_FALSE(MIDI->OpenOut());
    EXPECT_EQ(boxes.texts(), (QStringList{"MIDI In Port error!", "MIDI Out port error!"}));
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_FALSE(MIDI->OutOpen);
}

} // namespace
