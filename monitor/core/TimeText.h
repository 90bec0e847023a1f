// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of arrival times: seconds since the clock's start, and milliseconds between two messages.
#pragma once

#include <QString>

// Seconds to the microsecond: "12.345678".
QString TimeText(qint64 Us);
// Milliseconds to the microsecond: "1.250".
QString DeltaText(qint64 Us);
