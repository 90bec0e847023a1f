// SPDX-License-Identifier: GPL-3.0-or-later
// Ports remembered by name beside their index: the comparison at Run in a table, and the notice
// and its switch through the real window on a private JACK server, where clients that come and go
// in between give a stored index to another client's port.
#include "midi/DI_ZAVI_Vurezed.h"
#include "midi/PortNameCheck.h"
#include "monitor/Main.h"
#include "monitor/PortNameNotice.h"
#include "widgets/BitBtn.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/DeviceLists.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/JackPortBank.h"
#include "tests/support/PrivateJackServerTest.h"
#include "tests/support/TempSettings.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QStatusBar>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// An empty expected means that there is nothing to tell the user about this index and name.
struct NameCase {
    const char* what;
    QStringList listed;
    qint32 storedIndex;
    QString storedName;
    std::optional<PortNameChange> expected;
};

TEST(PortNameCheck, TellsOnlyWhenTheIndexNamesAnotherDevice)
{
    const QStringList listed{"a:out", "b:out", "c:out"};
    // A change is told only when both names are known and differ. Index 3 is one past the three
    // ports listed, and an empty name on either side proves nothing. In "moved", index 0 now names
    // a:out while c:out is found at 2; in "gone", d:out is nowhere in the list, which gives -1.
    const NameCase cases[] = {
        {"names agree", listed, 1, "b:out", std::nullopt},
        {"no name stored", listed, 1, "", std::nullopt},
        {"nothing at the index", listed, 3, "b:out", std::nullopt},
        {"no index", listed, -1, "b:out", std::nullopt},
        {"a name that cannot be read", {"a:out", ""}, 1, "b:out", std::nullopt},
        {"moved", listed, 0, "c:out", PortNameChange{0, "a:out", "c:out", 2}},
        {"gone", listed, 2, "d:out", PortNameChange{2, "c:out", "d:out", -1}},
    };
    for (const NameCase& c : cases) {
        const std::optional<PortNameChange> found = FindPortNameChange(c.listed, c.storedIndex, c.storedName);
        // Past this check both optionals are filled or both are empty, so the comparisons below
        // can dereference them.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.what;
        if (!found)
            continue;
        EXPECT_EQ(found->storedIndex, c.expected->storedIndex) << c.what;
        EXPECT_EQ(found->nowName, c.expected->nowName) << c.what;
        EXPECT_EQ(found->chosenName, c.expected->chosenName) << c.what;
        EXPECT_EQ(found->chosenNowAt, c.expected->chosenNowAt) << c.what;
    }
    // The text counts ports from one, so the stored index 1 reads as "Input 2".
    EXPECT_EQ(PortNameNotice::describe(PortNameChange{1, "X", "Y", -1}, "Input"), "Input 2 is now \"X\", chosen was \"Y\"");
}

// ALSA client names are free text: a port whose name holds a control character is stored with
// its name like any other, so that the next start knows it as the port chosen.
TEST(PortNameStore, APortNamedWithAControlCharacterIsStoredBesideItsIndex)
{
    // Locals are destroyed in reverse order, so the settings and the box recorder outlive the
    // devices, the unit built on them and the form.
    TempSettings settings;
    ErrorBoxRecorder boxes;
    VirtualMidiDevices devices;
    devices.addInputDevice("Keys In");
    devices.addInputDevice(QStringLiteral("Keys\x1b[1m In"));
    // A hex escape takes in each hex digit that follows it; the space ends this one after 01.
    devices.addOutputDevice(QStringLiteral("Synth\x01 Out"));
    MidiUnit unit(devices);
    // With no ports stored, a start asks for them in a modal dialog, and nothing here would answer
    // it.
    ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, 0) && WriteIntegerSetting(MidiOutPortValueName, 0));
    ASSERT_TRUE(WriteTextSetting(MidiInPortNameValueName, "Keys In"));
    auto form = std::make_unique<TForm1>();

    // The click on Setup returns only when its modal dialog closes, so the answer is queued
    // beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog && dialog->objectName() == "PortSetupDialog");
        // Only the input changes. The output keeps index 0, and OK must still store its name,
        // which was not in the settings before.
        dialog->findChild<QComboBox*>("InPortList")->setCurrentIndex(1);
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    form->btnSetup->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
    EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), 1);
    EXPECT_EQ(ReadTextSetting(MidiInPortNameValueName), QStringLiteral("Keys\x1b[1m In"));
    EXPECT_EQ(ReadTextSetting(MidiOutPortNameValueName), QStringLiteral("Synth\x01 Out"));

    // The next start runs on the port chosen, and says nothing about it.
    form.reset();
    // A new form has only the settings to go by, as after a restart.
    form = std::make_unique<TForm1>();
    form->btnRun->click();
    // The form is not shown in this test, so isVisible would be false whatever the notice does;
    // isVisibleTo asks whether it would show along with the form.
    EXPECT_FALSE(form->findChild<QWidget*>("PortNameNotice")->isVisibleTo(form.get()));
    form->btnRun->click();
    form.reset();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
}

