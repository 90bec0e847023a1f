// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the event list: the file's bytes in both formats, the same texts as Copy, a snapshot of
// the rows while more arrive, cancelling, a list cleared meanwhile, and failures that leave nothing
// behind; the MIDI file type; a large stored sysex saved through the same steps as the rows.
#include "eventlist/EventList.h"
#include "eventlist/ListSaver.h"
#include "eventlist/MidiFileSaver.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <unistd.h>

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// QString. It therefore stays in the global namespace, outside the unnamed one below, so that
// failed comparisons show readable text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Column 0 has an empty caption and is left out of saved files, so the expected headers below
// start at "#". The fixture walks this array and Widths side by side, seven entries each.
const char* const Captions[] = {
    "", "#", "     Hex    \u00B7   Decimal   \u00B7           Binary          ", "Type", "Chn", "Value 1", "Value 2",
};
const int Widths[] = {0, 70, 400, 142, 70, 170, 70};

// The captions from "#" on, joined by tabs and ended by a line feed. The middle dot appears here
// as its two UTF-8 bytes C2 B7, because the tests compare raw file bytes and not decoded text.
const QByteArray TabHeader = "#\t     Hex    \xC2\xB7   Decimal   \xC2\xB7           Binary          \tType\tChn\tValue 1\tValue 2\n";
const QByteArray CsvHeader = "#,     Hex    \xC2\xB7   Decimal   \xC2\xB7           Binary          ,Type,Chn,Value 1,Value 2\n";

// One row of every kind of message, as listed after all of them arrived (newest first), in UTF-8.
struct Row {
    quint8 status, data1, data2;
    QByteArray tabLine;
    QByteArray csvLine;
};
// The fixture inserts these in array order, so Rows[0] gets number 1 and the files list Rows[2]
// first. In the first entry, status 0x92 has low nibble 2, shown as channel 3, while 0x3C is 60
// (C4) and 0x64 is 100.
const Row Rows[] = {
    {0x92, 0x3C, 0x64, "1\tx92 x3C x64 \xC2\xB7 146 060 100 \xC2\xB7 10010010 00111100 01100100\tNote On\t3\t60 (C4)\t100",
     "1,x92 x3C x64 \xC2\xB7 146 060 100 \xC2\xB7 10010010 00111100 01100100,Note On,3,60 (C4),100"},
    {0xB0, 0x07, 0x64, "2\txB0 x07 x64 \xC2\xB7 176 007 100 \xC2\xB7 10110000 00000111 01100100\tControl Change\t1\t07 Volume MSB\t100",
     "2,xB0 x07 x64 \xC2\xB7 176 007 100 \xC2\xB7 10110000 00000111 01100100,Control Change,1,07 Volume MSB,100"},
    {0xF8, 0x00, 0x00, "3\txF8 x00 x00 \xC2\xB7 248 000 000 \xC2\xB7 11111000 00000000 00000000\tClock\t-\t-\t-",
     "3,xF8 x00 x00 \xC2\xB7 248 000 000 \xC2\xB7 11111000 00000000 00000000,Clock,-,-,-"},
};

// A file that cannot be opened gives the text "(no file)" and not an empty array, so a failed
// comparison tells a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// A short write counts as a failure too, since the number of bytes written must equal the size
// asked for.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A sysex store of `messages` complete messages of `length` bytes each, read in pieces no longer
// than the store's blocks; each read takes a moment, as a large store's pages do, so that the save
// looks at its progress while it reads.
class SlowSysexStore : public SysexSource {
public:
    static constexpr qsizetype PieceSize = 64 * 1024;

    // Each message is F0, then length - 2 data bytes, then F7, which is why the inner loop starts
    // at 2. The remainder by 128 keeps data bytes below the status range. Adding the message
    // number shifts the pattern, so message 0 starts its data with 2 and message 1 with 3, and a
    // search can tell them apart.
    SlowSysexStore(int messages, qsizetype length, qint64 timeUs) : m_timeUs(timeUs)
    {
        for (int message = 0; message < messages; ++message) {
            m_bytes.push_back(char(0xF0));
            for (qsizetype i = 2; i < length; ++i)
                m_bytes.push_back(char((message + i) % 128));
            m_bytes.push_back(char(0xF7));
        }
    }

