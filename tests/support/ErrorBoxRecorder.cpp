// SPDX-License-Identifier: GPL-3.0-or-later
// Installs itself as the error-box catcher for its lifetime.
#include "tests/support/ErrorBoxRecorder.h"

// Takes the place of the error boxes while it lives, noting each one before running the test's
// callback, which can therefore already see it in boxes().
ErrorBoxRecorder::ErrorBoxRecorder(std::function<void()> whileShown)
    : m_whileShown(std::move(whileShown))
{
    SetErrorBoxCatcher([this](QWidget* owner, const QString& text, ErrorBoxIcon icon) {
        m_boxes.append({owner, text, icon});
        if (m_whileShown)
            m_whileShown();
    });
}

ErrorBoxRecorder::~ErrorBoxRecorder()
{
    // The catcher holds `this`, so it must be removed before the recorder goes.
    SetErrorBoxCatcher({});
}

QStringList ErrorBoxRecorder::texts() const
{
    QStringList result;
    for (const auto& box : m_boxes)
        result.append(box.text);
    return result;
}
