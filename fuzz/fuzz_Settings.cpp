// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the settings reader over any settings file answers every value without a crash,
// agrees with itself, and a write changes the one value it names and nothing else.
#include "settings/IniSettingsFile.h"
#include "settings/RegUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

QStringList AllValueNames()
{
    QStringList names = { MidiThruValueName, MidiInPortValueName, MidiOutPortValueName, CurrentPresetValueName };
    for (int preset = 0; preset < PresetCount; ++preset)
        names += PresetValueName(preset);
    return names;
}

std::unique_ptr<QTemporaryDir> ConfigHome;

QString SettingsFilePath()
{
    return ConfigHome->path() + QStringLiteral("/VIDedi/DA ZIDA Vevuzav 2.conf");
}

void WriteSettingsFile(const uint8_t* data, size_t size)
{
    QFile file(SettingsFilePath());
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
}

// What each value reads as, checked against the file's own text and against the integer reader.
std::optional<QString> ReadChecked(const QString& name, const QByteArray& fileText, bool checkInteger)
{
    SettingValue value;
    const bool read = ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, name, value);
    const std::optional<QString> expected = FindIniValue(fileText, name);
    Require(read == expected.has_value());
    if (!read)
        return std::nullopt;
    const QString* text = std::get_if<QString>(&value);
    Require(text && *text == *expected);
    if (checkInteger)
        Require(ReadIntegerSetting(name, -7) == SettingValueToInteger(value).value_or(-7));
    return *text;
}

QByteArray ReadSettingsFile()
{
    QFile file(SettingsFilePath());
    Require(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    // A folder in memory where there is one: every write of the store is flushed to disk.
    const QString memoryFolder = QStringLiteral("/dev/shm");
    ConfigHome = QDir(memoryFolder).exists()
        ? std::make_unique<QTemporaryDir>(memoryFolder + QStringLiteral("/monitor-fuzz-XXXXXX"))
        : std::make_unique<QTemporaryDir>();
    Require(ConfigHome->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome->path()));
    Require(QDir().mkpath(ConfigHome->path() + QStringLiteral("/VIDedi")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteSettingsFile(data, size);
    const QByteArray fileText(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList names = AllValueNames();
    QList<std::optional<QString>> before;
    for (const QString& name : names)
        before += ReadChecked(name, fileText, true);

    // One value written over the file: it reads back, every other value reads as before.
    const qsizetype written = qsizetype(size % size_t(names.size()));
    const qint32 integer = size > 0 ? qint32(data[0]) * 65793 - 1 : 0;
    if (!WriteIntegerSetting(names[written], integer))
        return 0; // a file the store refuses to edit stays as it was
    const QByteArray newText = ReadSettingsFile();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::optional<QString> after = ReadChecked(names[i], newText, false);
        Require(i == written ? after == QString::number(integer) : after == before[i]);
    }
    return 0;
}
