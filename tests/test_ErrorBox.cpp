// SPDX-License-Identifier: GPL-3.0-or-later
// The failure box: caught in tests, and on screen a modal "Error!" box with one OK button.
#include "widgets/ErrorBox.h"
#include "tests/support/ErrorBoxRecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ErrorBox, CatcherReceivesOwnerTextAndIcon)
{
    // Must exist before the first call, so that the boxes land here instead of waiting on screen
    // for a click.
    ErrorBoxRecorder recorder;
    QWidget owner;
    ShowErrorBox(&owner, "MIDI In Port error!", ErrorBoxIcon::Error);
    ShowErrorBox(nullptr, "Preset saving error!", ErrorBoxIcon::None);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(recorder.boxes().size(), 2);
    EXPECT_EQ(recorder.boxes()[0].owner, &owner);
    EXPECT_EQ(recorder.boxes()[0].icon, ErrorBoxIcon::Error);
    EXPECT_EQ(recorder.texts(), QStringList({"MIDI In Port error!", "Preset saving error!"}));
}

TEST(ErrorBox, RealBoxHasCaptionOneOkButtonAndTheIconAsked)
{
    struct Case { ErrorBoxIcon icon; QMessageBox::Icon shown; };
    for (const Case c : {Case{ErrorBoxIcon::Error, QMessageBox::Critical}, Case{ErrorBoxIcon::None, QMessageBox::NoIcon}}) {
        QWidget owner;
        QString caption;
        // Starting values that neither case expects, like the -1 below, so the checks fail if the
        // timer's code never fills them in.
        QMessageBox::Icon icon = QMessageBox::Question;
        qsizetype buttons = -1;
        // Queued before the box opens, because the call below blocks until it closes; the box's
        // own event loop then runs this, while the captured locals are still alive.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons().size();
            // Closes the box, which lets ShowErrorBox return and the checks run.
            box->button(QMessageBox::Ok)->click();
        });
        ShowErrorBox(&owner, "Registry saving error!", c.icon);
        EXPECT_EQ(caption, "Error!");
        EXPECT_EQ(icon, c.shown);
        EXPECT_EQ(buttons, 1);
    }
}
