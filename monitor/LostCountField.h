// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's field at the right that tells how many messages were lost since Run or Clear,
// how many periods a MIDI server skipped meanwhile, and that a connection which would loop was
// taken away.
#pragma once

#include "devices/DeliveryLosses.h"

#include <QLabel>

#include <functional>

class UiBeat;

// Empty while nothing was lost; otherwise, for instance, "1,234 lost (input overflow), 1 sysex
// message damaged".
class LostCountField : public QLabel {
public:
    // `read` answers the device layer's running totals; the field shows what came since restart().
    // It looks on `beat` while its beats run.
    LostCountField(std::function<DeliveryLosses()> read, const UiBeat* beat, QWidget* parent = nullptr);

    void restart();
    void refresh();

    static QString describe(DeliveryLosses lost);

private:
    std::function<DeliveryLosses()> m_read;
    DeliveryLosses m_base;
};
