// SPDX-License-Identifier: GPL-3.0-or-later
// The port setup dialog TMIDI::SetupPorts over the virtual driver, answered by the test: lists,
// preselection, what OK, Cancel and the close box write, layout and keyboard.
#include "midi/DI_ZAVI_Vurezed.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens the modal port dialog of TMIDI over a virtual device list and checks what the dialog shows
// and what it leaves in the four port fields. SetupPorts blocks until the dialog ends, so a test
// hands over a callback that a zero timer runs inside the modal loop; the callback finds the
// widgets by object name, acts on them and has to end the dialog itself. Devices are added and
// fields set before the dialog opens, and results are compared after it has closed. The fields
// travel as one Ports value, so that a mismatch shows all four at once.
struct Ports {
    qint32 inIndex;
    QString inName;
    qint32 outIndex;
    QString outName;
    bool operator==(const Ports&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Ports.
// A failed comparison then prints, for example, 1 "Pads" 2 "Thru" instead of raw bytes.
void PrintTo(const Ports& p, std::ostream* os)
{
    *os << p.inIndex << " \"" << p.inName.toStdString() << "\" " << p.outIndex << " \""
        << p.outName.toStdString() << "\"";
}

// findChild matches both type and object name and gives null when either differs, so renaming a
// widget in the dialog shows up here only at run time.
QComboBox* inList(QDialog& dialog) { return dialog.findChild<QComboBox*>("InPortList"); }
QComboBox* outList(QDialog& dialog) { return dialog.findChild<QComboBox*>("OutPortList"); }
QPushButton* okButton(QDialog& dialog) { return dialog.findChild<QPushButton*>("OKButton"); }
QPushButton* cancelButton(QDialog& dialog) { return dialog.findChild<QPushButton*>("CancelButton"); }

// Keys go where the user's keys go: to the focused control of the dialog.
QWidget* keyTarget(QDialog& dialog) { return dialog.focusWidget() ? dialog.focusWidget() : &dialog; }

// The click is handled before mouseClick returns, so the button's handler has already run when the
// callback goes on.
void clickOk(QDialog& dialog) { QTest::mouseClick(okButton(dialog), Qt::LeftButton); }
void clickCancel(QDialog& dialog) { QTest::mouseClick(cancelButton(dialog), Qt::LeftButton); }

// Calls SetupPorts and runs `answer` on the open dialog inside its modal loop. A dialog that
// `answer` leaves open is rejected after a while, which fails the test instead of hanging it.
bool RunSetupPorts(TMIDI& midi, const std::function<void(QDialog&)>& answer)
{
    // A QPointer turns null when its dialog is destroyed, which is what the last check below
    // relies on; a plain pointer could not tell.
    QPointer<QDialog> shown;
    bool answered = false;
    bool leftOpen = false;
    QTimer guard;
    // The timer repeats, so a further dialog opened after a rejected one is rejected as well. It
    // stops with this function, because guard is a local object.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            leftOpen = true;
            dialog->reject();
        }
    });
    guard.start(5000);
    // SetupPorts does not return while the dialog is open, so the answer has to be queued before
    // the call. A zero timer fires only once an event loop runs, and the first one to run is
    // expected to be the dialog's own.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (shown) {
            answered = true;
            answer(*shown);
        }
    });
    const bool result = midi.SetupPorts();
    EXPECT_TRUE(answered) << "no modal dialog was open";
    EXPECT_FALSE(leftOpen) << "the dialog was still open";
    // No event loop runs between the return and this check, so a dialog merely handed to
    // deleteLater would still count as alive.
    EXPECT_TRUE(shown.isNull()) << "the dialog outlived the call";
    return result;
}

// GoogleTest builds a new fixture object for each test, so devices, fields and the call log do not
// carry over between tests. Within one test they are shared by all cases of a table.
class SetupPortsTest : public ::testing::Test {
protected:
    // Devices get their indices in the order of the list: with {"Keys", "Pads"}, Pads is device 1.
    void addInputs(const QStringList& names)
    {
        for (const QString& name : names)
            devices.addInputDevice(name);
    }
    void addOutputs(const QStringList& names)
    {
        for (const QString& name : names)
            devices.addOutputDevice(name);
    }

    Ports fields() const { return {midi.InPortIndex, midi.InPortName, midi.OutPortIndex, midi.OutPortName}; }
    // Tests put in names that match no device, such as "Old In", so that a later comparison tells
    // whether the dialog wrote the name or left it alone.
    void setFields(const Ports& p)
    {
        midi.InPortIndex = p.inIndex;
        midi.InPortName = p.inName;
        midi.OutPortIndex = p.outIndex;
        midi.OutPortName = p.outName;
    }

    bool setupPorts(const std::function<void(QDialog&)>& answer) { return RunSetupPorts(midi, answer); }

