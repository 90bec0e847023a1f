// SPDX-License-Identifier: GPL-3.0-or-later
// The "System Exclusive" window and the status field against the real sysex store, fed through
// the virtual driver and the monitor window's own notification path.
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"
#include "sysex/SysexHexView.h"
#include "sysex/SysexListModel.h"
#include "sysex/SysexStatusField.h"
#include "sysex/SysexWindow.h"
#include "widgets/BitBtn.h"
#include "devices/MidiNotifyEvent.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/SysexMessage.h"
#include "tests/support/RunningMonitor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes Roland = sysexMessage(0x41, 600); // three buffers of the driver: 256, 256 and 88 bytes
const Bytes IdentityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
const Bytes ThreeByteId{0xF0, 0x00, 0x20, 0x33, 0x01, 0x48, 0x65, 0x6C, 0x6C, 0x6F, 0xF7};

QByteArray joined(std::initializer_list<const Bytes*> messages)
{
    QByteArray bytes;
    for (const Bytes* message : messages)
        bytes.append(reinterpret_cast<const char*>(message->data()), qsizetype(message->size()));
    return bytes;
}

QByteArray storedBytes()
{
    QByteArray bytes(qsizetype(MIDI->SysexData.size()), Qt::Uninitialized);
    MIDI->SysexData.read(0, bytes.size(), bytes.data());
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// Answers the save dialog that `context`'s next step opens with `path`.
void answerSaveDialog(QObject* context, const QString& path)
{
    QTimer::singleShot(0, context, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Holds back the driver's handed-back sysex buffers after the first `passed`, to hand them on later:
// a message then stands half-arrived in the store.
class LongDataGate : public QObject {
public:
    explicit LongDataGate(int passed) : m_passed(passed) {}

    void release(QObject* form)
    {
        const std::vector<quintptr> held = std::move(m_held);
        m_passed = -1;
        for (const quintptr header : held) {
            MidiNotifyEvent notification(MM_MIM_LONGDATA, 0, header);
            QCoreApplication::sendEvent(form, &notification);
        }
    }
    size_t heldCount() const { return m_held.size(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != MidiNotifyEvent::eventType() || m_passed < 0)
            return false;
        const auto* notification = static_cast<MidiNotifyEvent*>(event);
        if (notification->message() != MM_MIM_LONGDATA)
            return false;
        if (m_passed > 0) {
            --m_passed;
            return false;
        }
        m_held.push_back(notification->lParam());
        return true;
    }

private:
    int m_passed;
    std::vector<quintptr> m_held;
};

class SysexWindowTest : public ::testing::Test, protected RunningMonitor {
protected:
    explicit SysexWindowTest(size_t ringCapacity = InputRings::RecordCapacity)
        : RunningMonitor({.ringCapacity = ringCapacity, .input = QStringLiteral("Synth In")})
    {
        EXPECT_TRUE(portsStored());
        EXPECT_TRUE(MIDI->InOpen);
        field = form->findChild<SysexStatusField*>();
    }

    ~SysexWindowTest() override { form.reset(); }

    // Sends the messages and waits until the field shows what the store then holds.
    void receive(std::initializer_list<const Bytes*> messages, const QString& fieldText)
    {
        for (const Bytes* message : messages)
            devices.sendInput(0, *message);
        waitForField(fieldText);
    }

    void waitForField(const QString& text)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->text() == text; }, 5000))
            << "the field shows " << field->text().toStdString() << ", not " << text.toStdString();
    }

    SysexWindow* openWindow()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        auto* window = form->findChild<SysexWindow*>();
        EXPECT_TRUE(window && window->isVisible());
        // Laid out before a test reads how many dump lines are in view.
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    static QStringList rowTexts(SysexWindow* window, int row)
    {
        QStringList texts;
        const QAbstractItemModel* model = window->messageList()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }

    static void select(SysexWindow* window, std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = window->messageList()->selectionModel();
        selection->clear();
        for (const int row : rows)
            selection->select(window->messageList()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ErrorBoxRecorder boxes;
    SysexStatusField* field = nullptr;
};

TEST_F(SysexWindowTest, TheFieldSaysNothingUntilBytesArriveAndThenCountsThem)
{
    EXPECT_FALSE(field->isVisibleTo(form->StatusBar1));
    EXPECT_TRUE(field->text().isEmpty());

    receive({&Roland, &IdentityRequest, &ThreeByteId}, "SysEx: 3 messages, 617 bytes");
    EXPECT_TRUE(field->isVisibleTo(form->StatusBar1));

    // A hint shown in the bar leaves the field in place beside it.
    form->StatusBar1->showMessage("Run or stop monitor");
    EXPECT_TRUE(field->isVisibleTo(form->StatusBar1));
}

TEST_F(SysexWindowTest, ListsSplitMessagesWholeWithTheirManufacturerAndDumpsTheSelectedOne)
{
    receive({&Roland, &IdentityRequest, &ThreeByteId}, "SysEx: 3 messages, 617 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System Exclusive");
    EXPECT_FALSE(window->isModal());

    ASSERT_EQ(window->messageList()->model()->rowCount(), 3);
    EXPECT_EQ(rowTexts(window, 0),
              QStringList({"1", "0.000000", "600", "41", "F0 41 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ..."}));
    EXPECT_EQ(rowTexts(window, 1), QStringList({"2", "0.000000", "6", "7E Universal Non-Real Time", "F0 7E 7F 06 01 F7"}));
    EXPECT_EQ(rowTexts(window, 2),
              QStringList({"3", "0.000000", "11", "00 20 33", "F0 00 20 33 01 48 65 6C 6C 6F F7"}));

    // Chosen as a click chooses: the row becomes current and the only one selected.
    const auto choose = [window](int row) {
        window->messageList()->selectionModel()->setCurrentIndex(
            window->messageList()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    choose(2);
    EXPECT_EQ(window->hexView()->visibleLines(),
              QStringList({"00000000  F0 00 20 33 01 48 65 6C  6C 6F F7                 .. 3.Hello."}));

    choose(0);
    const QStringList lines = window->hexView()->visibleLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], "00000010  10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  ................");
    EXPECT_LT(lines.size(), 600 / 16) << "only the lines in view are read";
}

// What the dump shows is what Save As and Copy take: the window opens with the first message
// selected, and with none selected the dump is empty while they take every message.
TEST_F(SysexWindowTest, TheDumpShowsWhatSaveAndCopyTake)
{
    receive({&IdentityRequest, &ThreeByteId}, "SysEx: 2 messages, 17 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    const QModelIndexList selected = window->messageList()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 0);
    EXPECT_EQ(window->hexView()->visibleLines(),
              QStringList({"00000000  F0 7E 7F 06 01 F7                                 .~...."}));
    window->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "F0 7E 7F 06 01 F7");

    window->messageList()->selectionModel()->clearSelection();
    EXPECT_TRUE(window->hexView()->visibleLines().isEmpty());
    window->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "F0 7E 7F 06 01 F7\nF0 00 20 33 01 48 65 6C 6C 6F F7");
}

