// SPDX-License-Identifier: GPL-3.0-or-later
// The settings key in the Windows registry under HKEY_CURRENT_USER, through QSettings.
#include "settings/SettingsStore.h"

#ifdef Q_OS_WIN

#include <QSettings>

// QSettings reads the registry afresh on every call; integers are stored as REG_DWORD.

namespace {

const QString CurrentUserRoot = QStringLiteral("HKEY_CURRENT_USER");

bool IsValidValueName(const QString& valueName)
{
    return !valueName.isEmpty() && !valueName.contains(u'/') && !valueName.contains(u'\\');
}

// QSettings creates a missing key as soon as it opens it, so a read walks down the path and
// opens only keys that already exist.
bool KeyExists(const QString& keyPath)
{
    QString parentPath = CurrentUserRoot;
    for (const QString& child : keyPath.split(u'\\')) {
        if (child.isEmpty())
            return false;
        QSettings parent(parentPath, QSettings::NativeFormat);
        if (!parent.childGroups().contains(child, Qt::CaseInsensitive))
            return false;
        parentPath += u'\\' + child;
    }
    return true;
}

bool Store(const QString& keyPath, const QString& valueName, const QVariant& value)
{
    if (!IsValidValueName(valueName))
        return false;
    QSettings key(CurrentUserRoot + u'\\' + keyPath, QSettings::NativeFormat);
    key.setValue(valueName, value);
    key.sync();
    return key.status() == QSettings::NoError;
}

} // namespace

std::optional<SettingValue> ReadStoredValue(const QString& keyPath, const QString& valueName)
{
    if (!IsValidValueName(valueName) || !KeyExists(keyPath))
        return std::nullopt;
    QSettings key(CurrentUserRoot + u'\\' + keyPath, QSettings::NativeFormat);
    const QVariant value = key.value(valueName);
    if (key.status() != QSettings::NoError)
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return SettingValue(value.toString());
    case QMetaType::Int:
        return SettingValue(qint32(value.toInt()));
    default:
        return std::nullopt;
    }
}

bool StoreText(const QString& keyPath, const QString& valueName, const QString& text)
{
    return Store(keyPath, valueName, text);
}

bool StoreInteger(const QString& keyPath, const QString& valueName, qint32 integer)
{
    return Store(keyPath, valueName, integer);
}

#endif
