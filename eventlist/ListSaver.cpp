// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the event list to a file: tab-separated text or CSV, the rows as Copy gives them.
#include "eventlist/ListSaver.h"

#include "eventlist/EventList.h"
#include "eventlist/MidiFileSaver.h"
#include "eventlist/RowLine.h"
#include "settings/SavePlace.h"
#include "eventlist/SaveProgress.h"
#include "widgets/SavePrompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeySequence>
#include <QPointer>
#include <QSaveFile>
#include <QShortcut>

namespace {

// Work between two looks at the event loop: short enough that input never piles up.
constexpr qint64 SliceMs = 20;

const QString TabSeparatedFilter = QStringLiteral("Tab-separated text (*.txt *.tsv)");
const QString CsvFilter = QStringLiteral("CSV (*.csv)");
const QString MidiFileFilter = QStringLiteral("MIDI file (*.mid)");

QString SuffixOf(const QString& filter)
{
    if (filter == CsvFilter)
        return QStringLiteral("csv");
    return filter == MidiFileFilter ? QStringLiteral("mid") : QStringLiteral("txt");
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
void appendCsvField(QString& text, const QString& field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n')) {
        text += field;
        return;
    }
    text += u'"';
    text += QString(field).replace(u'"', QStringLiteral("\"\""));
    text += u'"';
}

// The field at `index` of a line, after its separator, as the format writes it.
void appendField(QString& text, qsizetype index, const QString& field, ListFileFormat format)
{
    if (format == ListFileFormat::Csv) {
        if (index > 0)
            text += u',';
        appendCsvField(text, field);
        return;
    }
    if (index > 0)
        text += u'\t';
    text += field;
}

void appendRow(QString& text, const MessageStore& store, qsizetype ordinal, const QList<int>& columns, ListFileFormat format)
{
    const StoredMessage message = store.At(ordinal);
    const RowTexts texts = DecodeRow(message.Status, message.Data1, message.Data2);
    const RowMoment moment = ShowsTime(columns) ? MomentOf(store, ordinal) : RowMoment{};
    for (qsizetype index = 0; index < columns.size(); ++index)
        appendField(text, index, RowCellText(texts, ordinal + 1, moment, columns[index]), format);
    text += u'\n';
}

QString headerLine(const EventList& list, const QList<int>& columns, ListFileFormat format)
{
    QString line;
    for (qsizetype index = 0; index < columns.size(); ++index)
        appendField(line, index, list.ColumnCaption(columns[index]), format);
    return line + u'\n';
}

} // namespace

bool SaveList(const EventList& list, const QString& path, ListFileFormat format, QWidget* owner, int progressDelayMs)
{
    // Rows never change once listed, so the ordinals below stand for the list as it is now.
    const QPointer<const EventList> alive(&list);
    const quint64 generation = list.Generation();
    const std::vector<OrdinalRange> ranges = list.Selected().IsEmpty()
                                                 ? std::vector<OrdinalRange>{{0, list.RowCount() - 1}}
                                                 : list.Selected().RangesNewestFirst();
    qsizetype total = 0;
    for (const OrdinalRange& range : ranges)
        total += range.Last - range.First + 1;
    const QList<int> columns = list.ShownColumns();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        FailSave(file, owner, path, WriteFailureReason(file));
        return false;
    }
    QString text = headerLine(list, columns, format);

    SaveProgress progress(QStringLiteral("Saving the list..."), QStringLiteral("Save List As"), owner, progressDelayMs);
    const auto fail = [&](const QString& reason) {
        // Closed for good first: still due or open, it would show over the box and take its input.
        progress.cancel();
        FailSave(file, owner, path, reason);
        return false;
    };

    QElapsedTimer slice;
    slice.start();
    qsizetype done = 0;
    for (const OrdinalRange& range : ranges) {
        for (qsizetype ordinal = range.Last; ordinal >= range.First; --ordinal) {
            appendRow(text, list.Messages(), ordinal, columns, format);
            if ((++done & 1023) != 0 || slice.elapsed() < SliceMs)
                continue;
            if (!WriteWhole(file, text.toUtf8()))
                return fail(WriteFailureReason(file));
            text.clear();
            // Modal once shown, the dialog lets input be handled as it updates; before that only
            // the monitor's own notifications are, so that no click reaches the list meanwhile.
            progress.setDone(done, total);
            if (!progress.isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (progress.wasCanceled()) {
                file.cancelWriting();
                return false;
            }
            if (!alive || alive->Generation() != generation)
                return fail(QStringLiteral("the list was cleared while it was being saved"));
            slice.restart();
        }
    }
    if (!WriteWhole(file, text.toUtf8()) || !file.commit())
        return fail(WriteFailureReason(file));
    return true;
}

void SaveListAs(const EventList& list, QWidget* owner, bool midiFile)
{
    QFileDialog dialog(owner, QStringLiteral("Save List As"), SuggestedSavePath(QStringLiteral("MIDI list")),
                       QStringList{TabSeparatedFilter, CsvFilter, MidiFileFilter}.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (midiFile)
        dialog.selectNameFilter(MidiFileFilter);
    dialog.setDefaultSuffix(SuffixOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    RememberSaveFolder(dialog.selectedFiles().constFirst());
    if (dialog.selectedNameFilter() == MidiFileFilter) {
        SaveMidiFileAndTell(list, dialog.selectedFiles().constFirst(), owner);
        return;
    }
    const ListFileFormat format = dialog.selectedNameFilter() == CsvFilter ? ListFileFormat::Csv : ListFileFormat::TabSeparated;
    SaveList(list, dialog.selectedFiles().constFirst(), format, owner);
}

void AddListSaving(QWidget* window, EventList* list)
{
    const auto save = [window, list] { SaveListAs(*list, window); };
    QObject::connect(list, &EventList::SaveListRequested, window, save);
    QObject::connect(list, &EventList::SaveMidiFileRequested, window, [window, list] { SaveListAs(*list, window, true); });
    QObject::connect(new QShortcut(QKeySequence::Save, window), &QShortcut::activated, window, save);
}