// The two orders differ in which is there first, the tip or the notice; control is the object name
// of the widget pointed to.
struct TipCase {
    const char* what;
    bool tipBeforeRun;
    const char* control;
};

// A notice that matters stays readable: a status tip shown with it takes a place of its own.
TEST(PortNameNoticePlace, AStatusTipNeverCoversTheNotice)
{
    const TipCase cases[] = {
        {"the pointer on Run as the notice appears", true, "btnRun"},
        {"the pointer on the list once the notice shows", false, "EventsList"},
    };
    for (const TipCase& c : cases) {
        TempSettings settings;
        ErrorBoxRecorder boxes;
        VirtualMidiDevices devices;
        devices.addInputDevice("a:out");
        devices.addOutputDevice("a:in");
        MidiUnit unit(devices);
        ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, 0) && WriteIntegerSetting(MidiOutPortValueName, 0));
        // Index 0 lists a:out, so this name makes Run show the notice. No output name is stored,
        // which keeps the output out of its text.
        ASSERT_TRUE(WriteTextSetting(MidiInPortNameValueName, "b:out"));
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* control = form.findChild<QWidget*>(c.control);
        // A widget that gets an enter event sends out its status tip, so the tip appears without a
        // real pointer being moved.
        const auto pointTo = [&] {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), control->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(control, &enter);
        };
        if (c.tipBeforeRun)
            pointTo();
        form.btnRun->click();
        if (!c.tipBeforeRun)
            pointTo();
        ASSERT_FALSE(form.StatusBar1->currentMessage().isEmpty()) << c.what << ": the tip shows";

        auto* notice = form.findChild<QWidget*>("PortNameNotice");
        EXPECT_TRUE(notice->isVisibleTo(&form)) << c.what;
        EXPECT_EQ(notice->findChild<QLabel*>("PortNameNoticeText")->text(),
                  "Input 1 is now \"a:out\", chosen was \"b:out\"") << c.what;
        // The status bar is drawn once with the tip and once without. The notice's rectangle must
        // match pixel for pixel, while the whole images must differ; otherwise a tip that was not
        // drawn at all would pass.
        const QImage withTip = form.StatusBar1->grab().toImage();
        form.StatusBar1->clearMessage();
        const QImage withoutTip = form.StatusBar1->grab().toImage();
        const QRect noticePlace = notice->geometry();
        EXPECT_EQ(withTip.copy(noticePlace), withoutTip.copy(noticePlace)) << c.what << ": the tip is drawn over the notice";
        EXPECT_NE(withTip, withoutTip) << c.what << ": the tip is drawn beside it";
        form.btnRun->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << c.what;
    }
}

class PortsByName : public PrivateJackServerTest {
protected:
    // The unit keeps to the devices it is given here, so they are made first and have to outlast
    // it.
    void setUpOnServer() override
    {
        devices = std::make_unique<SystemMidiDevices>(systemMidiBackends());
        unit = std::make_unique<MidiUnit>(*devices);
    }

    // The window and then the unit go before the JACK clients quit, so no monitor is left to
    // notice its ports vanish. The devices follow with the fixture's members, after the unit that
    // uses them.
    void TearDown() override
    {
        form.reset();
        unit.reset();
        chosen.reset();
        between.reset();
    }

