// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's notice, at Run, that a stored port index now names another device than the one
// chosen there, with a button that switches to the chosen device where it is still listed.
#pragma once

#include "midi/PortNameCheck.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class TMIDI;

class PortNameNotice : public QWidget {
public:
    // `switchPorts` is called with the input and output indices to use instead of the stored ones.
    explicit PortNameNotice(std::function<void(qint32 in, qint32 out)> switchPorts, QWidget* parent = nullptr);

    // Compares the devices at `midi`'s indices with the full names chosen there: tells of every
    // difference, or hides when there is none.
    void check(TMIDI& midi);

    // For instance: Input 2 is now "X", chosen was "Y" (devices are counted from 1, as listed).
    static QString describe(const PortNameChange& change, const QString& direction);
    // For instance: The chosen input "Y" is no longer listed.
    static QString describeGone(const PortNameChange& change, const QString& direction);

private:
    // Switches to where the chosen devices are listed at the click; one that is gone by then is
    // told of and its stored index kept.
    void switchPorts();

    std::function<void(qint32, qint32)> m_switchPorts;
    TMIDI* m_midi = nullptr;
    QLabel* m_text;
    QPushButton* m_switch;
    std::optional<PortNameChange> m_in;
    std::optional<PortNameChange> m_out;
    qint32 m_inIndex = -1;
    qint32 m_outIndex = -1;
};
