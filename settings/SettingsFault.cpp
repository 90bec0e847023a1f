// SPDX-License-Identifier: GPL-3.0-or-later
// Remembers the latest settings write's fault and which problem a box has told of already.
#include "settings/SettingsFault.h"

namespace {

struct FaultRecord {
    SettingsFault latest = SettingsFault::None;
    QString filePath;
    // The problem the last box told of, and its file; None once a write succeeded after it.
    SettingsFault told = SettingsFault::None;
    QString toldFilePath;
};

FaultRecord& record()
{
    static FaultRecord faults;
    return faults;
}

} // namespace

void NoteSettingsFault(SettingsFault fault, const QString& filePath)
{
    record().latest = fault;
    record().filePath = filePath;
}

void BeginSettingsWrite()
{
    NoteSettingsFault(SettingsFault::None);
}

void EndSettingsWrite(bool stored)
{
    FaultRecord& faults = record();
    if (stored) {
        faults.latest = SettingsFault::None;
        faults.told = SettingsFault::None;
        faults.toldFilePath.clear();
    } else if (faults.latest == SettingsFault::None) {
        faults.latest = SettingsFault::NotStored;
    }
}

std::optional<QString> SettingsFailureBoxText(const QString& failureText)
{
    FaultRecord& faults = record();
    // The same fault on another file (another user's folder, a test's) is another problem.
    if (faults.latest == SettingsFault::None
        || (faults.latest == faults.told && faults.filePath == faults.toldFilePath))
        return std::nullopt;
    faults.told = faults.latest;
    faults.toldFilePath = faults.filePath;
    if (faults.latest == SettingsFault::FileTooLarge)
        return QStringLiteral("The settings file \"%1\" is larger than 1 MB, far beyond any this program "
                              "writes: it was not read and is left as it is. The defaults are used, and "
                              "changes are not stored.")
            .arg(faults.filePath);
    return failureText;
}