    // Must be declared before midi, which is built on it: members are initialised in this order
    // and destroyed in reverse.
    VirtualMidiDevices devices;
    TMIDI midi{devices};
};

}

TEST_F(SetupPortsTest, PreselectsTheStoredIndexOrElseTheFirstEntry)
{
    addInputs({"Keys", "Pads"});
    addOutputs({"Synth", "Drums"});
    // With two devices on each side only 0 and 1 are valid. Index 2 is the first one past the end;
    // it falls back to entry 0, as -1 and 5 do.
    const struct {
        qint32 stored;
        int preselected;
    } cases[] = {{0, 0}, {1, 1}, {-1, 0}, {2, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setFields({c.stored, "In", c.stored, "Out"});
        // An empty combo box reports -1, so -2 can only mean that the callback did not run.
        int inSelected = -2;
        int outSelected = -2;
        setupPorts([&](QDialog& dialog) {
            inSelected = inList(dialog)->currentIndex();
            outSelected = outList(dialog)->currentIndex();
            clickCancel(dialog);
        });
        EXPECT_EQ(inSelected, c.preselected);
        EXPECT_EQ(outSelected, c.preselected);
    }
}

TEST_F(SetupPortsTest, ListsEveryDeviceAtItsIndexAskingEachQuestionOnce)
{
    addInputs({"Keys", "", "Pads"});
    addOutputs({"Synth"});
    QStringList inEntries;
    QStringList outEntries;
    setupPorts([&](QDialog& dialog) {
        for (int i = 0; i < inList(dialog)->count(); ++i)
            inEntries << inList(dialog)->itemText(i);
        for (int i = 0; i < outList(dialog)->count(); ++i)
            outEntries << outList(dialog)->itemText(i);
        clickCancel(dialog);
    });
    // The device whose name cannot be read keeps its place, so later positions stay device indices.
    EXPECT_EQ(inEntries, (QStringList{"Keys", "MIDI In device 1", "Pads"}));
    EXPECT_EQ(outEntries, QStringList{"Synth"});
    // The exact log is compared: one count and two name questions per device, so 1 + 3 * 2 = 7
    // input calls and 1 + 1 * 2 = 3 output calls. A repeated question or another order fails.
    EXPECT_EQ(devices.calls(),
              (QStringList{"inGetNumDevs", "inGetDevName", "inGetDevFullName", "inGetDevName", "inGetDevFullName",
                           "inGetDevName", "inGetDevFullName", "outGetNumDevs", "outGetDevName", "outGetDevFullName"}));
}

TEST_F(SetupPortsTest, CancelTheCloseBoxAndEscapeWriteNothing)
{
    addInputs({"Keys", "Pads"});
    addOutputs({"Synth", "Drums"});
    const Ports before{0, "Old In", 0, "Old Out"};
    const struct {
        const char* how;
        std::function<void(QDialog&)> end;
    } cases[] = {
        {"Cancel button", clickCancel},
        {"close box", [](QDialog& dialog) { dialog.close(); }},
        {"Escape, then Cancel",
         [](QDialog& dialog) {
             // A plain QDialog rejects itself on Escape. This one has to stay open, so the case
             // still needs Cancel to end the call.
             QTest::keyClick(keyTarget(dialog), Qt::Key_Escape);
             EXPECT_TRUE(dialog.isVisible()) << "Escape closed the dialog";
             clickCancel(dialog);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The cases share one TMIDI, so the fields are set again each time; otherwise a write in
        // one case would spoil the next.
        setFields(before);
        const bool result = setupPorts([&](QDialog& dialog) {
            // Both selections move away from the stored index 0, so a wrongly stored choice would
            // change index and name alike.
            inList(dialog)->setCurrentIndex(1);
            outList(dialog)->setCurrentIndex(1);
            c.end(dialog);
        });
        EXPECT_FALSE(result);
        EXPECT_EQ(fields(), before);
    }
}

TEST_F(SetupPortsTest, OkWithAnEmptyListClearsBothChoices)
{
    // One empty side is enough: with input "Keys" present and no output, the input choice is
    // cleared too.
    const struct {
        QStringList inputs;
        QStringList outputs;
    } cases[] = {{{"Keys"}, {}}, {{}, {"Synth"}}, {{}, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs.join(",").toStdString() + " / " + c.outputs.join(",").toStdString());
        // Each case needs its own device set, because devices added to the fixture would pile up
        // from case to case.
        VirtualMidiDevices own;
        for (const QString& name : c.inputs)
            own.addInputDevice(name);
        for (const QString& name : c.outputs)
            own.addOutputDevice(name);
        TMIDI ports(own);
        ports.InPortIndex = 0;
        ports.InPortName = "Keys";
        ports.OutPortIndex = 0;
        ports.OutPortName = "Synth";
        // OK answers false here as Cancel does, but unlike Cancel it rewrites the fields, from
        // index 0 to -1 with a fixed text as the name.
        EXPECT_FALSE(RunSetupPorts(ports, clickOk));
        EXPECT_EQ((Ports{ports.InPortIndex, ports.InPortName, ports.OutPortIndex, ports.OutPortName}),
                  (Ports{-1, "No MIDI In port", -1, "No MIDI Out port"}));
    }
}

TEST_F(SetupPortsTest, ConfirmingStoresTheSelectedEntries)
{
    // The two lists differ in length and names, so a mix-up of the input and output side cannot
    // pass unnoticed.
    addInputs({"Keys", "Pads"});
    addOutputs({"Synth", "Drums", "Thru"});
    const struct {
        const char* how;
        std::function<void(QDialog&)> answer;
        Ports stored;
    } cases[] = {
        {"OK, preselection unchanged", clickOk, {1, "Pads", 2, "Thru"}},
        {"OK after choosing",
         [](QDialog& dialog) {
             inList(dialog)->setCurrentIndex(0);
             outList(dialog)->setCurrentIndex(1);
             clickOk(dialog);
         },
         {0, "Keys", 1, "Drums"}},
        {"Enter in the input list",
         [](QDialog& dialog) {
             inList(dialog)->setFocus();
             // The combo box does not use up Return, so the key reaches the dialog, which presses
             // its default button, OK.
             QTest::keyClick(inList(dialog), Qt::Key_Return);
         },
         {1, "Pads", 2, "Thru"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Indices 1 and 2 are valid and become the preselection. The old names have to be replaced
        // by the device names even when the index stays the same.
        setFields({1, "Old In", 2, "Old Out"});
        EXPECT_TRUE(setupPorts(c.answer));
        EXPECT_EQ(fields(), c.stored);
    }
}

TEST_F(SetupPortsTest, NamesAreKeptWholeAndShownLiterally)
{
    const QString longest = "Thirty-two characters of a port!";
    // Guards the literal: an edit that changes its length would otherwise quietly test another
    // case.
    ASSERT_EQ(longest.size(), 32);
    // Tags, an entity and an ampersand, which elsewhere in Qt can mean rich text or a shortcut
    // key, have to come back unchanged.
    const QString markup = "<b>Keys</b> &amp; &Pads <br>";
    addInputs({longest});
    addOutputs({markup});
    QString shownIn;
    QString shownOut;
    const bool result = setupPorts([&](QDialog& dialog) {
        shownIn = inList(dialog)->currentText();
        shownOut = outList(dialog)->currentText();
        clickOk(dialog);
    });
    EXPECT_EQ(shownIn, longest);
    EXPECT_EQ(shownOut, markup);
    EXPECT_TRUE(result);
    EXPECT_EQ(fields(), (Ports{0, longest, 0, markup}));
}

// Ports of one interface differ at the end of their names: the cut keeps it, and the tool tip holds
// the whole name.
TEST_F(SetupPortsTest, EachEntryShowsTheFullNameAsItsToolTip)
{
    const QStringList inputs{"Midi-Bridge:USB MIDI Interface 1 20:0", "Midi-Bridge:USB MIDI Interface 1 20:1", ""};
    addInputs(inputs);
    addOutputs({"Synth"});
    QStringList texts;
    QStringList tips;
    QString outTip;
    setupPorts([&](QDialog& dialog) {
        for (int i = 0; i < inList(dialog)->count(); ++i) {
            texts << inList(dialog)->itemText(i);
            // toString gives an empty text both for an empty tool tip and for none, so the unnamed
            // device passes either way.
            tips << inList(dialog)->itemData(i, Qt::ToolTipRole).toString();
        }
        outTip = outList(dialog)->itemData(0, Qt::ToolTipRole).toString();
        clickCancel(dialog);
    });
    // The bridge names have 37 characters and are cut to 32: the first 10, one ellipsis and the
    // last 21. The six characters "e:USB " drop out, while the differing ends 20:0 and 20:1
    // remain.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Midi-Bridg\u2026MIDI Interface 1 20:0"),
                                  QString::fromUtf8("Midi-Bridg\u2026MIDI Interface 1 20:1"),
                                  "MIDI In device 2"}));
    // The unnamed device shows a generated text in the list, but its tool tip stays as empty as
    // its name.
    EXPECT_EQ(tips, inputs);
    EXPECT_EQ(outTip, "Synth");
}

// An empty list says why in its own box, in words that fit it whole, and in full in its tool tip;
// the dialog keeps its layout.
TEST_F(SetupPortsTest, AnEmptyListShowsAPlaceholderInItsOwnPlace)
{
    addOutputs({"Synth"});
    setupPorts([&](QDialog& dialog) {
        QComboBox* list = inList(dialog);
        EXPECT_EQ(list->count(), 0);
        const QString hint = list->placeholderText();
        // The hint may be a shorter wording than the tool tip, so only its ending or the shortest
        // form is checked.
        EXPECT_TRUE(hint.endsWith("start JACK") || hint == "No MIDI ports") << hint.toStdString();
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The edit field is the box without frame and arrow, so this is the width that the hint
        // really has.
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        EXPECT_LE(list->fontMetrics().horizontalAdvance(hint), field.width()) << hint.toStdString();
        EXPECT_EQ(list->toolTip(), "No MIDI ports: connect a device or start JACK");
        EXPECT_EQ(outList(dialog)->placeholderText(), "");
        // The input list sits at top 30 and the output list at 80, hence the shift of 50; having
        // no entries must not alter place or size.
        EXPECT_EQ(inList(dialog)->geometry(), outList(dialog)->geometry().translated(0, -50));
        EXPECT_EQ(inList(dialog)->geometry(), QRect(10, 30, 280, outList(dialog)->geometry().height()));
        EXPECT_EQ(dialog.frameGeometry().size(), QSize(300, 180));
        clickCancel(dialog);
    });
}

TEST_F(SetupPortsTest, Layout)
{
    addInputs({"Keys"});
    addOutputs({"Synth"});
    setupPorts([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "MIDI Setup");
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The dialog is centred on the primary screen: on one of 1920 x 1080 at the origin, its
        // corner is at (810, 450).
        EXPECT_EQ(dialog.frameGeometry(),
                  QRect(screen.left() + (screen.width() - 300) / 2, screen.top() + (screen.height() - 180) / 2, 300, 180));

        EXPECT_EQ(okButton(dialog)->geometry(), QRect(163, 115, 75, 25));
        EXPECT_EQ(okButton(dialog)->text(), "OK");
        EXPECT_TRUE(okButton(dialog)->isDefault());
        EXPECT_EQ(cancelButton(dialog)->geometry(), QRect(63, 115, 75, 25));
        EXPECT_EQ(cancelButton(dialog)->text(), "Cancel");
        EXPECT_FALSE(cancelButton(dialog)->isDefault());

        const struct {
            const char* name;
            const char* text;
            QPoint at;
        } labels[] = {{"InPortLabel", "Select MIDI In Port", {10, 10}}, {"OutPortLabel", "Select MIDI Out Port", {10, 60}}};
        for (const auto& l : labels) {
            const auto* label = dialog.findChild<QLabel*>(l.name);
            // ASSERT leaves only the callback, not the test. The dialog then stays open until the
            // guard timer in RunSetupPorts rejects it.
            ASSERT_NE(label, nullptr) << l.name;
            EXPECT_EQ(label->text(), l.text);
            EXPECT_EQ(label->geometry(), QRect(l.at, label->sizeHint()));
        }
        for (const auto& [list, top] : {std::pair{inList(dialog), 30}, std::pair{outList(dialog), 80}}) {
            EXPECT_EQ(list->geometry(), QRect(10, top, 280, list->sizeHint().height()));
            EXPECT_FALSE(list->isEditable());
        }

        // Four controls but five entries: OK is repeated at the end to show that the Tab order
        // closes into a ring.
        QWidget* expectedOrder[] = {okButton(dialog), cancelButton(dialog), inList(dialog), outList(dialog), okButton(dialog)};
        dialog.activateWindow();
        // Keyboard focus takes effect only in an active window, so the Tab steps wait for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        okButton(dialog)->setFocus();
        for (int i = 1; i < 5; ++i) {
            QTest::keyClick(keyTarget(dialog), Qt::Key_Tab);
            EXPECT_EQ(dialog.focusWidget(), expectedOrder[i]) << "after Tab " << i;
        }
        clickCancel(dialog);
    });
}

TEST_F(SetupPortsTest, OtherWindowsAreBlockedWhileItIsOpen)
{
    addInputs({"Keys"});
    addOutputs({"Synth"});
    QWidget mainWindow;
    auto* button = new QPushButton("Run", &mainWindow);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Through the window system, as the user's click comes, so that a modal window can stop it.
    const auto clickRun = [&] { QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, button->geometry().center()); };
    // A first click without the dialog proves that the route works; otherwise a count that stays
    // the same would prove nothing.
    clickRun();
    ASSERT_EQ(clicks, 1) << "the click does not reach the window even without the dialog";

    setupPorts([&](QDialog& dialog) {
        clickRun();
        clickCancel(dialog);
    });
    // Still the one click from before: the click made during the dialog was dropped, not held back
    // until the dialog closed.
    EXPECT_EQ(clicks, 1);
}