    qsizetype length() const override { return qsizetype(m_bytes.size()); }
    bool intact() const override { return !m_cleared; }
    // On entry count is the number of bytes wanted, on return the number available at the pointer.
    // It is cut at the next 64 KiB boundary and at the end of the store: at offset 65000 a request
    // for 1000 bytes gets 536, because 65536 - 65000 is 536. The offset has to lie inside the
    // store, or count would come back as zero or less.
    const char* piece(qsizetype offset, qsizetype& count) const override
    {
        // One millisecond per read: the 4 MiB store used below takes at least 64 reads, so a save
        // spends at least 64 ms here and the timers of the tests get a chance to act.
        usleep(1000);
        count = std::min({count, PieceSize - offset % PieceSize, length() - offset});
        // Keeps the furthest end handed out so far, from which a test can tell whether a save
        // stopped before the end of the sysex.
        m_readUpTo = std::max(m_readUpTo, offset + count);
        return m_bytes.data() + offset;
    }
    // Answers the end of the store whatever the offset, as the times below answer one fixed moment
    // for the whole store.
    qsizetype cutAfter(qsizetype) const override { return length(); }
    qint64 lineTimeAt(qsizetype) const override { return m_timeUs; }
    qint64 clockStartUs() const override { return m_timeUs; }

    // Only turns intact() false. The bytes stay in place, so a pointer that piece() returned
    // earlier remains valid after the store counts as cleared.
    void clear() { m_cleared = true; }
    // Copies out one message by its index. The length must be the one given to the constructor,
    // since the messages lie back to back without any index of their own.
    QByteArray message(int message, qsizetype length) const { return {m_bytes.data() + message * length, length}; }
    qsizetype readUpTo() const { return m_readUpTo; }

private:
    std::vector<char> m_bytes;
    qint64 m_timeUs;
    bool m_cleared = false;
    // Mutable because piece() is const in the interface and still has to record how far it was
    // read.
    mutable qsizetype m_readUpTo = 0;
};

// Hands a save a store that outlives it, so that the test still reads what the save read.
class BorrowedSysex : public SysexSource {
public:
    // Keeps a reference and copies nothing, so the store has to live longer than this object.
    // Destroying the wrapper at the end of a save leaves the store and its read mark untouched.
    explicit BorrowedSysex(const SysexSource& store) : m_store(store) {}

    qsizetype length() const override { return m_store.length(); }
    bool intact() const override { return m_store.intact(); }
    const char* piece(qsizetype offset, qsizetype& count) const override { return m_store.piece(offset, count); }
    qsizetype cutAfter(qsizetype offset) const override { return m_store.cutAfter(offset); }
    qint64 lineTimeAt(qsizetype offset) const override { return m_store.lineTimeAt(offset); }
    qint64 clockStartUs() const override { return m_store.clockStartUs(); }

private:
    const SysexSource& m_store;
};

// Hidden entries are included so that a temporary file left by a failed save would show up. QDir
// sorts by name by default, which fixes the order in which tests spell out their expected lists.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

class ListSaverTest : public ::testing::Test {
protected:
    ListSaverTest()
    {
        // Adding the list to the layout makes it a child of the window, which then deletes it. The
        // fixture therefore needs no delete for the pointer created below.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        for (int column = 0; column < 7; ++column)
            list->AddColumn(QString::fromUtf8(Captions[column]), Widths[column]);
        for (const Row& row : Rows)
            list->InsertMessage(row.status, row.data1, row.data2);
    }

