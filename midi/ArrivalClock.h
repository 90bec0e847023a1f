// SPDX-License-Identifier: GPL-3.0-or-later
// The clock of arrival times that the list and the sysex store count in: microseconds since Run or Clear.
#pragma once

#include <QtGlobal>

#include <algorithm>

class ArrivalClock {
public:
    // The clock starts again at `originUs`, a time on the input's own clock.
    void restart(quint64 originUs) { m_originUs = originUs; }

    // An arrival on the input's clock as microseconds since the clock's start. A message stamped in
    // the driver's period that held Run or Clear came no earlier than the start as the list counts it.
    qint64 since(quint64 arrivalUs) const { return std::max<qint64>(0, qint64(arrivalUs - m_originUs)); }

private:
    quint64 m_originUs = 0;
};
