// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and writes one setting value in the per-user settings store, holding no state between calls.
#include "settings/RegUtils.h"

#include "settings/SettingsFault.h"
#include "settings/SettingsStore.h"

#include <limits>

namespace {

// A text counts as an integer when it is decimal digits with an optional sign and fits 32 bits.
std::optional<qint32> DecimalTextToInteger(const QString& text)
{
    const qsizetype digitsStart = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    // Empty text and a lone sign both stop here, since neither has a digit after digitsStart.
    if (text.size() == digitsStart)
        return std::nullopt;
    // Each character is checked because toInt alone would accept blanks around the number, so " 5"
    // is refused here.
    for (qsizetype i = digitsStart; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool converted = false;
    // The digits may still be too many for 32 bits: "2147483647" converts, "2147483648" leaves
    // converted false.
    const qint32 integer = text.toInt(&converted, 10);
    if (!converted)
        return std::nullopt;
    return integer;
}

// A value that holds neither a text nor an integer gives an empty text, not nullopt.
std::optional<QString> SettingValueToText(const SettingValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* integer = std::get_if<qint32>(&value))
        return QString::number(*integer);
    return QString();
}

} // namespace

QString PresetValueName(int presetIndex)
{
    return QStringLiteral("Preset") + QString::number(presetIndex);
}

// Text goes through the strict decimal check, so "+12" gives 12 while "12a" gives nothing.
std::optional<qint32> SettingValueToInteger(const SettingValue& value)
{
    if (const auto* integer = std::get_if<qint32>(&value))
        return *integer;
    if (const auto* text = std::get_if<QString>(&value))
        return DecimalTextToInteger(*text);
    return std::nullopt;
}

// `value` is assigned only on success; after a false return it still holds what the caller put
// there.
bool ReadRegistry(RegistryRoot rootKey, const QString& keyPath, const QString& valueName,
                  SettingValue& value)
{
    if (rootKey != HKEY_CURRENT_USER)
        return false;
    std::optional<SettingValue> stored = ReadStoredValue(keyPath, valueName);
    if (!stored)
        return false;
    value = std::move(*stored);
    return true;
}

namespace {

// Kept apart from WriteRegistry so that its early returns cannot skip the EndSettingsWrite call
// there.
bool StoreValue(RegistryRoot rootKey, const QString& keyPath, const QString& valueName,
                const SettingValue& value, DataKind dataKind)
{
    if (rootKey != HKEY_CURRENT_USER)
        return false;
    switch (dataKind) {
    case DataKind::String:
    case DataKind::ExpandString: {
        // An expandable string is stored as a plain string, as the registry routine always did.
        const std::optional<QString> text = SettingValueToText(value);
        return text && StoreText(keyPath, valueName, *text);
    }
    case DataKind::Integer: {
        // Nothing does not convert to an integer: storing a made-up 0 would hide a caller's fault.
        const std::optional<qint32> integer = SettingValueToInteger(value);
        // A failed conversion ends the expression before StoreInteger, so the store is not
        // touched.
        return integer && StoreInteger(keyPath, valueName, *integer);
    }
    case DataKind::Unknown:
    case DataKind::Binary:
        break;
    }
    return false;
}

} // namespace

bool WriteRegistry(RegistryRoot rootKey, const QString& keyPath, const QString& valueName,
                   SettingValue value, DataKind dataKind)
{
    // The begin and end calls enclose refused writes too, and the end call receives the result
    // that the caller gets.
    BeginSettingsWrite();
    const bool stored = StoreValue(rootKey, keyPath, valueName, value, dataKind);
    EndSettingsWrite(stored);
    return stored;
}

// The default stands in for an absent value and for one that is no 32-bit integer; a stored "0" is
// returned as 0.
int ReadIntegerSetting(const QString& valueName, int defaultValue)
{
    SettingValue value;
    if (!ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, valueName, value))
        return defaultValue;
    return SettingValueToInteger(value).value_or(defaultValue);
}

// An absent value and a stored empty text both come back empty, so callers cannot tell them apart.
QString ReadTextSetting(const QString& valueName)
{
    SettingValue value;
    if (!ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, valueName, value))
        return {};
    return SettingValueToText(value).value_or(QString());
}

bool WriteTextSetting(const QString& valueName, const QString& text)
{
    return WriteRegistry(HKEY_CURRENT_USER, SettingsKeyPath, valueName, text, DataKind::String);
}

namespace {
SettingWriteObserver& writeObserver()
{
    // Created on the first call and then shared by SetSettingWriteObserver and
    // WriteIntegerSetting.
    static SettingWriteObserver observer;
    return observer;
}
}

void SetSettingWriteObserver(SettingWriteObserver observer)
{
    writeObserver() = std::move(observer);
}

bool WriteIntegerSetting(const QString& valueName, qint64 value)
{
    // Called before the range check and the write, so the observer also sees values that are then
    // refused or fail to be stored.
    if (writeObserver())
        writeObserver()(valueName, value);
    // The range is checked before the cast below, which would turn 2147483648 into -2147483648. A
    // refused value still runs the begin and end pair, so it is reported as a failed write.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        BeginSettingsWrite();
        EndSettingsWrite(false);
        return false;
    }
    return WriteRegistry(HKEY_CURRENT_USER, SettingsKeyPath, valueName,
                         static_cast<qint32>(value), DataKind::Integer);
}
