// SPDX-License-Identifier: GPL-3.0-or-later
// Measures DecodeRow, which runs for every visible row on every repaint of the event list.
#include "monitor/core/RowText.h"

#include <QElapsedTimer>

#include <cstdio>

int main()
{
    constexpr int Repeats = 4;
    qsizetype Checksum = 0;
    QElapsedTimer Timer;
    Timer.start();
    for (int Repeat = 0; Repeat < Repeats; ++Repeat) {
        for (int Bytes = 0; Bytes < (1 << 24); Bytes += 7) {
            const RowTexts Row = DecodeRow(quint8(Bytes >> 16), quint8(Bytes >> 8), quint8(Bytes));
            Checksum += Row.ByteText.size() + Row.Type.size() + Row.Chn.size() + Row.Value1.size() + Row.Value2.size();
        }
    }
    const double Rows = double(Repeats) * ((1 << 24) / 7 + 1);
    std::printf("DecodeRow: %.1f ns per row over %.0f rows (checksum %lld)\n", Timer.nsecsElapsed() / Rows, Rows,
        static_cast<long long>(Checksum));
    return 0;
}