    // Adds to the rows already listed, so after fill(200'000) on a fresh fixture there are
    // 200,003. The remainder by 128 keeps the note number within a valid data byte.
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            list->InsertMessage(0x90, quint8(i % 128), 1);
    }

    // Runs `answer` on the progress dialog once it shows.
    void whenProgressShows(const std::function<void(QProgressDialog*)>& answer)
    {
        // A save blocks its caller, so the answer has to come from a timer that fires while the
        // progress dialog handles events. With interval 0 it looks on each pass of the event loop.
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            // The timer may fire before the dialog is modal or visible, or while another widget is
            // modal. It simply tries again on the next pass.
            if (!progress || !progress->isVisible())
                return;
            // Stopped before the answer runs, so an answer that handles events itself cannot be
            // entered twice. Deletion is deferred because the lambda being executed belongs to the
            // connection of this very timer.
            poll->stop();
            poll->deleteLater();
            answer(progress);
        });
        poll->start(0);
    }

    TempSettings settings; // the save dialog remembers its folder
    QWidget window;
    EventList* list = new EventList;
    QTemporaryDir folder;
    ErrorBoxRecorder boxes;
};

// The same three rows go through both formats. The numbers run 3, 2, 1 down the file because the
// newest row comes first.
TEST_F(ListSaverTest, TabSeparatedAndCsvFilesHoldTheHeaderAndEveryRowNewestFirst)
{
    ASSERT_TRUE(SaveList(*list, folder.filePath("list.txt"), ListFileFormat::TabSeparated, &window));
    ASSERT_TRUE(SaveList(*list, folder.filePath("list.csv"), ListFileFormat::Csv, &window));

    EXPECT_EQ(readFile(folder.filePath("list.txt")),
              TabHeader + Rows[2].tabLine + "\n" + Rows[1].tabLine + "\n" + Rows[0].tabLine + "\n");
    EXPECT_EQ(readFile(folder.filePath("list.csv")),
              CsvHeader + Rows[2].csvLine + "\n" + Rows[1].csvLine + "\n" + Rows[0].csvLine + "\n");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ListSaverTest, SelectedRowsAreSavedWithTheTextsOfCopyInTheColumnsShownOrder)
{
    QHeaderView* header = list->Header();
    // Section 3 is Type. Visual position 1 lies right after the captionless column 0, so Type
    // becomes the first column in the file, ahead of "#".
    header->moveSection(header->visualIndex(3), 1); // Type first
    // Rows 0 and 2 are the clock and the note on. The control change between them stays unselected
    // and must be absent from the file.
    list->SelectRow(0);
    list->SelectRow(2);
    list->CopySelection();

    ASSERT_TRUE(SaveList(*list, folder.filePath("selected.txt"), ListFileFormat::TabSeparated, &window));

    const QByteArray saved = readFile(folder.filePath("selected.txt"));
    // The copied text has neither a header nor a line end after its last row, so the expected file
    // is that text with both added.
    EXPECT_EQ(saved, "Type\t#\t     Hex    \xC2\xB7   Decimal   \xC2\xB7           Binary          \tChn\tValue 1\tValue 2\n"
                     + QGuiApplication::clipboard()->text().toUtf8() + "\n");
    EXPECT_TRUE(saved.contains("Clock\t3\t"));
    EXPECT_TRUE(saved.contains("Note On\t1\t"));
    EXPECT_FALSE(saved.contains("Control Change"));
}

TEST_F(ListSaverTest, CsvQuotesFieldsThatHoldSeparatorsOrQuotes)
{
    // A list of its own with only two visible columns, so that the caption can be chosen freely.
    // The caption holds a comma and quotes at once: the whole field is wrapped in quotes and each
    // inner quote doubled, while "#" and the row's plain fields stay bare.
    EventList quoted;
    quoted.AddColumn("", 0);
    quoted.AddColumn("#", 70);
    quoted.AddColumn("Say \"hi\", then", 100);
    quoted.InsertMessage(0xF8, 0, 0);

    ASSERT_TRUE(SaveList(quoted, folder.filePath("quoted.csv"), ListFileFormat::Csv, &window));

    EXPECT_EQ(readFile(folder.filePath("quoted.csv")),
              "#,\"Say \"\"hi\"\", then\"\n1,xF8 x00 x00 \xC2\xB7 248 000 000 \xC2\xB7 11111000 00000000 00000000\n");
}

