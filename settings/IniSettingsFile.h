// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a settings file: finding one named value in it and putting one value into it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text stored under `valueName` in the top-level ([General]) section, or nothing when it is
// absent or holds another kind (a list, raw bytes or another typed "@...(...)" value).
std::optional<QString> FindIniValue(const QByteArray& fileText, const QString& valueName);

// `fileText` with `valueName` set to `valueText`; every other line is kept byte for byte. Any text
// can be stored: control characters are escaped as QSettings escapes them.
QByteArray WithIniValue(const QByteArray& fileText, const QString& valueName, const QString& valueText);
