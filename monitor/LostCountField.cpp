// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's field at the right that tells how many messages were lost since Run or Clear,
// and that a connection which would loop was taken away.
#include "monitor/LostCountField.h"

#include "wake/BeatPoll.h"

#include <QLocale>
#include <QStringList>

#include <utility>

namespace {
// The counts grow on the drivers' threads; a glance a few times a second is enough for a person.
constexpr int PollMilliseconds = 250;
}

LostCountField::LostCountField(std::function<DeliveryLosses()> read, const UiBeat* beat, QWidget* parent)
    : QLabel(parent), m_read(std::move(read))
{
    setObjectName(QStringLiteral("LostCount"));
    new BeatPoll(PollMilliseconds, [this] { refresh(); }, beat, this);
    restart();
}

void LostCountField::restart()
{
    m_base = m_read();
    setText(QString());
}

void LostCountField::refresh()
{
    const QString shown = describe(m_read().since(m_base));
    if (shown != text())
        setText(shown);
}

QString LostCountField::describe(DeliveryLosses lost)
{
    // Grouped the same way on every system: 1,234.
    const QLocale english(QLocale::English);
    const auto counted = [&english](quint64 count, const char* one, const char* many) {
        return english.toString(count) + u' ' + QLatin1String(count == 1 ? one : many);
    };
    QStringList parts;
    if (lost.loopsCut > 0)
        parts.append(QStringLiteral("connection from MIDI Out to MIDI In removed (it would loop)"));
    if (lost.input > 0)
        parts.append(QStringLiteral("%1 lost (input overflow)").arg(english.toString(lost.input)));
    if (lost.sysexDamaged > 0)
        parts.append(counted(lost.sysexDamaged, "sysex message damaged", "sysex messages damaged"));
    if (lost.output > 0)
        parts.append(QStringLiteral("%1 lost (output overflow)").arg(english.toString(lost.output)));
    if (lost.outputServerStopped > 0)
        parts.append(QStringLiteral("%1 not sent (JACK server stopped)").arg(english.toString(lost.outputServerStopped)));
    if (lost.xruns > 0)
        parts.append(counted(lost.xruns, "JACK xrun", "JACK xruns"));
    return parts.join(QStringLiteral(", "));
}
