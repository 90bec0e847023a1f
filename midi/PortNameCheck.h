// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the device at a stored index is still the one chosen there, told by its stored full name.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct PortNameChange {
    qint32 storedIndex;
    // The full name of the device listed at the stored index now.
    QString nowName;
    // The full name stored when the device was chosen.
    QString chosenName;
    // Where a device of the chosen name is listed now, or -1.
    qint32 chosenNowAt;
};

// Nothing when no name is stored, the names agree, or nothing is listed at the index (opening it
// then fails as it always did).
std::optional<PortNameChange> FindPortNameChange(const QStringList& fullNames, qint32 storedIndex,
                                                 const QString& storedName);
