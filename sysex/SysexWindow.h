// SPDX-License-Identifier: GPL-3.0-or-later
// The "System Exclusive" window: the captured messages, a hex dump of one, Save As, Copy, Clear.
#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QTreeView;
class SysexHexView;
class SysexListModel;
class SysexWatch;

class SysexWindow : public QWidget {
    Q_OBJECT

public:
    // Copy offers Save As instead past this many bytes: the text would be three times as long.
    static constexpr qsizetype CopyBound = 1'000'000;

    explicit SysexWindow(SysexWatch& watch, QWidget* parent = nullptr);

    QTreeView* messageList() const { return m_list; }
    SysexHexView* hexView() const { return m_hexView; }

    // What a .syx file takes of the chosen messages that are incomplete or damaged.
    enum class BrokenMessages { LeftOut, Kept };

    // Asks for a file and saves the chosen messages to it; chosen messages that are incomplete or
    // damaged are left out unless the user asks to keep them.
    void saveAs();
    // Writes the chosen messages' raw bytes to `path`, whole or not at all; a failure is shown.
    bool saveTo(const QString& path, BrokenMessages broken = BrokenMessages::LeftOut);
    // Puts the chosen messages on the clipboard as hex text, one message a line.
    void copy();
    void clear();

protected:
    // Opens with a message selected, so that the dump and what Save As and Copy take agree.
    void showEvent(QShowEvent* event) override;

private:
    // The dump shows a selected message: the current one when it is selected, else the first; with
    // none selected it is empty, and Save As and Copy take every message.
    void showChosen();
    // The selected messages in arrival order, or every message when none is selected.
    QList<qsizetype> chosenMessages() const;
    qsizetype byteCountOf(const QList<qsizetype>& messages) const;
    // Asks what to do with `broken` of the `chosen` messages; false when the user cancels.
    bool askAboutBroken(qsizetype broken, qsizetype chosen, BrokenMessages& answer);

    SysexWatch& m_watch;
    SysexListModel* m_model;
    QTreeView* m_list;
    SysexHexView* m_hexView;
};
