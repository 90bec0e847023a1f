// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings key lives on this platform: one read or one write of a named value per call.
#pragma once

#include "settings/RegUtils.h"

#include <optional>

// The stored text or integer, or nothing when the key or the value is missing, the value is of
// another kind, or the store cannot be read. Creates nothing.
std::optional<SettingValue> ReadStoredValue(const QString& keyPath, const QString& valueName);

// Store one value, creating the key on the way; true only when it is stored.
bool StoreText(const QString& keyPath, const QString& valueName, const QString& text);
bool StoreInteger(const QString& keyPath, const QString& valueName, qint32 integer);
