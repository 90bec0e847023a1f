// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of arrival times: seconds since the clock's start, and milliseconds between two messages.
#include "monitor/core/TimeText.h"

namespace {

// "<whole>.<fraction>": `Value` counted in `Unit`s, the fraction in `Digits` digits.
QString FixedText(qint64 Value, qint64 Unit, int Digits)
{
    const quint64 Magnitude = Value < 0 ? quint64(0) - quint64(Value) : quint64(Value);
    QString Text = Value < 0 ? QStringLiteral("-") : QString();
    Text += QString::number(Magnitude / quint64(Unit));
    Text += u'.';
    Text += QString::number(Magnitude % quint64(Unit)).rightJustified(Digits, u'0');
    return Text;
}

} // namespace

QString TimeText(qint64 Us)
{
    return FixedText(Us, 1'000'000, 6);
}

QString DeltaText(qint64 Us)
{
    return FixedText(Us, 1'000, 3);
}
