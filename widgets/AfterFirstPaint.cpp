// SPDX-License-Identifier: GPL-3.0-or-later
// A one-shot watcher of the application's paint events, gone after the first.
#include "widgets/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> action)
        : QObject(QCoreApplication::instance()), m_action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_action) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the picture is still being drawn and has not reached the screen yet.
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(m_action));
            m_action = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void runAfterFirstPaint(std::function<void()> action)
{
    new FirstPaintWatch(std::move(action));
}
