// Reads and writes one setting value in the per-user settings store, holding no state between calls.
#include "settings/RegUtils.h"

QString PresetValueName(int presetIndex)
{
    return QStringLiteral("Preset") + QString::number(presetIndex);
}

bool ReadRegistry(RegistryRoot, const QString&, const QString&, SettingValue&)
{
    return false;
}

bool WriteRegistry(RegistryRoot, const QString&, const QString&, SettingValue, DataKind)
{
    return false;
}

std::optional<qint32> SettingValueToInteger(const SettingValue&)
{
    return std::nullopt;
}

int ReadIntegerSetting(const QString&, int defaultValue)
{
    return defaultValue;
}

bool WriteIntegerSetting(const QString&, qint64)
{
    return false;
}
