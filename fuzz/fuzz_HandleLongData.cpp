// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the port object takes handed-back buffers of any recorded length, at any address
// and in any state, reading only its own buffers and never past their bounds.
#include "midi/DI_ZAVI_Vurezed.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The header's address for a made-up notification: one of ours, one just off it, or anything.
quintptr HeaderAddress(FuzzedDataProvider& input)
{
    const auto first = reinterpret_cast<quintptr>(MIDI->InHeaders.data());
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return first + sizeof(MIDIHDR) * input.ConsumeIntegralInRange<quintptr>(0, TMIDI::HeaderCapacity + 2);
    case 1:
        return first + input.ConsumeIntegralInRange<quintptr>(0, sizeof(MIDIHDR) * (TMIDI::HeaderCapacity + 2));
    case 2:
        return first - input.ConsumeIntegralInRange<quintptr>(0, 4096);
    default:
        return input.ConsumeIntegral<quintptr>();
    }
}

// The index of one of the first BufferCount headers at `address`, or -1.
int OwnHeaderIndex(quintptr address)
{
    for (int i = 0; i < MIDI->BufferCount; ++i) {
        if (address == reinterpret_cast<quintptr>(&MIDI->InHeaders[i]))
            return i;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    VirtualMidiDevices devices;
    devices.addInputDevice(QStringLiteral("Keys"));
    MidiUnit unit(devices);
    MIDI->InPortIndex = 0;
    if (input.ConsumeBool())
        Require(MIDI->OpenIn());
    int sysexBytes = 0;
    MIDI->OnSysexByte = [&](QObject*) { ++sysexBytes; };

    while (input.remaining_bytes() > 0) {
        // The driver's word on a header and on the notification may be anything.
        const int headerIndex = input.ConsumeIntegralInRange(0, TMIDI::HeaderCapacity - 1);
        MIDIHDR& header = MIDI->InHeaders[headerIndex];
        header.dwBytesRecorded = input.ConsumeIntegral<quint32>();
        if (input.ConsumeBool())
            header.dwBufferLength = input.ConsumeIntegral<quint32>();
        auto& area = MIDI->InBuffers[headerIndex];
        const auto fill = input.ConsumeBytes<char>(area.size());
        std::copy(fill.begin(), fill.end(), area.begin());

        TMessage message;
        message.Msg = input.ConsumeBool() ? MM_MIM_LONGDATA : input.ConsumeIntegral<quint32>();
        message.WParam = input.ConsumeIntegral<quintptr>();
        message.LParam = HeaderAddress(input);
        if (input.ConsumeIntegralInRange(0, 7) == 0)
            MIDI->InOpen = !MIDI->InOpen;

        const int taken = OwnHeaderIndex(message.LParam);
        const bool handled = MIDI->InOpen && message.Msg == MM_MIM_LONGDATA && taken >= 0;
        const MIDIHDR before = handled ? MIDI->InHeaders[taken] : MIDIHDR{};
        const size_t expected = handled
            ? std::min({ before.dwBytesRecorded, before.dwBufferLength, quint32(TMIDI::AreaSize) })
            : 0;
        const size_t oldLength = MIDI->SysexData.size();
        const int oldCalls = sysexBytes;

        MIDI->HandleLongData(message);

        Require(MIDI->SysexData.size() == oldLength + expected);
        Require(MIDI->SysexLength == qint64(MIDI->SysexData.size()));
        Require(sysexBytes == oldCalls + int(expected));
        if (expected > 0) {
            Require(std::equal(MIDI->SysexData.begin() + qsizetype(oldLength), MIDI->SysexData.end(),
                               MIDI->InBuffers[taken].begin()));
            // Queued again with its own area and number.
            Require(MIDI->InHeaders[taken].lpData == MIDI->InBuffers[taken].data());
            Require(MIDI->InHeaders[taken].dwUser == quintptr(taken));
        }
        // Keeps the store small: the checks above hold for any starting length.
        if (MIDI->SysexData.size() > 1 << 16)
            MIDI->ClearSysex();
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
