// SPDX-License-Identifier: GPL-3.0-or-later
// Moves one setting value at a time between the per-user settings key and its caller.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <variant>

// The root under which key paths are resolved; the system keeps everything in the user's own.
enum class RegistryRoot { CurrentUser };
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;

// A setting value holds nothing, a text or a signed 32-bit integer.
using SettingValue = std::variant<std::monostate, QString, qint32>;

// The kind of a stored value, numbered as the registry numbers it.
enum class DataKind {
    Unknown = 0,
    String = 1,
    ExpandString = 2,
    Integer = 3,
    Binary = 4,
};

// The settings key and the names of every value the system keeps.
inline const QString SettingsKeyPath = QStringLiteral("Software\\VIDedi\\DA ZIDA Vevuzav 2");
inline const QString MidiThruValueName = QStringLiteral("MIDI Thru");
inline const QString MidiInPortValueName = QStringLiteral("MIDI In Port");
inline const QString MidiOutPortValueName = QStringLiteral("MIDI Out Port");
inline const QString CurrentPresetValueName = QStringLiteral("Current");
// Ours, beside the values above: the uncut names of the chosen ports, and the folder of the last
// file saved.
inline const QString MidiInPortNameValueName = QStringLiteral("MIDI In Port Name");
inline const QString MidiOutPortNameValueName = QStringLiteral("MIDI Out Port Name");
inline const QString SaveFolderValueName = QStringLiteral("Save Folder");
inline constexpr int PresetCount = 10;

// "Preset" followed by the preset index 0 to 9.
QString PresetValueName(int presetIndex);

// What a reader takes when its value is not read.
inline constexpr int MidiThruDefault = 0;
inline constexpr int MidiInPortDefault = -1;
inline constexpr int MidiOutPortDefault = -1;
inline constexpr int CurrentPresetDefault = -1;
inline constexpr int PresetMaskDefault = 0;

// Ours: the event list's time columns shown, 1 for "Time" and 2 for "Delta"; none by default.
inline const QString TimeColumnsValueName = QStringLiteral("Time Columns");
inline constexpr int TimeColumnsDefault = 0;

// Puts the stored text or integer into `value` and answers true; answers false and leaves
// `value` untouched when the key or the value is missing, the value is of another kind, or
// anything failed. Never creates or changes anything.
bool ReadRegistry(RegistryRoot rootKey, const QString& keyPath, const QString& valueName,
                  SettingValue& value);

// Stores `value` as `dataKind` (String, ExpandString or Integer), creating the key on the
// way; answers true only when the value is stored.
bool WriteRegistry(RegistryRoot rootKey, const QString& keyPath, const QString& valueName,
                   SettingValue value, DataKind dataKind);

// The integer a value holds: the integer itself, or a text of decimal digits with an optional
// sign that fits 32 bits; nothing otherwise.
std::optional<qint32> SettingValueToInteger(const SettingValue& value);

// Reads `valueName` under the settings key; `defaultValue` unless it is read and is an integer.
int ReadIntegerSetting(const QString& valueName, int defaultValue);

// Stores `value` as an integer under the settings key; false also when it does not fit 32 bits.
bool WriteIntegerSetting(const QString& valueName, qint64 value);

// Reads `valueName` under the settings key as text; empty unless it is read.
QString ReadTextSetting(const QString& valueName);

// Stores `text` under the settings key as a string.
bool WriteTextSetting(const QString& valueName, const QString& text);

// Told of every integer setting written through WriteIntegerSetting, before it is stored; a test
// records the order of writes with it.
using SettingWriteObserver = std::function<void(const QString& valueName, qint64 value)>;
void SetSettingWriteObserver(SettingWriteObserver observer);
