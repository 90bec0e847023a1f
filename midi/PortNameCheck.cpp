// SPDX-License-Identifier: GPL-3.0-or-later
// Compares the device listed at a stored index with the full name stored beside the index.
#include "midi/PortNameCheck.h"

std::optional<PortNameChange> FindPortNameChange(const QStringList& fullNames, qint32 storedIndex,
                                                 const QString& storedName)
{
    if (storedName.isEmpty() || storedIndex < 0 || storedIndex >= fullNames.size())
        return std::nullopt;
    const QString& nowName = fullNames[storedIndex];
    // A name the API could not read tells nothing either way.
    if (nowName.isEmpty() || nowName == storedName)
        return std::nullopt;
    return PortNameChange{storedIndex, nowName, storedName, qint32(fullNames.indexOf(storedName))};
}
