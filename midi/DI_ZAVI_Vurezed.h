// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI port object TMIDI and its single instance MIDI: the chosen input and output devices.
#pragma once

#include "devices/DeliveryLosses.h"
#include "devices/ThruRule.h"
#include "midi/ArrivalClock.h"
#include "midi/SysexStore.h"
#include "midi/ZU_DORA_Vodadivezuz.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>

class MidiDevices;
class UiBeat;

class TMIDI : public QObject {
    Q_OBJECT

    // Ours: the received system-exclusive bytes and what we keep about them. Declared first, as
    // SysexData, SysexLength and SysexBound below name its fields.
    SysexStore m_sysexStore;

public:
    static constexpr int HeaderCapacity = 261;
    static constexpr int AreaSize = 1031;

    explicit TMIDI(MidiDevices& devices);
    ~TMIDI() override;

    bool OpenIn();
    bool CloseIn();
    bool OpenOut();
    bool CloseOut();
    void SendShortMsg(quint8 Status, quint8 Data1, quint8 Data2);
    void ClearSysex();
    void HandleShortData(TMessage& Message);
    void HandleLongData(TMessage& Message);
    void HandleOpenClose(TMessage& Message);
    // Ours: the device layer lost a piece of the sysex message whose bytes came last; it ends here.
    void HandleSysexCut(TMessage& Message);
    // The modal port setup dialog; true when the user confirmed a choice of both devices.
    bool SetupPorts();
    // Ours: the sysex store, for its readers.
    const SysexStore& sysexStore() const { return m_sysexStore; }
    // Ours: the beats on which the window takes the input while it flows.
    const UiBeat& Beat() const;
    // Ours: what the device layer lost since it was made.
    DeliveryLosses losses();
    // Ours: the clock of arrival times starts again now (Clear): times count from here.
    void RestartClock();
    // Ours: when the message being handed to OnShortMessage arrived, in microseconds since the
    // clock's start.
    qint64 ReceivedTime() const { return m_receivedTime; }
    // Ours: whether that message passed the filter in force when it arrived; thru sent it then
    // if it passed and "MIDI Thru" was ticked.
    bool ReceivedPassed() const { return m_receivedPassed; }
    // Ours: the filter's mask (as the filter window gives it) and "MIDI Thru", as the driver
    // threads judge and echo each message by them from the next one on. The UI thread calls it
    // whenever a box, a preset or the thru box changes, and at Run.
    void PublishFilter(quint32 FilterMask, bool Thru);
    // Ours: where the clock's start that ReceivedTime counts from stands on the one time line of
    // everything stored, in microseconds (see ArrivalClock).
    qint64 ClockStart() const { return m_receivedClockStart; }
    // Ours: the uncut names of the devices listed now, at their indices (empty where unreadable).
    QStringList InPortFullNames();
    QStringList OutPortFullNames();

    qint32 InPortIndex = 0;
    QString InPortName = QStringLiteral("No MIDI In port");
    qint32 OutPortIndex = 0;
    QString OutPortName = QStringLiteral("No MIDI Out port");
    // Ours: the uncut names of the chosen devices, by which a device that moved is recognised.
    QString InPortFullName;
    QString OutPortFullName;
    bool InOpen = false;
    bool OutOpen = false;
    qint32 BufferCount = 0;
    std::array<MIDIHDR, HeaderCapacity> InHeaders{};
    std::array<std::array<char, AreaSize>, HeaderCapacity> InBuffers{};
    qint32 BufferSize = 0;
    TShortMessageEvent OnShortMessage;
    TSysexByteEvent OnSysexByte;
    // The sysex store's bytes and their count, under the system's names.
    qint64& SysexLength = m_sysexStore.m_length;
    TSysexArray& SysexData = m_sysexStore.m_bytes;
    // Ours: the sysex bytes kept at most, until the store is cleared.
    qsizetype& SysexBound = m_sysexStore.m_bound;
    mm::HMIDIIN MidiInHandle{};
    mm::HMIDIOUT MidiOutHandle{};
    mm::HANDLE OutEvent{};

private:
    // The position of the header among the first BufferCount of InHeaders at `address`, or -1.
    int ownHeaderIndex(quintptr address) const;
    // Hands the open input's driver thread the rule and the open output, if any.
    void ConnectThru();

    MidiDevices& m_devices;
    ArrivalClock m_clock;
    // Since the input last closed: the pause that the time line keeps between two runs.
    QElapsedTimer m_sinceClose;
    qint64 m_receivedTime = 0;
    bool m_receivedPassed = true;
    std::atomic<quint32> m_thruWord{0};
    const ThruRule m_thruRule;
    qint64 m_receivedClockStart = 0;
};

// The single port object; lives from the unit's start-up to its shut-down.
extern TMIDI* MIDI;

// The unit's start-up and shut-down: creates MIDI over `devices`; on destruction closes the
// input if open, then the output if open, and frees MIDI.
class MidiUnit {
public:
    explicit MidiUnit(MidiDevices& devices);
    ~MidiUnit();
    MidiUnit(const MidiUnit&) = delete;
    MidiUnit& operator=(const MidiUnit&) = delete;

private:
    std::unique_ptr<TMIDI> m_midi;
};