// Columns line up whatever fixed-pitch face the desktop theme names, or none: the dump asks for
// the package's own.
TEST_F(SysexWindowTest, TheDumpIsSetInTheFixedPitchFaceThePackageBrings)
{
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    const QFontInfo face(window->hexView()->font());
    EXPECT_EQ(face.family(), "Liberation Mono");
    EXPECT_TRUE(face.fixedPitch());
}

TEST_F(SysexWindowTest, AMessageStillArrivingIsIncompleteAndCompletesInPlace)
{
    receive({&IdentityRequest}, "SysEx: 1 message, 6 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);

    LongDataGate gate(1);
    form->installEventFilter(&gate);
    devices.sendInput(0, Roland);
    waitForField("SysEx: 2 messages, 262 bytes");
    EXPECT_EQ(gate.heldCount(), 2u);
    EXPECT_EQ(rowTexts(window, 1)[2], "256 (incomplete)");
    window->messageList()->setCurrentIndex(window->messageList()->model()->index(1, 0));
    EXPECT_EQ(window->hexView()->verticalScrollBar()->maximum() + window->hexView()->verticalScrollBar()->pageStep(),
              256 / 16);

    gate.release(form.get());
    form->removeEventFilter(&gate);
    waitForField("SysEx: 2 messages, 606 bytes");
    ASSERT_EQ(window->messageList()->model()->rowCount(), 2);
    EXPECT_EQ(rowTexts(window, 1)[2], "600");
    EXPECT_EQ(window->messageList()->currentIndex().row(), 1) << "the row completed in place";
    EXPECT_EQ(window->hexView()->verticalScrollBar()->maximum() + window->hexView()->verticalScrollBar()->pageStep(),
              (600 + 15) / 16);
}

TEST_F(SysexWindowTest, ClearEmptiesTheStoreTheListAndTheField)
{
    receive({&Roland, &IdentityRequest}, "SysEx: 2 messages, 606 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    window->messageList()->setCurrentIndex(window->messageList()->model()->index(0, 0));

    window->findChild<QPushButton*>("SysexClear")->click();

    EXPECT_EQ(MIDI->SysexLength, 0);
    EXPECT_TRUE(MIDI->SysexData.empty());
    EXPECT_EQ(window->messageList()->model()->rowCount(), 0);
    EXPECT_TRUE(window->hexView()->visibleLines().isEmpty());
    EXPECT_FALSE(field->isVisibleTo(form->StatusBar1));

    receive({&ThreeByteId}, "SysEx: 1 message, 11 bytes");
    EXPECT_EQ(rowTexts(window, 0)[0], "1");
}

TEST_F(SysexWindowTest, ANewRunStartsTheListAfreshEvenWhenTheStoreRefillsPastWhatWasKnown)
{
    receive({&IdentityRequest}, "SysEx: 1 message, 6 bytes");
    form->btnRun->click();
    // The buffers handed back by the closing input come in before the next Run, as between clicks.
    QCoreApplication::processEvents();
    form->btnRun->click();
    // Refilled before the field looks again: only the store's own clear count tells.
    devices.sendInput(0, Roland);
    devices.sendInput(0, ThreeByteId);
    waitForField("SysEx: 2 messages, 611 bytes");
}

// Run empties the store at once, while the window learns of it only at its next look: until then it
// must read nothing through the offsets it knew, neither in a cell nor in the dump nor in a repaint.
TEST_F(SysexWindowTest, RowsOfAStoreThatRunEmptiedReadNothingUntilTheWindowLooksAgain)
{
    const Bytes message = sysexMessage(0x43, 603);
    receive({&message, &message, &message, &message, &message, &message}, "SysEx: 6 messages, 3,618 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    const QAbstractItemModel* model = window->messageList()->model();
    ASSERT_EQ(model->rowCount(), 6);
    window->messageList()->setCurrentIndex(model->index(5, 0));
    ASSERT_FALSE(window->hexView()->visibleLines().isEmpty());

    // Stop and Run with no event handled in between: the store is emptied under the window.
    form->btnRun->click();
    form->btnRun->click();
    ASSERT_EQ(MIDI->SysexLength, 0);
    ASSERT_EQ(model->rowCount(), 6) << "the window has not looked yet";
    for (int row = 0; row < model->rowCount(); ++row)
        EXPECT_EQ(rowTexts(window, row), QStringList({"", "", "", "", ""})) << "row " << row;
    EXPECT_TRUE(window->hexView()->visibleLines().isEmpty());
    // A repaint in between reads the cells and the dump too.
    EXPECT_FALSE(window->grab().isNull());

    devices.sendInput(0, IdentityRequest);
    waitForField("SysEx: 1 message, 6 bytes");
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(rowTexts(window, 0), QStringList({"1", "0.000000", "6", "7E Universal Non-Real Time", "F0 7E 7F 06 01 F7"}));
}

TEST_F(SysexWindowTest, SaveAsWritesTheRawBytesOfTheSelectedMessagesOrAll)
{
    receive({&Roland, &IdentityRequest, &ThreeByteId}, "SysEx: 3 messages, 617 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    QTemporaryDir folder;

    select(window, {2, 0});
    ASSERT_TRUE(window->saveTo(folder.filePath("two.syx")));
    EXPECT_EQ(fileBytes(folder.filePath("two.syx")), joined({&Roland, &ThreeByteId}));

    // Asked through the dialog, with nothing selected: every message, and the suffix added.
    select(window, {});
    answerSaveDialog(window, folder.filePath("all"));
    window->findChild<QPushButton*>("SysexSaveAs")->click();
    EXPECT_EQ(fileBytes(folder.filePath("all.syx")), joined({&Roland, &IdentityRequest, &ThreeByteId}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(SysexWindowTest, ASaveThatCannotBeWrittenSaysWhyAndLeavesNothingBehind)
{
    receive({&IdentityRequest}, "SysEx: 1 message, 6 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    QTemporaryDir folder;
    // A folder where the file should go refuses the file for any user, root included.
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken.syx"));

    EXPECT_FALSE(window->saveTo(folder.filePath("taken.syx")));

    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Cannot save \"" + folder.filePath("taken.syx") + "\": "));
    EXPECT_GT(boxes.texts()[0].size(), ("Cannot save \"" + folder.filePath("taken.syx") + "\": ").size());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"taken.syx"});
}

TEST_F(SysexWindowTest, CopyGivesHexLinesAndOffersSaveForTooManyBytes)
{
    receive({&IdentityRequest, &ThreeByteId}, "SysEx: 2 messages, 17 bytes");
    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    // With no message selected, Copy takes them all.
    window->messageList()->selectionModel()->clearSelection();

    window->findChild<QPushButton*>("SysexCopy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "F0 7E 7F 06 01 F7\nF0 00 20 33 01 48 65 6C 6C 6F F7");

    const Bytes large = sysexMessage(0x43, size_t(SysexWindow::CopyBound) + 1);
    receive({&large}, "SysEx: 3 messages, 1,000,018 bytes");
    QGuiApplication::clipboard()->setText("untouched");
    QString question;
    QTimer::singleShot(0, window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    window->findChild<QPushButton*>("SysexCopy")->click();
    EXPECT_EQ(question, "The messages hold 1,000,018 bytes, too many to copy as text. Save them to a file instead?");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
}

// Rings with room for 1,024 sysex bytes, and a test that sends without letting the window drain
// them: the overflow a stalled window meets.
class SysexOverflowTest : public SysexWindowTest {
protected:
    SysexOverflowTest() : SysexWindowTest(256) {}

    void waitForLost(const QString& text)
    {
        auto* lost = form->findChild<QLabel*>("LostCount");
        ASSERT_TRUE(lost);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lost->text() == text; }, 5000))
            << "the lost field shows " << lost->text().toStdString() << ", not " << text.toStdString();
    }

    static QString lengthText(SysexWindow* window, int row)
    {
        return window->messageList()->model()->index(row, SysexListModel::Length).data().toString();
    }
};

TEST_F(SysexOverflowTest, AMessageThatLostAPieceEndsThereAsDamagedAndIsLeftOutOfSyxFiles)
{
    Bytes firstPiece = sysexMessage(0x41, 600);
    firstPiece.pop_back(); // the message goes on in the next events
    const Bytes middle(600, 0x11);
    Bytes last(100, 0x22);
    last.push_back(0xF7);
    devices.sendInput(0, firstPiece);
    devices.sendInput(0, middle); // finds the ring full
    devices.sendInput(0, last);   // fits, but belongs to the damaged message
    devices.sendInput(0, IdentityRequest);
    devices.sendInput(0, sysexMessage(0x43, 1100)); // larger than the ring: lost whole
    devices.sendInput(0, {0x90, 0x3C, 0x40});

    waitForField("SysEx: 2 messages, 605 bytes");
    waitForLost("2 sysex messages damaged");
    EXPECT_EQ(form->EventsList->RowCount(), 1);
    EXPECT_EQ(storedBytes(),
              joined({&firstPiece, &IdentityRequest}));

    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(lengthText(window, 0), "599 (damaged)");
    EXPECT_EQ(lengthText(window, 1), "6");

    QTemporaryDir folder;
    select(window, {});
    QString question;
    QTimer::singleShot(0, window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        question = box->text();
        answerSaveDialog(window, folder.filePath("whole.syx"));
        box->findChild<QPushButton*>("LeaveOut")->click();
    });
    window->findChild<QPushButton*>("SysexSaveAs")->click();
    EXPECT_EQ(question, "1 of the 2 messages are incomplete or damaged, and a .syx file is meant to hold whole messages.");
    EXPECT_EQ(fileBytes(folder.filePath("whole.syx")), joined({&IdentityRequest}));

    ASSERT_TRUE(window->saveTo(folder.filePath("asked.syx"), SysexWindow::BrokenMessages::Kept));
    EXPECT_EQ(fileBytes(folder.filePath("asked.syx")), joined({&firstPiece, &IdentityRequest}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(SysexOverflowTest, AFullStoreRefusesWhatWouldPassItsBoundAndCountsTheMessages)
{
    MIDI->SysexBound = 700;
    Bytes open = sysexMessage(0x41, 600);
    open.pop_back();
    receive({&open}, "SysEx: 1 message, 599 bytes");
    // The rest of the open message and a whole one after it pass the bound.
    Bytes rest(199, 0x01);
    rest.push_back(0xF7);
    const Bytes tooLong = sysexMessage(0x43, 200);
    devices.sendInput(0, rest);
    devices.sendInput(0, tooLong);
    waitForLost("2 sysex messages damaged");
    // Refused until the store is cleared, even what would fit.
    devices.sendInput(0, IdentityRequest);
    waitForLost("3 sysex messages damaged");
    EXPECT_EQ(MIDI->SysexLength, 599);

    SysexWindow* window = openWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(lengthText(window, 0), "599 (damaged)");
    window->findChild<QPushButton*>("SysexClear")->click();
    receive({&IdentityRequest}, "SysEx: 1 message, 6 bytes");
}

} // namespace
