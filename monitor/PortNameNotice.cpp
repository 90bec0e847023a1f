// SPDX-License-Identifier: GPL-3.0-or-later
// Tells that a stored port index names another device now, and offers the chosen one back.
#include "monitor/PortNameNotice.h"

#include "midi/DI_ZAVI_Vurezed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Whether the notice offers to switch to the chosen device of `change`: it was listed at Run.
bool Offered(const std::optional<PortNameChange>& change)
{
    return change && change->chosenNowAt >= 0;
}

// Where the offered device of `change` is listed in `fullNames`, or -1.
qint32 OfferedNowAt(const std::optional<PortNameChange>& change, const QStringList& fullNames)
{
    return Offered(change) ? qint32(fullNames.indexOf(change->chosenName)) : -1;
}

}

PortNameNotice::PortNameNotice(std::function<void(qint32 in, qint32 out)> switchPorts, QWidget* parent)
    : QWidget(parent)
    , m_switchPorts(std::move(switchPorts))
    , m_text(new QLabel(this))
    , m_switch(new QPushButton(this))
{
    setObjectName(QStringLiteral("PortNameNotice"));
    m_text->setObjectName(QStringLiteral("PortNameNoticeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_switch->setObjectName(QStringLiteral("PortNameNoticeSwitch"));
    m_switch->setFlat(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_switch);
    connect(m_switch, &QPushButton::clicked, this, &PortNameNotice::switchPorts);
    hide();
}

QString PortNameNotice::describe(const PortNameChange& change, const QString& direction)
{
    return QStringLiteral("%1 %2 is now \"%3\", chosen was \"%4\"")
        .arg(direction, QString::number(change.storedIndex + 1), change.nowName, change.chosenName);
}

void PortNameNotice::check(TMIDI& midi)
{
    m_midi = &midi;
    m_inIndex = midi.InPortIndex;
    m_outIndex = midi.OutPortIndex;
    m_in = FindPortNameChange(midi.InPortFullNames(), midi.InPortIndex, midi.InPortFullName);
    m_out = FindPortNameChange(midi.OutPortFullNames(), midi.OutPortIndex, midi.OutPortFullName);
    QStringList texts;
    QStringList listed;
    if (m_in)
        texts.append(describe(*m_in, QStringLiteral("Input")));
    if (Offered(m_in))
        listed.append(m_in->chosenName);
    if (m_out)
        texts.append(describe(*m_out, QStringLiteral("Output")));
    if (Offered(m_out))
        listed.append(m_out->chosenName);
    m_text->setText(texts.join(QStringLiteral("; ")));
    m_switch->setText(listed.size() == 1 ? QStringLiteral("Switch to \"%1\"").arg(listed.constFirst())
                                         : QStringLiteral("Switch to both"));
    m_switch->setVisible(!listed.isEmpty());
    setVisible(!texts.isEmpty());
}

QString PortNameNotice::describeGone(const PortNameChange& change, const QString& direction)
{
    return QStringLiteral("The chosen %1 \"%2\" is no longer listed").arg(direction, change.chosenName);
}

void PortNameNotice::switchPorts()
{
    // Devices may have come and gone since Run: each offered device is looked up again now.
    const qint32 inNow = OfferedNowAt(m_in, m_midi->InPortFullNames());
    const qint32 outNow = OfferedNowAt(m_out, m_midi->OutPortFullNames());
    QStringList gone;
    if (Offered(m_in) && inNow < 0)
        gone.append(describeGone(*m_in, QStringLiteral("input")));
    if (Offered(m_out) && outNow < 0)
        gone.append(describeGone(*m_out, QStringLiteral("output")));
    hide();
    // A switch runs the monitor again, which checks the names afresh.
    if (inNow >= 0 || outNow >= 0)
        m_switchPorts(inNow >= 0 ? inNow : m_inIndex, outNow >= 0 ? outNow : m_outIndex);
    if (!gone.isEmpty()) {
        m_text->setText(gone.join(QStringLiteral("; ")));
        m_switch->hide();
        show();
    }
}