TEST_F(ListSaverTest, RowsThatArriveDuringTheSaveAreNotInTheFile)
{
    fill(200'000);
    const qsizetype rowsAtStart = list->RowCount();
    whenProgressShows([this](QProgressDialog*) {
        // Inserted from inside the save, while the progress dialog is up. They would be numbered
        // 200,004 and up and stand at the top if the save read the live list.
        for (int i = 0; i < 10; ++i)
            list->InsertMessage(0x80, 1, 1);
    });

    ASSERT_TRUE(SaveList(*list, folder.filePath("snapshot.txt"), ListFileFormat::TabSeparated, &window, 0));

    EXPECT_EQ(list->RowCount(), rowsAtStart + 10) << "the rows did arrive while saving";
    const QList<QByteArray> lines = readFile(folder.filePath("snapshot.txt")).split('\n');
    ASSERT_EQ(lines.size(), rowsAtStart + 2); // the header, the rows, and the empty rest after the last line end
    // The first row in the file carries the count taken before the save, 200,003, and the last one
    // is still number 1. So the snapshot neither gained the ten rows nor lost old ones in
    // exchange.
    EXPECT_TRUE(lines[1].startsWith(QByteArray::number(rowsAtStart) + "\t"));
    EXPECT_EQ(lines[qsizetype(rowsAtStart)], Rows[0].tabLine);
}

TEST_F(ListSaverTest, ACancelledSaveLeavesThePreviousFileAsItWasAndNothingElse)
{
    // Enough rows that the save is still going when the answer reaches the dialog, however fast
    // the machine.
    fill(2'000'000);
    ASSERT_TRUE(writeFile(folder.filePath("kept.txt"), "an earlier capture\n"));
    whenProgressShows([](QProgressDialog* progress) { progress->cancel(); });

    EXPECT_FALSE(SaveList(*list, folder.filePath("kept.txt"), ListFileFormat::TabSeparated, &window, 0));

    EXPECT_EQ(readFile(folder.filePath("kept.txt")), "an earlier capture\n");
    // The folder listing covers what the content check cannot: a partly written temporary file
    // beside the old one.
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"kept.txt"});
    // Cancelling is the user's own choice, so it returns false like a failure but shows no error
    // box.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ListSaverTest, AListClearedWhileItIsSavedFailsAndLeavesThePreviousFileAsItWas)
{
    // Both formats take the same path through the loop below, each wrapped to need only a file
    // name. The expectations are then identical, down to the wording of the message.
    const std::pair<QString, std::function<bool(const QString&)>> savers[] = {
        {"kept.txt", [this](const QString& path) { return SaveList(*list, path, ListFileFormat::TabSeparated, &window, 0); }},
        {"kept.mid", [this](const QString& path) { return SaveMidiFile(*list, path, &window, nullptr, 0); }},
    };
    for (const auto& [name, save] : savers) {
        boxes.clear();
        // Filled anew on each pass, because the previous pass emptied the list.
        fill(2'000'000);
        const QString path = folder.filePath(name);
        ASSERT_TRUE(writeFile(path, "an earlier capture\n"));
        whenProgressShows([this](QProgressDialog*) { list->Clear(); });

        EXPECT_FALSE(save(path)) << name.toStdString();

        EXPECT_EQ(readFile(path), "an earlier capture\n") << name.toStdString();
        ASSERT_EQ(boxes.texts().size(), 1) << name.toStdString();
        EXPECT_EQ(boxes.texts()[0], "Cannot save \"" + path + "\": the list was cleared while it was being saved");
    }
    // Listed by name, so the MIDI file comes first. Nothing but the two earlier files may remain
    // after both failures.
    EXPECT_EQ(entriesOf(folder.path()), (QStringList{"kept.mid", "kept.txt"}));
}

