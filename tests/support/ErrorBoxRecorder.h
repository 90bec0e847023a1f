// SPDX-License-Identifier: GPL-3.0-or-later
// Catches the failure boxes during a test and remembers what they said, in order.
#pragma once

#include "widgets/ErrorBox.h"

#include <QStringList>

#include <functional>

class QWidget;

struct ShownErrorBox {
    QWidget* owner;
    QString text;
    ErrorBoxIcon icon;
};

class ErrorBoxRecorder {
public:
    // `whileShown` runs as the box would be open (a test can dispatch events there).
    explicit ErrorBoxRecorder(std::function<void()> whileShown = {});
    ~ErrorBoxRecorder();
    ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
    ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

    const QList<ShownErrorBox>& boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    QList<ShownErrorBox> m_boxes;
    std::function<void()> m_whileShown;
};