    // Opens Setup and confirms the ports of `client` in both lists.
    void chooseClient(const QString& client)
    {
        // Queued before the click below, which does not return while the modal dialog is open.
        QTimer::singleShot(0, [client] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog && dialog->objectName() == "PortSetupDialog");
            for (const char* listName : {"InPortList", "OutPortList"}) {
                auto* list = dialog->findChild<QComboBox*>(listName);
                // The full port name is in the item's tool tip. The colon ends the client's name,
                // so that "chosen" does not also match a client called "chosen2".
                for (int i = 0; i < list->count(); ++i)
                    if (list->itemData(i, Qt::ToolTipRole).toString().startsWith(client + ':'))
                        list->setCurrentIndex(i);
            }
            dialog->findChild<QPushButton*>("OKButton")->click();
        });
        form->btnSetup->click();
    }

    // The chosen client's ports are stored at index 0; then it goes, "between" takes its place in
    // JACK's port table and it comes back, so that Run opens "between" at the stored index.
    void runOnAShiftedIndex()
    {
        // One port each way: the client's out-0 feeds the monitor's input and its in-0 takes the
        // monitor's output, so the two settings below hold crosswise names.
        chosen = std::make_unique<JackPortBank>("chosen", 1);
        ASSERT_TRUE(chosen->ready());
        // The first start asks for the ports.
        QTimer::singleShot(0, [] {
            // Cancel leaves the choice to chooseClient below; without the if, a start that opened
            // no dialog would go through a null pointer.
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->findChild<QPushButton*>("CancelButton")->click();
        });
        form = std::make_unique<TForm1>();
        // noticeText and the check of the switch use isVisible, which needs the window itself to
        // be shown.
        form->show();
        chooseClient("chosen");
        ASSERT_EQ(ReadTextSetting(MidiInPortNameValueName), "chosen:out-0");
        ASSERT_EQ(ReadTextSetting(MidiOutPortNameValueName), "chosen:in-0");
        ASSERT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), 0);

        // Names that agree: nothing is said.
        form->btnRun->click();
        EXPECT_EQ(noticeText(), "");
        form->btnRun->click();

        // The clients trade places while the monitor is stopped, so the next Run meets the new
        // list with the index and names stored earlier.
        chosen.reset();
        between = std::make_unique<JackPortBank>("between", 1);
        ASSERT_TRUE(between->ready());
        chosen = std::make_unique<JackPortBank>("chosen", 1);
        ASSERT_TRUE(chosen->ready());
        ASSERT_EQ(inputFullNames(*devices).value(0), "between:out-0") << "the shift the test relies on";

        form->btnRun->click();
        // Both sides have shifted, so one notice carries both, input first; the stored index 0
        // reads as 1.
        ASSERT_EQ(noticeText(), "Input 1 is now \"between:out-0\", chosen was \"chosen:out-0\"; "
                                "Output 1 is now \"between:in-0\", chosen was \"chosen:in-0\"");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !between->connectionsOf("between:out-0").isEmpty(); }, 5000))
            << "the stored index is opened as before";
        ASSERT_TRUE(switchButton() && switchButton()->isVisible());
    }

    QPushButton* switchButton() const { return form->findChild<QPushButton*>("PortNameNoticeSwitch"); }

    // A hidden or absent notice reads as an empty string, whatever text its label still holds, so
    // comparing with "" asks whether anything is shown.
    QString noticeText() const
    {
        const auto* notice = form->findChild<QWidget*>("PortNameNotice");
        return notice && notice->isVisible() ? notice->findChild<QLabel*>("PortNameNoticeText")->text() : QString();
    }

    TempSettings settings;
    ErrorBoxRecorder boxes;
    std::unique_ptr<SystemMidiDevices> devices;
    std::unique_ptr<MidiUnit> unit;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<JackPortBank> chosen;
    std::unique_ptr<JackPortBank> between;
};

