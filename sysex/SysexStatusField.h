// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's permanent field that tells what the sysex store holds; a click opens the window.
#pragma once

#include <QLabel>

class QStatusBar;
class SysexWatch;

class SysexStatusField : public QLabel {
    Q_OBJECT

public:
    explicit SysexStatusField(SysexWatch& watch, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showCounts();

    SysexWatch& m_watch;
};

// Adds the field at the right of `statusBar`, beside any other permanent field; it never covers
// the hints, which keep the rest of the bar.
SysexStatusField* AddSysexStatusField(QStatusBar* statusBar, SysexWatch& watch);
