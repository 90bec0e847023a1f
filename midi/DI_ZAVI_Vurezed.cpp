// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI port object TMIDI and its single instance MIDI: the chosen input and output devices.
#include "midi/DI_ZAVI_Vurezed.h"

#include "widgets/ErrorBox.h"
#include "widgets/MainForm.h"
#include "devices/ListedNames.h"
#include "devices/MidiDevices.h"
#include "devices/MidiMessageLength.h"
#include "monitor/core/FilterRule.h"

#include <QWidget>

#include <algorithm>
#include <utility>

using namespace mm;

// Opens and closes the chosen MIDI input and output, sends short messages, and turns input
// notifications into callbacks and stored system-exclusive bytes. OpenIn queues the object's own
// buffers; HandleLongData copies each filled one into the sysex store and queues it again. Arrival
// times pass through one clock, which OpenIn starts, CloseIn stops and RestartClock restarts, so
// stored times of several runs share a line. The handlers do nothing while InOpen is false.
TMIDI* MIDI = nullptr;

namespace {
constexpr quint32 HeaderSize = sizeof(MIDIHDR);
}

// The rule keeps the address of m_thruWord, so PublishFilter can change the filter through that
// word while the rule itself stays const and connected.
TMIDI::TMIDI(MidiDevices& devices) : m_devices(devices), m_thruRule{&m_thruWord, &PassesFilter} {}

TMIDI::~TMIDI() = default;

bool TMIDI::OpenIn()
{
    if (InPortIndex == -1)
        return false;
    if (InOpen)
        CloseIn();
    const MMRESULT result = m_devices.inOpen(&MidiInHandle, quint32(InPortIndex), MainForm());
    InOpen = result == MMSYSERR_NOERROR;
    if (!InOpen) {
        ShowErrorBox(MainForm(), QStringLiteral("MIDI In Port error!"), ErrorBoxIcon::Error);
        return false;
    }
    // Both figures must stay within the fixed arrays: at most HeaderCapacity (261) headers and
    // AreaSize (1031) bytes each.
    BufferCount = 64;
    BufferSize = 256;
    ClearSysex();
    for (int i = 0; i < BufferCount; ++i) {
        MIDIHDR& header = InHeaders[i];
        header = MIDIHDR{};
        header.lpData = InBuffers[i].data();
        header.dwBufferLength = quint32(BufferSize);
        header.dwUser = quintptr(i);
        m_devices.inPrepareHeader(MidiInHandle, &header, HeaderSize);
        m_devices.inAddBuffer(MidiInHandle, &header, HeaderSize);
    }
    // Connected before the input starts, so the thru rule is already in place for the first
    // message.
    ConnectThru();
    m_devices.inStart(MidiInHandle);
    // The timer is invalid until an input has closed once, so the first run has no pause. Later, a
    // line that stopped at 5,000,000 us followed by a 2 s pause starts the new run at 7,000,000.
    m_clock.start(m_devices.inClockUs(MidiInHandle), m_sinceClose.isValid() ? m_sinceClose.nsecsElapsed() / 1000 : 0);
    return true;
}

bool TMIDI::CloseIn()
{
    if (!InOpen)
        return false;
    // The clock is read through the handle, so this has to come before inClose.
    m_clock.stop(m_devices.inClockUs(MidiInHandle));
    m_sinceClose.start();
    m_devices.inReset(MidiInHandle);
    m_devices.inStop(MidiInHandle);
    for (int i = 0; i < BufferCount; ++i)
        m_devices.inUnprepareHeader(MidiInHandle, &InHeaders[i], HeaderSize);
    m_devices.inClose(MidiInHandle);
    MidiInHandle = HMIDIIN{};
    InOpen = false;
    return true;
}

bool TMIDI::OpenOut()
{
    // The old output closes before the index is tested, so choosing no port (-1) still shuts it.
    if (OutOpen)
        CloseOut();
    if (OutPortIndex == -1)
        return false;
    OutEvent = m_devices.createEvent();
    const MMRESULT result = m_devices.outOpen(&MidiOutHandle, quint32(OutPortIndex), OutEvent);
    OutOpen = result == MMSYSERR_NOERROR;
    if (!OutOpen) {
        ShowErrorBox(MainForm(), QStringLiteral("MIDI Out port error!"), ErrorBoxIcon::Error);
        return false;
    }
    ConnectThru();
    return true;
}

bool TMIDI::CloseOut()
{
    // The device was opened with OutEvent, so it is closed before the event is released.
    if (MidiOutHandle != HMIDIOUT{}) {
        m_devices.outClose(MidiOutHandle);
        MidiOutHandle = HMIDIOUT{};
    }
    if (OutEvent != HANDLE{}) {
        m_devices.closeHandle(OutEvent);
        OutEvent = HANDLE{};
    }
    OutOpen = false;
    return true;
}

void TMIDI::SendShortMsg(quint8 Status, quint8 Data1, quint8 Data2)
{
    if (!OutOpen)
        return;
    // The status goes in the lowest byte: 0x90, 0x3C, 0x40 pack to 0x403C90, the layout
    // HandleShortData takes apart.
    const quint32 packed = quint32(Status) + quint32(Data1) * 256 + quint32(Data2) * 65536;
    // The status byte tells the length; nothing tells how long a message that begins with a data
    // byte is, so all three go.
    const int kindLength = int(MidiMessageLength(Status));
    m_devices.outShortMsg(MidiOutHandle, packed, kindLength != 0 ? kindLength : 3);
}