TEST_F(ListSaverTest, ASaveThatCannotBeWrittenSaysWhereAndWhyAndLeavesNothingBehind)
{
    struct Case {
        const char* what;
        QString folder;
        QString file;
    };
    std::vector<Case> cases = {
        {"a folder in place of the file", folder.filePath("taken"), folder.filePath("taken/list.txt")},
        {"a missing folder", folder.filePath("missing"), folder.filePath("missing/list.txt")},
    };
    // Creates a directory that is itself called list.txt, so the first case finds its target name
    // occupied by something that cannot be replaced with a file.
    ASSERT_TRUE(QDir(folder.path()).mkpath("taken/list.txt"));
    // A read-only folder stops everyone but root, who may write anywhere.
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir(folder.path()).mkdir("readonly"));
        // Read and execute without write: the folder can still be listed for the comparison, but
        // no file can be created in it.
        ASSERT_TRUE(QFile::setPermissions(folder.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner));
        cases.push_back({"a read-only folder", folder.filePath("readonly"), folder.filePath("readonly/list.txt")});
    }
    for (const Case& c : cases) {
        boxes.clear();
        // Compared with the listing after the failure. A missing folder lists as empty both times,
        // so that case also shows that the save did not create it.
        const QStringList before = entriesOf(c.folder);

        EXPECT_FALSE(SaveList(*list, c.file, ListFileFormat::TabSeparated, &window)) << c.what;

        ASSERT_EQ(boxes.boxes().size(), 1) << c.what;
        const QString prefix = "Cannot save \"" + c.file + "\": ";
        EXPECT_TRUE(boxes.texts()[0].startsWith(prefix)) << c.what << ": " << boxes.texts()[0].toStdString();
        // The reason differs from case to case, so only its presence is checked and not its
        // wording.
        EXPECT_GT(boxes.texts()[0].size(), prefix.size()) << c.what << ": the reason is told";
        EXPECT_EQ(boxes.boxes()[0].owner, &window) << c.what;
        EXPECT_EQ(entriesOf(c.folder), before) << c.what;
    }
}

TEST_F(ListSaverTest, CtrlSAsksForTheFileWhoseTypeChoosesCsv)
{
    AddListSaving(&window, list);
    window.show();
    // Key events reach the list's shortcut only in an active window, hence the activation and the
    // wait before the focus is set.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    // Queued before the key press, because that call does not return until the file dialog is
    // closed. The lambda runs inside the dialog's own event loop.
    QTimer::singleShot(0, &window, [this] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // The user picks the file type in the dialog's list of types.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(types);
        // One step down from the first type, tab-separated text, reaches CSV. A real key press
        // lets the dialog react as it does for a user.
        QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(dialog->selectedNameFilter(), "CSV (*.csv)");
        // Given without an extension; the file found afterwards is capture.csv, so the chosen type
        // supplies the ending.
        dialog->selectFile(folder.filePath("capture"));
        // QFileDialog declares accept() protected, while it is a public virtual in QDialog. The
        // call through the base class still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });

    QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(entriesOf(folder.path()), QStringList{"capture.csv"});
    EXPECT_EQ(readFile(folder.filePath("capture.csv")),
              CsvHeader + Rows[2].csvLine + "\n" + Rows[1].csvLine + "\n" + Rows[0].csvLine + "\n");
}

TEST_F(ListSaverTest, TheMidiFileTypeSavesAMidiFileAndTellsWhatWasLeftOut)
{
    AddListSaving(&window, list);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QString told;
    // Closes the message box that follows the save and keeps its text. While the file dialog is
    // still the modal widget the cast gives null, and the timer waits for the next pass.
    auto* answerBox = new QTimer(&window);
    QObject::connect(answerBox, &QTimer::timeout, answerBox, [&told, answerBox] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            answerBox->stop();
            box->accept();
        }
    });
    QTimer::singleShot(0, &window, [this, answerBox] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(types);
        QTest::keyClick(types, Qt::Key_Down);
        QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(dialog->selectedNameFilter(), "MIDI file (*.mid)");
        dialog->selectFile(folder.filePath("capture"));
        // Started before accept(), since the box opens later in the same blocking call and nothing
        // else would close it.
        answerBox->start(0);
        static_cast<QDialog*>(dialog)->accept();
    });

    // Goes through the signal and not the shortcut. The emit returns only after the file dialog
    // and the message box are closed, so the folder can be checked at once.
    emit list->SaveListRequested();

    EXPECT_EQ(entriesOf(folder.path()), QStringList{"capture.mid"});
    EXPECT_TRUE(readFile(folder.filePath("capture.mid")).startsWith("MThd"));
    // Three rows were listed, so 2 saved and 1 left out account for all of them.
    EXPECT_TRUE(told.startsWith("2 messages saved. 1 left out")) << told.toStdString();
}

