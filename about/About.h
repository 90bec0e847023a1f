// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program's picture, product name, author line and the maker's mail link.
#pragma once

#include "ui_About.h"

#include <QDialog>

class QKeyEvent;

// Created by its caller with the main window as owner, shown modally and freed again.
// Enter, the OK button and the close box close it; Escape does not.
class TAboutBox : public QDialog, private Ui::TAboutBox {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    void OKButtonClick(QObject* Sender);
    void lbEmailClick(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
