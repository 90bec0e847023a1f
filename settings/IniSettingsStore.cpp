// SPDX-License-Identifier: GPL-3.0-or-later
// The settings key as an INI file under the user's configuration folder, read and written afresh
// by every call.
#include "settings/SettingsStore.h"

#include "settings/IniSettingsFile.h"
#include "settings/SettingsFault.h"
#include "settings/SettingsFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// QSettings is not used for the file itself: it keeps parsed files in a process-wide cache, so a
// change by another program of the same size within one timestamp tick goes unseen, and a value
// whose write failed is still handed out by later reads.

namespace {

// Another writer holds the lock for a few milliseconds; a lock that stays longer is stuck or
// unusable, and waiting for it would only freeze the window, so after one such wait the following
// writes try once without waiting until a write gets the lock again.
constexpr int LockWaitMilliseconds = 200;
bool lockWasStuck = false;

// Real settings files hold a few hundred bytes; reading one of hundreds of megabytes on every
// read and write would freeze the window for seconds each time.
constexpr qint64 MaxFileBytes = 1024 * 1024;

QString ConfigFolder()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome))
        return configHome;
    return QDir::homePath() + QStringLiteral("/.config");
}

// "Software\Maker\Product" becomes "<config folder>/Maker/Product.conf".
std::optional<QString> SettingsFilePath(const QString& keyPath)
{
    const QString softwarePrefix = QStringLiteral("Software\\");
    if (!keyPath.startsWith(softwarePrefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringList parts = keyPath.mid(softwarePrefix.size()).split(u'\\');
    for (const QString& part : parts) {
        if (part.isEmpty() || part == u"." || part == u".." || part.contains(u'/'))
            return std::nullopt;
    }
    return ConfigFolder() + u'/' + parts.join(u'/') + QStringLiteral(".conf");
}

// Names that QSettings would read as a group path or not at all are refused.
bool IsValidValueName(const QString& valueName)
{
    return !valueName.isEmpty() && !valueName.contains(u'/') && !valueName.contains(u'\\');
}

struct FileText {
    std::optional<QByteArray> text;
    bool tooLarge = false;
};

FileText ReadFileText(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > MaxFileBytes)
        return {std::nullopt, true};
    const QByteArray text = file.read(MaxFileBytes + 1);
    if (text.size() > MaxFileBytes)
        return {std::nullopt, true};
    if (file.error() != QFileDevice::NoError)
        return {};
    return {text};
}

QString LockFilePath(const QString& filePath)
{
    // The same lock file as QSettings, so writers of both kinds take turns.
    return filePath + QStringLiteral(".lock");
}

SettingsFault StoreInFile(const QString& filePath, const QString& valueName, const QString& valueText)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return SettingsFault::NotStored;

    SettingsFileLock lock(LockFilePath(filePath));
    lockWasStuck = !lock.tryLock(lockWasStuck ? 0 : LockWaitMilliseconds);
    if (lockWasStuck)
        return SettingsFault::LockNotTaken;

    QByteArray oldText;
    if (QFileInfo::exists(filePath)) {
        // A settings file the user may not write is refused, even though its folder would let
        // the file be replaced.
        if (!QFile(filePath).open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return SettingsFault::NotStored;
        const FileText read = ReadFileText(filePath);
        if (read.tooLarge)
            return SettingsFault::FileTooLarge;
        if (!read.text)
            return SettingsFault::NotStored;
        oldText = *read.text;
    }
    const QByteArray newText = WithIniValue(oldText, valueName, valueText);
    // A file that already holds the value as it would be written is left as it stands: replacing
    // it would only flush the same bytes to disk, the slowest step of a write. The lock and the
    // write permissions were checked all the same, so such a write fails where another does.
    if (newText == oldText)
        return SettingsFault::None;

    // Written to a temporary file, flushed to disk and renamed over the old one: a full disk or a
    // crash leaves the old file whole.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return SettingsFault::NotStored;
    if (file.write(newText) != newText.size()) {
        file.cancelWriting();
        return SettingsFault::NotStored;
    }
    return file.commit() ? SettingsFault::None : SettingsFault::NotStored;
}

bool StoreValueText(const QString& keyPath, const QString& valueName, const QString& valueText)
{
    const std::optional<QString> filePath = SettingsFilePath(keyPath);
    if (!filePath || !IsValidValueName(valueName))
        return false;
    const SettingsFault fault = StoreInFile(*filePath, valueName, valueText);
    if (fault == SettingsFault::None)
        return true;
    NoteSettingsFault(fault, *filePath);
    return false;
}

} // namespace

std::optional<SettingValue> ReadStoredValue(const QString& keyPath, const QString& valueName)
{
    const std::optional<QString> filePath = SettingsFilePath(keyPath);
    if (!filePath || !IsValidValueName(valueName))
        return std::nullopt;
    const std::optional<QByteArray> fileText = ReadFileText(*filePath).text;
    if (!fileText)
        return std::nullopt;
    // The file has no types: every stored value reads as its text, and an integer converts back.
    const std::optional<QString> text = FindIniValue(*fileText, valueName);
    if (!text)
        return std::nullopt;
    return SettingValue(*text);
}

bool StoreText(const QString& keyPath, const QString& valueName, const QString& text)
{
    return StoreValueText(keyPath, valueName, text);
}

bool StoreInteger(const QString& keyPath, const QString& valueName, qint32 integer)
{
    return StoreValueText(keyPath, valueName, QString::number(integer));
}
