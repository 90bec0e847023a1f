// SPDX-License-Identifier: GPL-3.0-or-later
// A hex dump of one system-exclusive message in the store that reads only the lines it shows.
#pragma once

#include <QAbstractScrollArea>

class SysexWatch;

class SysexHexView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit SysexHexView(SysexWatch& watch, QWidget* parent = nullptr);

    // Shows message `message` of the watch's index, or nothing when it is -1.
    void showMessage(qsizetype message);
    qsizetype shownMessage() const { return m_message; }
    // The dump lines in view, top first (what the user reads, also for tests).
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(qsizetype firstNew);
    qsizetype lineCount() const;
    int lineHeight() const;
    void updateScrollRange();

    SysexWatch& m_watch;
    qsizetype m_message = -1;
};
