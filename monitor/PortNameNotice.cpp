// SPDX-License-Identifier: GPL-3.0-or-later
// Tells that a stored port index names another device now, and offers the chosen one back.
#include "monitor/PortNameNotice.h"

#include "midi/DI_ZAVI_Vurezed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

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
    m_inIndex = midi.InPortIndex;
    m_outIndex = midi.OutPortIndex;
    m_in = FindPortNameChange(midi.InPortFullNames(), midi.InPortIndex, midi.InPortFullName);
    m_out = FindPortNameChange(midi.OutPortFullNames(), midi.OutPortIndex, midi.OutPortFullName);
    QStringList texts;
    QStringList listed;
    if (m_in) {
        texts.append(describe(*m_in, QStringLiteral("Input")));
        if (m_in->chosenNowAt >= 0)
            listed.append(m_in->chosenName);
    }
    if (m_out) {
        texts.append(describe(*m_out, QStringLiteral("Output")));
        if (m_out->chosenNowAt >= 0)
            listed.append(m_out->chosenName);
    }
    m_text->setText(texts.join(QStringLiteral("; ")));
    m_switch->setText(listed.size() == 1 ? QStringLiteral("Switch to \"%1\"").arg(listed.constFirst())
                                         : QStringLiteral("Switch to both"));
    m_switch->setVisible(!listed.isEmpty());
    setVisible(!texts.isEmpty());
}

void PortNameNotice::switchPorts()
{
    const qint32 in = m_in && m_in->chosenNowAt >= 0 ? m_in->chosenNowAt : m_inIndex;
    const qint32 out = m_out && m_out->chosenNowAt >= 0 ? m_out->chosenNowAt : m_outIndex;
    hide();
    m_switchPorts(in, out);
}
