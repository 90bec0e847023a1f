// SPDX-License-Identifier: GPL-3.0-or-later
// The "System Exclusive" window: the captured messages, a hex dump of one, Save As, Copy, Clear.
#include "sysex/SysexWindow.h"

#include "sysex/SysexHexView.h"
#include "sysex/SysexListModel.h"
#include "sysex/SysexText.h"
#include "sysex/SysexWatch.h"
#include "settings/SavePlace.h"
#include "widgets/SavePrompts.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Bytes written at a time: a flood's message is never copied whole.
constexpr qsizetype SavePiece = qsizetype(1) << 20;
}

// Builds the window and carries out its commands on the messages of one SysexWatch. The list and
// the dump both read from that watch, and a list row number is used directly as a message number
// in its index. Selection changes lead to showChosen(), which picks the message to dump. Saving
// and copying first refresh the watch and then ask chosenMessages() what to take, so they work on
// the store's latest state; saveAs() settles the questions and the path, and saveTo() writes.
SysexWindow::SysexWindow(SysexWatch& watch, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_watch(watch)
    , m_model(new SysexListModel(watch, this))
    , m_list(new QTreeView)
    , m_hexView(new SysexHexView(watch))
{
    setObjectName(QStringLiteral("SysexWindow"));
    setWindowTitle(QStringLiteral("System Exclusive"));

    m_list->setObjectName(QStringLiteral("SysexMessages"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    // Spares the view from measuring rows one by one, which matters when a flood brings thousands.
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Set before the metrics below are taken, or the columns would be sized for another font.
    m_list->setFont(m_hexView->font());
    const QFontMetrics metrics(m_list->font());
    const auto fit = [&](int column, const char* widest) {
        m_list->header()->resizeSection(column, metrics.horizontalAdvance(QLatin1String(widest)) + 16);
    };
    fit(SysexListModel::Number, "0000000");
    fit(SysexListModel::Time, "00000.000000");
    fit(SysexListModel::Length, "000,000,000 (incomplete)");
    fit(SysexListModel::Manufacturer, "7E Universal Non-Real Time");
    m_list->header()->setStretchLastSection(true);
    // Connected after setModel(), which gives the view a new selection model. Both signals are
    // needed: the current row can move without a change of selection, and a selection can change
    // while the current row stays.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SysexWindow::showChosen);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SysexWindow::showChosen);

    m_hexView->setObjectName(QStringLiteral("SysexDump"));
    // A whole dump line fits: offset, sixteen hex pairs, sixteen characters.
    const QFontMetrics fixed(m_hexView->font());
    // SysexDumpLine() makes 76 characters: 9 for the offset, 49 for the hex, 2 blanks and 16 for
    // the text. The measure of 80 leaves some room.
    m_hexView->setMinimumWidth(fixed.horizontalAdvance(QString(80, u'0')) + 24);

    auto* splitter = new QSplitter(Qt::Vertical);
    // The splitter takes ownership of the list and the dump, which were created without a parent.
    splitter->addWidget(m_list);
    splitter->addWidget(m_hexView);

    auto* saveButton = new QPushButton(QStringLiteral("Save As..."));
    saveButton->setObjectName(QStringLiteral("SysexSaveAs"));
    auto* copyButton = new QPushButton(QStringLiteral("Copy"));
    copyButton->setObjectName(QStringLiteral("SysexCopy"));
    auto* clearButton = new QPushButton(QStringLiteral("Clear"));
    clearButton->setObjectName(QStringLiteral("SysexClear"));
    connect(saveButton, &QPushButton::clicked, this, &SysexWindow::saveAs);
    connect(copyButton, &QPushButton::clicked, this, &SysexWindow::copy);
    connect(clearButton, &QPushButton::clicked, this, &SysexWindow::clear);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &SysexWindow::saveAs);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, &SysexWindow::copy);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(clearButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
    resize(m_hexView->minimumWidth() + 24, 480);
}

void SysexWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A selection kept from an earlier showing stays as it is; an empty list has nothing to
    // select.
    if (m_list->selectionModel()->hasSelection() || m_model->rowCount() == 0)
        return;
    const QModelIndex current = m_list->currentIndex();
    // Selecting here reaches showChosen() through the connections, so the dump fills without a
    // call of its own.
    m_list->selectionModel()->setCurrentIndex(current.isValid() ? current : m_model->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SysexWindow::showChosen()
{
    const QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row()))
        m_hexView->showMessage(current.row());
    else if (const QModelIndexList rows = selection->selectedRows(); !rows.isEmpty())
        m_hexView->showMessage(rows.first().row());
    else
        m_hexView->showMessage(-1);
}

void SysexWindow::saveAs()
{
    // Brings completeness up to date before the broken messages are counted, since a message may
    // have ended since the last poll.
    m_watch.refresh();
    const QList<qsizetype> chosen = chosenMessages();
    if (chosen.isEmpty())
        return;
    const auto broken = std::count_if(chosen.begin(), chosen.end(),
                                      [this](qsizetype message) { return !m_watch.index().isComplete(message); });
    // Stands when nothing is broken and no question is asked; there is then nothing to leave out.
    BrokenMessages answer = BrokenMessages::LeftOut;
    if (broken > 0 && !askAboutBroken(broken, chosen.size(), answer))
        return;
    QFileDialog dialog(this, QStringLiteral("Save System Exclusive"), SuggestedSavePath(QStringLiteral("SysEx")),
                       QStringLiteral("System exclusive files (*.syx);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("syx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    RememberSaveFolder(dialog.selectedFiles().constFirst());
    saveTo(dialog.selectedFiles().constFirst(), answer);
}

bool SysexWindow::askAboutBroken(qsizetype broken, qsizetype chosen, BrokenMessages& answer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save System Exclusive"),
                    SysexBrokenSaveQuestion(broken, chosen), QMessageBox::Cancel, this);
    // Leaving them out would leave nothing when every chosen message is broken.
    QPushButton* leaveOut = nullptr;
    // With 2 of 5 broken both choices are offered and leaving out is the default; with 5 of 5 only
    // keeping remains, besides Cancel.
    if (broken < chosen) {
        leaveOut = box.addButton(QStringLiteral("Leave Them Out"), QMessageBox::AcceptRole);
        leaveOut->setObjectName(QStringLiteral("LeaveOut"));
    }
    QPushButton* keep = box.addButton(QStringLiteral("Save As They Are"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("KeepBroken"));
    box.setDefaultButton(leaveOut ? leaveOut : keep);
    box.exec();
    // leaveOut may be null, so it is tested before it is compared with the clicked button. Cancel
    // falls through to false and leaves `answer` untouched.
    if (leaveOut && box.clickedButton() == leaveOut)
        answer = BrokenMessages::LeftOut;
    else if (box.clickedButton() == keep)
        answer = BrokenMessages::Kept;
    else
        return false;
    return true;
}

bool SysexWindow::saveTo(const QString& path, BrokenMessages broken)
{
    // The dialogs of saveAs() run the event loop while messages may still arrive, so the store is
    // looked at again.
    m_watch.refresh();
    const SysexIndex& messages = m_watch.index();
    // QSaveFile writes to a temporary file and replaces `path` in commit(), so a failed save
    // leaves an existing file as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (const qsizetype message : chosenMessages()) {
        if (!written)
            break;
        if (broken == BrokenMessages::LeftOut && !messages.isComplete(message))
            continue;
        // In pieces: a message can be a flood of many megabytes.
        const qsizetype end = messages.offsetOf(message) + messages.lengthOf(message);
        // A message of 2,500,000 bytes goes out as 1,048,576, 1,048,576 and 402,848.
        for (qsizetype at = messages.offsetOf(message); written && at < end; at += SavePiece) {
            const QByteArray piece = m_watch.bytesAt(at, std::min(SavePiece, end - at));
            // A short write counts as failure. So does a store emptied meanwhile: bytesAt() then
            // returns nothing, and 0 bytes written doesn't match the size expected.
            written = file.write(piece) == std::min(SavePiece, end - at);
        }
    }
    if (written && file.commit())
        return true;
    FailSave(file, this, path, WriteFailureReason(file));
    return false;
}

void SysexWindow::copy()
{
    m_watch.refresh();
    const QList<qsizetype> chosen = chosenMessages();
    if (chosen.isEmpty())
        return;
    // Added up from the index, so an oversized choice is turned away before its bytes are read.
    const qsizetype bytes = byteCountOf(chosen);
    // Exactly CopyBound bytes are still copied. Past it nothing reaches the clipboard, whether or
    // not the offer to save is taken.
    if (bytes > CopyBound) {
        const QString question = QStringLiteral("The messages hold %1 bytes, too many to copy as text. "
                                                "Save them to a file instead?")
                                     .arg(QLocale(QLocale::English).toString(qlonglong(bytes)));
        if (OfferToSaveInstead(this, question))
            saveAs();
        return;
    }
    const SysexIndex& messages = m_watch.index();
    QString text;
    // A message of n bytes takes 3n - 1 characters, plus a line break between messages. Messages
    // of 3 and 2 bytes need 8 + 1 + 5 = 14, and 17 are reserved.
    text.reserve(bytes * 3 + chosen.size());
    for (const qsizetype message : chosen) {
        if (!text.isEmpty())
            text += u'\n';
        const QByteArray bytes = m_watch.bytesAt(messages.offsetOf(message), messages.lengthOf(message));
        text += SysexHexText(bytes.constData(), bytes.size());
    }
    QGuiApplication::clipboard()->setText(text);
}

void SysexWindow::clear()
{
    // Empties the whole store, whatever is selected.
    m_watch.clearStore();
}

QList<qsizetype> SysexWindow::chosenMessages() const
{
    QList<qsizetype> chosen;
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
        chosen.append(row.row());
    if (chosen.isEmpty()) {
        chosen.reserve(m_model->rowCount());
        for (int row = 0; row < m_model->rowCount(); ++row)
            chosen.append(row);
    }
    // selectedRows() needn't come in row order: rows picked as 5, then 2, are saved and copied as
    // 2, 5.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

qsizetype SysexWindow::byteCountOf(const QList<qsizetype>& messages) const
{
    qsizetype total = 0;
    for (const qsizetype message : messages)
        total += m_watch.index().lengthOf(message);
    return total;
}