TEST_F(PortsByName, ARunOnAnIndexNowNamingAnotherPortSaysSoAndSwitchesBackInOneClick)
{
    runOnAShiftedIndex();
    // A failed ASSERT in runOnAShiftedIndex returns from that helper alone; without this check the
    // test would go on with a form or a client that may not be there.
    ASSERT_FALSE(HasFatalFailure());
    // Only the port at index 0 is known for certain, so the place where the chosen port came back
    // is looked up by name.
    const int movedTo = indexContaining(inputFullNames(*devices), "chosen:out-0");

    switchButton()->click();
    EXPECT_EQ(noticeText(), "");
    EXPECT_EQ(form->btnRun->text(), "Stop") << "monitoring goes on, on the chosen ports";
    EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), movedTo);
    EXPECT_EQ(ReadIntegerSetting(MidiOutPortValueName, -1), indexContaining(outputFullNames(*devices), "chosen:in-0"));
    // The switch has to make the new connection and also give up the old one. Both are polled,
    // since JACK's connections may change some time after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen->connectionsOf("chosen:out-0").isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return between->connectionsOf("between:out-0").isEmpty(); }, 5000));
    form->btnRun->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
}

// Each row removes one client and says what the click on the switch and the following Run must
// then show; an empty notice means that none is visible.
struct ClickCase {
    const char* what;
    // The client that quits between Run and the click: "chosen" or "between".
    const char* quitting;
    QString noticeAfter;
    // The client whose ports the monitor runs on after the click.
    const char* runningOn;
    QString noticeAtNextRun;
};

// GoogleTest finds this overload through the namespace of ClickCase and prints the description
// instead of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.what;
}

// The lists can change between Run and the click: the switch looks the chosen ports up again.
class PortsByNameAtTheClick : public PortsByName, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PortsByNameAtTheClick, TheSwitchTakesThePortsWhereTheyAreListedAtTheClick)
{
    const ClickCase& c = GetParam();
    runOnAShiftedIndex();
    ASSERT_FALSE(HasFatalFailure());
    (QString(c.quitting) == "chosen" ? chosen : between).reset();
    // Chosen after the reset above, so a row that named the same client as quitting and running
    // would stop at the null check.
    JackPortBank* running = QString(c.runningOn) == "chosen" ? chosen.get() : between.get();
    ASSERT_NE(running, nullptr);

    switchButton()->click();
    EXPECT_EQ(noticeText(), c.noticeAfter);
    // The button goes in both cases: after a switch there is nothing left to change, and without
    // the chosen port there is nowhere to switch to.
    EXPECT_FALSE(switchButton()->isVisible());
    EXPECT_EQ(form->btnRun->text(), "Stop");
    const QString runningPort = QString(c.runningOn) + ":out-0";
    // If "between" quit, the stored index must now be that of the chosen port; if "chosen" quit,
    // it must still point to "between".
    EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), indexContaining(inputFullNames(*devices), runningPort));
    EXPECT_EQ(ReadIntegerSetting(MidiOutPortValueName, -1),
              indexContaining(outputFullNames(*devices), QString(c.runningOn) + ":in-0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !running->connectionsOf(runningPort).isEmpty(); }, 5000));
    // The first click stops and the second runs again, which compares the stored names anew. A
    // switch that found no port must have left the chosen names stored, so the first notice comes
    // back; after a real switch index and name agree and nothing is said.
    form->btnRun->click();
    form->btnRun->click();
    EXPECT_EQ(noticeText(), c.noticeAtNextRun);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
}

// The quitting client gives each case its name, "betweenQuits" and "chosenQuits". GoogleTest wants
// these unique and made of letters, digits and underscores, so a further row with the same client
// would need another scheme.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortsByNameAtTheClick,
    ::testing::Values(
        ClickCase{"the port at the stored index went: the chosen one is listed there now", "between", "", "chosen", ""},
        ClickCase{"the chosen port went: nothing to switch to", "chosen",
                  "The chosen input \"chosen:out-0\" is no longer listed; "
                  "The chosen output \"chosen:in-0\" is no longer listed",
                  "between",
                  "Input 1 is now \"between:out-0\", chosen was \"chosen:out-0\"; "
                  "Output 1 is now \"between:in-0\", chosen was \"chosen:in-0\""}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.quitting) + "Quits"; });

}
