// SPDX-License-Identifier: GPL-3.0-or-later
// A private settings folder for one test: XDG_CONFIG_HOME points at a fresh temporary folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    QString configHome() const { return m_configHome.path(); }
    // Where the settings store keeps the program's values.
    QString settingsFilePath() const;
    // Writes the settings file as another program would, folders included.
    void writeRawSettings(const QByteArray& iniText) const;
    // The settings file's bytes, empty when there is none.
    QByteArray rawSettings() const;
    // Puts a plain file where the settings folder is, so that every write fails (also for root)
    // and every read finds nothing.
    void blockWrites() const;

private:
    QTemporaryDir m_configHome;
    bool m_hadConfigHome;
    QByteArray m_previousConfigHome;
};
