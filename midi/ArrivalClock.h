// SPDX-License-Identifier: GPL-3.0-or-later
// The clock of arrival times: microseconds since Run or Clear, each start placed on one time line.
#pragma once

#include <QtGlobal>

#include <algorithm>

// What the list and the sysex window show counts from the clock's last start (Run or Clear). What is
// stored keeps, beside that, where its start stands on a time line that never goes back, so that
// messages of several runs, or kept across a Clear, can be put in the order and at the spacing they
// came in. The line counts in the inputs' own clocks while one runs, and across a pause in the time
// the pause took.
class ArrivalClock {
public:
    // Run: an input whose clock reads `originUs` now starts, `pauseUs` after the input before stopped.
    void start(quint64 originUs, qint64 pauseUs)
    {
        m_startUs = m_latestUs + std::max<qint64>(0, pauseUs);
        m_originUs = originUs;
        m_latestUs = m_startUs;
    }
    // Clear: the clock starts again at `originUs` on the running input's clock.
    void restart(quint64 originUs)
    {
        m_startUs = std::max(m_latestUs, lineAt(originUs));
        m_originUs = originUs;
        m_latestUs = m_startUs;
    }
    // Stop: the input's clock reads `nowUs` as it closes; a later start follows on from there.
    void stop(quint64 nowUs) { m_latestUs = std::max(m_latestUs, lineAt(nowUs)); }

    // An arrival on the input's clock as microseconds since the clock's start. A message stamped in
    // the driver's period that held Run or Clear came no earlier than the start as the list counts it.
    qint64 stamp(quint64 arrivalUs)
    {
        const qint64 sinceUs = since(arrivalUs);
        m_latestUs = std::max(m_latestUs, m_startUs + sinceUs);
        return sinceUs;
    }
    qint64 since(quint64 arrivalUs) const { return std::max<qint64>(0, qint64(arrivalUs - m_originUs)); }
    // Where the clock's last start stands on the time line, in microseconds: a time since the start
    // plus this is the time on the line.
    qint64 startUs() const { return m_startUs; }

private:
    qint64 lineAt(quint64 arrivalUs) const { return m_startUs + since(arrivalUs); }

    quint64 m_originUs = 0;
    qint64 m_startUs = 0;
    // The latest time on the line handed out or passed: no start is placed before it.
    qint64 m_latestUs = 0;
};