void TMIDI::PublishFilter(quint32 FilterMask, bool Thru)
{
    // Mask and thru bit travel in one atomic word, so a driver thread cannot see a new mask with
    // an old thru setting.
    m_thruWord.store((FilterMask & ThruRule::MaskBits) | (Thru ? ThruRule::ThruOnBit : 0), std::memory_order_release);
}

void TMIDI::ConnectThru()
{
    // OpenIn and OpenOut both call this, so the ports may open in either order; with no open
    // output a null handle is passed.
    if (InOpen)
        m_devices.inConnectThru(MidiInHandle, OutOpen ? MidiOutHandle : HMIDIOUT{}, &m_thruRule);
}

void TMIDI::ClearSysex()
{
    m_sysexStore.clear();
}

void TMIDI::HandleShortData(TMessage& Message)
{
    if (Message.Msg != MM_MIM_DATA || !InOpen)
        return;
    const auto Status = quint8(Message.LParam);
    const auto Data1 = quint8(Message.LParam >> 8);
    const auto Data2 = quint8(Message.LParam >> 16);
    if (!OnShortMessage)
        return;
    // A handler's modal loop may hand on another message.
    const bool outerPassed = std::exchange(m_receivedPassed, (Message.LParam & FilterDroppedFlag) == 0);
    // Stamping also moves the clock's latest time forward, so a message without a handler, which
    // returned above, leaves the clock untouched.
    const qint64 outerTime = std::exchange(m_receivedTime, m_clock.stamp(Message.Time));
    const qint64 outerClockStart = std::exchange(m_receivedClockStart, m_clock.startUs());
    OnShortMessage(this, Status, Data1, Data2);
    m_receivedPassed = outerPassed;
    m_receivedTime = outerTime;
    m_receivedClockStart = outerClockStart;
}

void TMIDI::HandleLongData(TMessage& Message)
{
    if (!InOpen || Message.Msg != MM_MIM_LONGDATA)
        return;
    // Only one of the headers this object queued is read and queued again.
    const int index = ownHeaderIndex(Message.LParam);
    if (index < 0)
        return;
    MIDIHDR& header = InHeaders[index];
    // The recorded count is the driver's word; the buffer's own bounds are ours.
    const quint32 count = std::min({header.dwBytesRecorded, header.dwBufferLength, quint32(AreaSize)});
    if (count == 0)
        return;
    const char* bytes = InBuffers[index].data();
    if (m_sysexStore.takes(count)) {
        // One stamp serves the whole buffer, taken before its first byte is appended.
        m_sysexStore.beginRun(m_clock.stamp(Message.Time), m_clock.startUs());
        for (quint32 i = 0; i < count; ++i) {
            m_sysexStore.append(bytes[i]);
            if (OnSysexByte)
                OnSysexByte(this);
        }
    } else {
        m_sysexStore.refuse(bytes, count);
    }
    // Queued again only after the loop above has read every byte, since from inAddBuffer on the
    // driver may overwrite the buffer.
    m_devices.inUnprepareHeader(MidiInHandle, &header, HeaderSize);
    m_devices.inPrepareHeader(MidiInHandle, &header, HeaderSize);
    m_devices.inAddBuffer(MidiInHandle, &header, HeaderSize);
}

void TMIDI::HandleSysexCut(TMessage& Message)
{
    if (!InOpen || Message.Msg != SysexCutMessage)
        return;
    m_sysexStore.cutAtEnd();
}

void TMIDI::HandleOpenClose(TMessage&) {}

void TMIDI::RestartClock()
{
    if (InOpen)
        m_clock.restart(m_devices.inClockUs(MidiInHandle));
}

const UiBeat& TMIDI::Beat() const
{
    return m_devices.beat();
}

DeliveryLosses TMIDI::losses()
{
    // The refusals are added to a local copy, so asking repeatedly does not count them twice.
    DeliveryLosses losses = m_devices.losses();
    losses.sysexDamaged += m_sysexStore.refusedMessages();
    return losses;
}

// Compares addresses as numbers and never dereferences the one given. An address two whole headers
// past the first gives 2, one byte further gives -1, and so does header 64 when BufferCount is 64.
int TMIDI::ownHeaderIndex(quintptr address) const
{
    const auto first = reinterpret_cast<quintptr>(InHeaders.data());
    if (address < first || (address - first) % sizeof(MIDIHDR) != 0)
        return -1;
    const quintptr index = (address - first) / sizeof(MIDIHDR);
    return index < quintptr(BufferCount) ? int(index) : -1;
}

MidiUnit::MidiUnit(MidiDevices& devices) : m_midi(std::make_unique<TMIDI>(devices))
{
    MIDI = m_midi.get();
}

// The ports close while m_midi still owns the object. MIDI is null before that member is
// destroyed, so routeMidiNotification drops whatever arrives later.
MidiUnit::~MidiUnit()
{
    if (MIDI->InOpen)
        MIDI->CloseIn();
    if (MIDI->OutOpen)
        MIDI->CloseOut();
    MIDI = nullptr;
}

QStringList TMIDI::InPortFullNames()
{
    return inputFullNames(m_devices);
}

QStringList TMIDI::OutPortFullNames()
{
    return outputFullNames(m_devices);
}
