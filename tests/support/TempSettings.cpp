// SPDX-License-Identifier: GPL-3.0-or-later
// Points the settings store at a fresh temporary folder and restores the environment afterwards.
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Sends the settings store to a temporary folder through XDG_CONFIG_HOME for as long as the object
// lives. The raw methods pass the store by and work on the file itself. The variable belongs to
// the whole process, so objects that overlap must end in reverse order.
TempSettings::TempSettings()
    : m_hadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    , m_previousConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
}

TempSettings::~TempSettings()
{
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TempSettings::settingsFilePath() const
{
    return configHome() + QStringLiteral("/VIDedi/DA ZIDA Vevuzav 2.conf");
}

void TempSettings::writeRawSettings(const QByteArray& iniText) const
{
    // Opening a file does not create its folders, and a fresh folder has none yet.
    QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(iniText) != iniText.size())
        qFatal("cannot write the settings file %s", qPrintable(settingsFilePath()));
}

QByteArray TempSettings::rawSettings() const
{
    QFile file(settingsFilePath());
    // A missing file and an empty one read the same.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TempSettings::blockWrites() const
{
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    // The folder must go before a file can take its name; any settings in it are lost.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    if (!blocker.open(QIODevice::WriteOnly))
        qFatal("cannot block the settings folder %s", qPrintable(folder));
}
