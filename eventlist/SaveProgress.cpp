// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog of a long save: window-modal, shown only after a delay, with Cancel.
#include "eventlist/SaveProgress.h"

namespace {
constexpr int ProgressSteps = 1000;
}

SaveProgress::SaveProgress(const QString& label, const QString& title, QWidget* owner, int delayMs)
    : QProgressDialog(label, QStringLiteral("Cancel"), 0, ProgressSteps, owner)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(delayMs);
    // The saver closes it itself: before a failure box, or when the last item is written.
    setAutoClose(false);
    setAutoReset(false);
    setValue(0);
}

void SaveProgress::setDone(qsizetype done, qsizetype total)
{
    setValue(int(done * ProgressSteps / total));
}
