// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI port object TMIDI and its single instance MIDI: the chosen input and output devices.
#pragma once

#include "devices/DeliveryLosses.h"
#include "midi/ZU_DORA_Vodadivezuz.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class MidiDevices;

class TMIDI : public QObject {
    Q_OBJECT

public:
    static constexpr int HeaderCapacity = 261;
    static constexpr int AreaSize = 1031;
    // Ours: what the sysex store holds at most; bytes beyond it are refused and counted.
    static constexpr qsizetype DefaultSysexBound = qsizetype(1) << 30;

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
    // Counts the times the sysex store was emptied, so that a reader of it knows to start over.
    quint64 sysexClearCount() const { return m_sysexClears; }
    // Ours: what the device layer lost since it was made.
    DeliveryLosses losses();
    // Ours: the clock of arrival times starts again now (Run and Clear): times count from here.
    void RestartClock();
    // Ours: when the message being handed to OnShortMessage arrived, in microseconds since the
    // clock's start.
    qint64 ReceivedTime() const { return m_receivedTime; }
    // Ours: when the sysex byte at `Offset` of SysexData arrived, in microseconds since the
    // clock's start that was in force then.
    qint64 SysexTimeAt(qsizetype Offset) const;
    // Ours: an arrival time as microseconds since the clock's start, never before it.
    qint64 SinceClockStart(qint64 ArrivalUs) const;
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
    // 64-bit: a long run fills more than 2 GiB of sysex bytes.
    qint64 SysexLength = 0;
    TSysexArray SysexData;
    // Ours: the sysex bytes kept at most, until the store is cleared.
    qsizetype SysexBound = DefaultSysexBound;
    // Ours: the offsets in SysexData at which a message was cut short by a loss, in store order;
    // emptied with it.
    std::vector<qsizetype> SysexCuts;
    // Ours: the arrival time of each run of SysexData, in store order; emptied with it.
    std::vector<TSysexTime> SysexTimes;
    mm::HMIDIIN MidiInHandle{};
    mm::HMIDIOUT MidiOutHandle{};
    mm::HANDLE OutEvent{};

private:
    // The position of the header among the first BufferCount of InHeaders at `address`, or -1.
    int ownHeaderIndex(quintptr address) const;
    void storeSysex(const char* bytes, quint32 count, qint64 arrivalUs);
    // Counts the messages that `count` bytes the full store refuses touch, cutting the one left open.
    void refuseSysex(const char* bytes, quint32 count);

    MidiDevices& m_devices;
    // The byte count the driver gave the message being handed to OnShortMessage, so that thru
    // sends exactly the bytes it came with; 0 (unknown) outside that call.
    int m_receivedLength = 0;
    quint64 m_sysexClears = 0;
    // The store refuses bytes from when they would pass SysexBound until it is cleared.
    bool m_sysexFull = false;
    quint64 m_sysexRefused = 0; // messages damaged or refused by the bound
    quint64 m_clockOrigin = 0;
    qint64 m_receivedTime = 0;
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
