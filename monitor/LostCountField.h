// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's field at the right that tells how many messages were lost since Run or Clear,
// and how many periods a MIDI server skipped meanwhile.
#pragma once

#include <QLabel>

#include <functional>

class QTimer;

// Empty while nothing was lost; otherwise, for instance, "1,234 lost (input overflow)".
class LostCountField : public QLabel {
public:
    struct Counts {
        quint64 input = 0;
        quint64 output = 0;
        quint64 xruns = 0;
    };
    // `read` answers the device layer's running totals; the field shows what came since restart().
    explicit LostCountField(std::function<Counts()> read, QWidget* parent = nullptr);

    void restart();
    void refresh();

    static QString describe(Counts lost);

private:
    std::function<Counts()> m_read;
    Counts m_base;
    QTimer* m_poll;
};
