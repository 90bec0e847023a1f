// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog of a long save: window-modal, shown only after a delay, with Cancel.
#pragma once

#include <QProgressDialog>

class SaveProgress : public QProgressDialog {
public:
    SaveProgress(const QString& label, const QString& title, QWidget* owner, int delayMs);

    // `done` of `total` items written.
    void setDone(qsizetype done, qsizetype total);
};