TEST_F(ListSaverTest, ACancelledMidiFileSaveLeavesThePreviousFileAsItWas)
{
    fill(2'000'000);
    ASSERT_TRUE(writeFile(folder.filePath("kept.mid"), "an earlier capture\n"));
    // The MIDI writer has to honour Cancel in the same way as the text formats: false returned,
    // the old bytes kept, no stray file and no error box.
    whenProgressShows([](QProgressDialog* progress) { progress->cancel(); });

    EXPECT_FALSE(SaveMidiFile(*list, folder.filePath("kept.mid"), &window, nullptr, 0));

    EXPECT_EQ(readFile(folder.filePath("kept.mid")), "an earlier capture\n");
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"kept.mid"});
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ListSaverTest, TheDialogSuggestsANameWithDateAndTimeInTheFolderOfTheLastSave)
{
    QStringList suggested;
    QStringList folders;
    // Runs one whole Save As. The references captured by the inner lambda stay valid because
    // SaveListAs returns only once the dialog is closed; it records what the dialog offered before
    // choosing its own name.
    const auto answer = [&](const QString& saveAs) {
        QTimer::singleShot(0, &window, [&, saveAs] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            folders.append(dialog->directory().absolutePath());
            // value(0) gives an empty string if nothing is suggested, which then fails the pattern
            // below and does not index past the end.
            suggested.append(QFileInfo(dialog->selectedFiles().value(0)).fileName());
            dialog->selectFile(saveAs);
            static_cast<QDialog*>(dialog)->accept();
        });
        SaveListAs(*list, &window);
    };

    answer(folder.filePath("first"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    answer(folder.filePath("elsewhere/second"));
    answer(folder.filePath("third"));

    // The time is written with hyphens as well as the date, and the ending is that of the default
    // type.
    const QRegularExpression dated("^MIDI list \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.txt$");
    ASSERT_EQ(suggested.size(), 3);
    for (const QString& name : suggested)
        EXPECT_TRUE(dated.match(name).hasMatch()) << name.toStdString();
    // The first folder depends on the surroundings and is skipped. The second dialog must open
    // where the first save went, and the third in "elsewhere", where the second went.
    EXPECT_EQ(folders.mid(1), (QStringList{folder.path(), folder.filePath("elsewhere")}));
    EXPECT_EQ(ReadTextSetting(SaveFolderValueName), folder.path());
    EXPECT_TRUE(QFile::exists(folder.filePath("elsewhere/second.txt")));
}

class StoredSysexSave : public ListSaverTest {
protected:
    static constexpr int Messages = 4;
    // One MiB per message, four MiB in all, which is 64 pieces of the slow store.
    static constexpr qsizetype Length = qsizetype(1) << 20;

    StoredSysexSave()
    {
        // A fresh store is built at each call, with its time worked out then. Adding 1000
        // microseconds to the line time at the last index puts the sysex behind the rows.
        list->setSysexSource([this] {
            return std::make_unique<SlowSysexStore>(Messages, Length, list->Messages().LineTimeAt(list->RowCount() - 1) + 1000);
        });
    }
};

TEST_F(StoredSysexSave, EveryStoredMessageGoesInWholeAfterTheRowsAndTheTrackLengthIsFilledIn)
{
    MidiFileCounts counts;
    ASSERT_TRUE(SaveMidiFile(*list, folder.filePath("dump.mid"), &window, &counts, 0));

    const QByteArray file = readFile(folder.filePath("dump.mid"));
    // Rebuilds the same bytes for comparison. The time given here does not matter, since it has no
    // part in the bytes.
    const SlowSysexStore store(Messages, Length, 0);
    EXPECT_EQ(counts.written, 2 + Messages);
    EXPECT_EQ(counts.leftOut, 1);
    // The track's length, filled in once its end was written.
    EXPECT_EQ(qFromBigEndian<quint32>(file.constData() + 18), quint32(file.size() - 22));
    qsizetype after = 22;
    for (int message = 0; message < Messages; ++message) {
        // F0, the length after it as a variable-length quantity, and the bytes after F0 as stored.
        const QByteArray event = QByteArray("\xF0\xBF\xFF\x7F", 4) + store.message(message, Length).mid(1);
        // Searching from the previous hit proves the order as well as the content. A missing
        // message gives -1 and fails the comparison too.
        const qsizetype at = file.indexOf(event, after);
        EXPECT_GT(at, after) << message;
        after = at;
    }
    // The end-of-track event FF 2F 00, with a delta time of zero before it.
    EXPECT_TRUE(file.endsWith(QByteArray("\x00\xFF\x2F\x00", 4)));
}

// Pressed Cancel, or a store emptied, while the sysex is being written stops the save there.
TEST_F(StoredSysexSave, ProgressMovesThroughTheSysexAndCancelOrAClearedStoreStopsIt)
{
    // Lives in the test and not in the save, so the read mark can be examined after the save has
    // destroyed its source. emplace() starts each case with a new store, its mark at zero and its
    // cleared flag off.
    std::optional<SlowSysexStore> store;
    list->setSysexSource([&] {
        store.emplace(Messages, Length, list->Messages().LineTimeAt(list->RowCount() - 1) + 1000);
        return std::make_unique<BorrowedSysex>(*store);
    });
    const struct {
        const char* what;
        std::function<void(QProgressDialog*)> stop;
        QStringList told;
    } cases[] = {
        {"Cancel", [](QProgressDialog* progress) { progress->findChild<QPushButton*>()->click(); }, {}},
        {"cleared", [&](QProgressDialog*) { store->clear(); },
         {"Cannot save \"" + folder.filePath("dump.mid") + "\": the sysex store was cleared while it was being saved"}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        QList<int> shown;
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress || !progress->isVisible() || !store || store->readUpTo() == 0)
                return;
            // Notes a value only when it differs from the last one, so two entries mean that the
            // bar really moved.
            if (shown.isEmpty() || shown.last() != progress->value())
                shown.append(progress->value());
            // Past the rows and at least two steps into the sysex.
            if (shown.size() < 2)
                return;
            poll->stop();
            poll->deleteLater();
            c.stop(progress);
        });
        poll->start(0);

        EXPECT_FALSE(SaveMidiFile(*list, folder.filePath("dump.mid"), &window, nullptr, 0)) << c.what;

        ASSERT_EQ(shown.size(), 2) << c.what;
        EXPECT_GT(shown.first(), 0) << c.what;
        EXPECT_LT(shown.last(), 1000) << c.what;
        // The mark stays short of the end, so the save gave up part of the way and did not read
        // everything before looking at the answer.
        EXPECT_LT(store->readUpTo(), store->length()) << c.what << ": stopped in the sysex";
        // No earlier file exists here, so a stopped save must leave the folder empty.
        EXPECT_EQ(entriesOf(folder.path()), QStringList{}) << c.what;
        EXPECT_EQ(boxes.texts(), c.told) << c.what;
    }
}

} // namespace
