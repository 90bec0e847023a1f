// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the event list to a file: tab-separated text or CSV, the rows as Copy gives them.
#include "eventlist/ListSaver.h"

#include "eventlist/EventList.h"
#include "eventlist/MidiFileSaver.h"
#include "eventlist/RowLine.h"
#include "eventlist/SaveRun.h"
#include "settings/SavePlace.h"

#include <QFileDialog>
#include <QKeySequence>
#include <QShortcut>

namespace {

// Writes the list to a file of the type the user picks. AddListSaving ties the list's signals and
// the save key to SaveListAs, which asks for the path and passes it to SaveList for text or to
// SaveMidiFileAndTell. SaveList collects lines in one buffer and empties it into a SaveRun, which
// is committed last. The filter texts are also keys: the dialog's chosen filter is compared with
// them to find the suffix and the format.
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
    // Works on a copy, as replace changes the string it is called on. The field a"b,c ends up as
    // "a""b,c".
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
    // Times are looked up only when a column shows them; otherwise the empty moment goes unread.
    const RowMoment moment = ShowsTime(columns) ? MomentOf(store, ordinal) : RowMoment{};
    // Row numbers start at 1 and follow arrival, not the place in the file: ordinal 0 is number 1
    // though it is saved last.
    for (qsizetype index = 0; index < columns.size(); ++index)
        appendField(text, index, RowCellText(texts, ordinal + 1, moment, columns[index]), format);
    text += u'\n';
}

// Captions go through appendField like the cells, so they are separated and quoted by the same
// rules.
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
    SaveRun run(list, SaveRun::Order::NewestFirst, path, owner);
    // Taken once, so that the header and the rows under it have the same columns throughout the
    // save.
    const QList<int> columns = list.ShownColumns();
    if (!run.open(QStringLiteral("Save List As"), QStringLiteral("Saving the list..."), progressDelayMs))
        return false;
    QString text = headerLine(list, columns, format);
    // Empties the buffer after each write, so no line goes out twice. The header waits in it for
    // the first call.
    const auto handOn = [&] {
        const bool written = run.write(text.toUtf8());
        text.clear();
        return written;
    };
    const auto writeRow = [&](qsizetype ordinal) {
        appendRow(text, list.Messages(), ordinal, columns, format);
        return qsizetype(1);
    };
    // The order matters: handOn writes the lines still in the buffer after the last row, and a
    // failure at any step skips the commit.
    return run.forEachRow(writeRow, handOn) && handOn() && run.commit();
}

void SaveListAs(const EventList& list, QWidget* owner, bool midiFile)
{
    QFileDialog dialog(owner, QStringLiteral("Save List As"), SuggestedSavePath(QStringLiteral("MIDI list")),
                       QStringList{TabSeparatedFilter, CsvFilter, MidiFileFilter}.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (midiFile)
        dialog.selectNameFilter(MidiFileFilter);
    // Comes after the filter is preselected, so the suffix fits it; the connection below follows
    // later changes. The name "list" under the CSV filter becomes list.csv.
    dialog.setDefaultSuffix(SuffixOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    RememberSaveFolder(dialog.selectedFiles().constFirst());
    // The chosen filter decides, not the name's ending: a name ending in .csv under the
    // tab-separated filter gets tabs.
    if (dialog.selectedNameFilter() == MidiFileFilter) {
        SaveMidiFileAndTell(list, dialog.selectedFiles().constFirst(), owner);
        return;
    }
    const ListFileFormat format = dialog.selectedNameFilter() == CsvFilter ? ListFileFormat::Csv : ListFileFormat::TabSeparated;
    SaveList(list, dialog.selectedFiles().constFirst(), format, owner);
}

// Call once for a window, or each request would open the dialog twice. The shortcut keeps a plain
// pointer to `list`, which must live as long as the shortcut can fire.
void AddListSaving(QWidget* window, EventList* list)
{
    const auto save = [window, list] { SaveListAs(*list, window); };
    QObject::connect(list, &EventList::SaveListRequested, window, save);
    QObject::connect(list, &EventList::SaveMidiFileRequested, window, [window, list] { SaveListAs(*list, window, true); });
    QObject::connect(new QShortcut(QKeySequence::Save, window), &QShortcut::activated, window, save);
}
