// SPDX-License-Identifier: GPL-3.0-or-later
// The filter window: masks, box and preset handlers, stores in order, failures, closing.
#include "filter/MIDIFilter.h"
#include "widgets/MainForm.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Marks a value that is absent from the settings. Neither a mask, at most 24 bits wide, nor a
// preset index can be negative, so it cannot be confused with a stored one.
constexpr int NotStored = -1;

// What one box handler left behind: the box, then the two values it stored.
struct Store {
    QString box;
    int preset;
    int current;
    // Needed by the comparisons of whole QList<Store> logs, which compare element by element.
    bool operator==(const Store&) const = default;
};

// Stands in the same namespace as Store so that GoogleTest finds it and prints a failed log entry
// in readable form.
std::ostream& operator<<(std::ostream& out, const Store& s)
{
    return out << s.box.toStdString() << ": " << s.preset << ", Current " << s.current;
}

int Stored(const QString& name)
{
    return ReadIntegerSetting(name, NotStored);
}

// Channels come first, so index n - 1 is channel n, and the eight class boxes follow.
// ChannelBoxes() and the tab order test depend on this order. The mask is laid out the other way
// round, with the classes in bits 0 to 7 and the channels in bits 8 to 23.
QList<QCheckBox*> AllBoxes(const TForm2& form)
{
    QList<QCheckBox*> boxes;
    for (int n = 1; n <= 16; ++n)
        boxes.append(form.findChild<QCheckBox*>(QStringLiteral("chn%1").arg(n)));
    for (int n = 1; n <= 8; ++n)
        boxes.append(form.findChild<QCheckBox*>(QStringLiteral("filt%1").arg(n)));
    return boxes;
}

// Watches the settings after every box handler of the form, to see the order of its stores.
class StoreLog {
public:
    // The preset says whose stored mask is read after each box, so it has to be the one the
    // handlers are going to write to.
    StoreLog(const TForm2& form, int preset)
    {
        // Connected after the form's own handlers, so each entry sees what the handler stored.
        for (QCheckBox* box : AllBoxes(form))
            QObject::connect(box, &QCheckBox::toggled, &m_context, [this, box, preset] {
                m_stores.append({box->objectName(), Stored(PresetValueName(preset)), Stored(CurrentPresetValueName)});
            });
    }
    const QList<Store>& stores() const { return m_stores; }

private:
    // Context object of the connections: when the log goes out of scope they are cut, and no later
    // toggle writes into a destroyed list.
    QObject m_context;
    QList<Store> m_stores;
};

class FilterWindow : public ::testing::Test {
protected:
    // ChannelFilter is global and outlives each fixture, so flags left by an earlier test are
    // cleared here.
    FilterWindow() { ChannelFilter.fill(false); }

    // A box that already has the wanted state emits no toggled signal, so in that case no handler
    // runs and nothing is stored.
    void Tick(const char* name, bool ticked = true) { form.findChild<QCheckBox*>(name)->setChecked(ticked); }

    void ClearAllBoxes()
    {
        for (QCheckBox* box : AllBoxes(form))
            box->setChecked(false);
    }

    QList<bool> ChannelBoxes() const
    {
        QList<bool> ticked;
        for (int n = 0; n < 16; ++n)
            ticked.append(AllBoxes(form)[n]->isChecked());
        return ticked;
    }

    static QList<bool> ChannelFlags() { return QList<bool>(ChannelFilter.begin(), ChannelFilter.end()); }

    // Makes every store fail: a plain file stands where the settings folder belongs.
    void BlockStores() const
    {
        const QString folder = QFileInfo(settings.settingsFilePath()).path();
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // Declared before the form, so the temporary settings are in place when the form is built and
    // last until it is gone.
    TempSettings settings;
    ErrorBoxRecorder errorBoxes;
    TForm2 form{nullptr};
};
}

TEST_F(FilterWindow, AsLoaded)
{
    EXPECT_EQ(form.objectName(), "TForm2");
    EXPECT_EQ(form.windowTitle(), "MIDI Filter");
    EXPECT_EQ(form.size(), QSize(498, 360));
    // 64 + 128: the boxes filt7 and filt8 start ticked, the channels do not.
    EXPECT_EQ(form.GetFilterMask(), 192u);
    EXPECT_TRUE(form.filt7->isChecked());
    EXPECT_FALSE(form.filt7->isEnabled());
    EXPECT_TRUE(form.filt8->isChecked());
    EXPECT_EQ(form.Presets->Items(), QStringList({"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
    EXPECT_EQ(form.Presets->Columns(), 5);
    EXPECT_EQ(form.Presets->ItemIndex(), 0);
    EXPECT_EQ(form.Presets->Tag(), 0);
    EXPECT_TRUE(form.BitBtn1->isDefault());
    EXPECT_EQ(form.BitBtn1->text(), "OK");
    EXPECT_EQ(form.findChild<QCheckBox*>("chn10")->text(), "Channel 10");
    EXPECT_EQ(form.filt2->text(), "Poly Pressure");
    EXPECT_EQ(form.GroupBox1->statusTip(), "Select channels you want to filter");
    EXPECT_EQ(form.GroupBox2->statusTip(), "Select messages you want to filter");
    EXPECT_EQ(form.Presets->statusTip(), "Select a preset to edit or run");
    // Loading the form data ran no handler and so stored nothing.
    EXPECT_EQ(Stored(PresetValueName(0)), NotStored);
    EXPECT_EQ(Stored(CurrentPresetValueName), NotStored);
}

// The tool tips say what a ticked box does, since most monitors' boxes mean "show", and why the
// presets are grey while monitoring runs.
TEST_F(FilterWindow, ToolTipsSayATickedBoxHides)
{
    EXPECT_EQ(form.findChild<QCheckBox*>("chn10")->toolTip(),
              "Ticked: messages on channel 10 are hidden and not sent to MIDI Thru");
    EXPECT_EQ(form.filt2->toolTip(), "Ticked: Poly Pressure messages are hidden and not sent to MIDI Thru");
    EXPECT_TRUE(form.filt7->toolTip().contains("System Exclusive window"));
    EXPECT_TRUE(form.GroupBox1->toolTip().contains("hidden"));
    EXPECT_TRUE(form.GroupBox2->toolTip().contains("hidden"));
    EXPECT_TRUE(form.Presets->toolTip().contains("press Stop"));
}

TEST_F(FilterWindow, TabOrderRunsThroughChannelsClassesPresetsOk)
{
    QList<QWidget*> order;
    for (QCheckBox* box : AllBoxes(form))
        order.append(box);
    order << form.Presets << form.BitBtn1;
    // The focus chain also holds widgets that take no focus of their own (group boxes, items).
    QList<QWidget*> chain;
    // The focus chain is a ring, so the walk may start at any member. It picks out the 26 expected
    // widgets in the order met and stops when it has them all.
    for (QWidget* w = order.first(); chain.size() < order.size(); w = w->nextInFocusChain())
        if (order.contains(w))
            chain.append(w);
    EXPECT_EQ(chain, order);
}

// Box filtN is worth bit N - 1 and chnN bit N + 7: chn1 gives 256, chn16 gives 8388608, and all 24
// boxes together give 16777215. Each case clears the boxes first, since the form starts with two
// of them ticked.
TEST_F(FilterWindow, MaskOfTheBoxes)
{
    struct Case { QStringList ticked; quint32 mask; };
    QStringList all;
    for (QCheckBox* box : AllBoxes(form))
        all.append(box->objectName());
    for (const Case& c : {Case{{"chn1"}, 256}, Case{{"chn16"}, 8388608}, Case{{"filt1"}, 1},
                          Case{all, 16777215}, Case{{"filt7", "filt8"}, 192}, Case{{}, 0}}) {
        ClearAllBoxes();
        for (const QString& name : c.ticked)
            Tick(name.toLatin1());
        EXPECT_EQ(form.GetFilterMask(), c.mask) << c.ticked.join(' ').toStdString();
    }
}

TEST_F(FilterWindow, SetFilterMaskTicksTheBoxesAndIgnoresBits24To31)
{
    // 131264 is chn10 (131072) with filt7 and filt8 (192). 0xFF000101 must come back as 0x000101,
    // which is chn1 and filt1.
    for (const quint32 mask : {0u, 256u, 8388608u, 131264u, 16777215u, 0xFF000101u, 0xFFFFFFFFu}) {
        form.SetFilterMask(mask);
        EXPECT_EQ(form.GetFilterMask(), mask & 0xFFFFFFu) << mask;
        // Setting a mask must also carry the channels over into the global flags, not just tick
        // the boxes.
        EXPECT_EQ(ChannelFlags(), ChannelBoxes()) << mask;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(form.ClassBoxTicked(n), (mask >> (n - 1) & 1) != 0) << mask << " filt" << n;
    }
}

TEST_F(FilterWindow, PresetSwitchStoresTheLeftPresetThenEveryStepOfTheNewOne)
{
    Tick("chn10");
    EXPECT_TRUE(ChannelFilter[9]);
    EXPECT_EQ(Stored(PresetValueName(0)), 131264);
    EXPECT_EQ(Stored(CurrentPresetValueName), 0);

    // 257 is chn1 (256) plus filt1 (1), chosen so that the switch from 131264 has to tick two
    // boxes and clear three.
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(2), 257));
    StoreLog log(form, 2);
    form.Presets->SetItemIndex(2);

    EXPECT_EQ(Stored(PresetValueName(0)), 131264);
    EXPECT_EQ(form.Presets->Tag(), 2);
    // Each toggle stores the mask as it stands at that moment, beginning at 131264: + 256 =
    // 131520, - 131072 = 448, + 1 = 449, - 64 = 385, - 128 = 257. The stores already go to preset
    // 2 at the first step, which is why preset 0 keeps its mask.
    EXPECT_EQ(log.stores(), QList<Store>({{"chn1", 131520, 2}, {"chn10", 448, 2}, {"filt1", 449, 2},
                                          {"filt7", 385, 2}, {"filt8", 257, 2}}));
    QList<bool> onlyChannel1(16, false);
    onlyChannel1[0] = true;
    EXPECT_EQ(ChannelFlags(), onlyChannel1);
    EXPECT_EQ(Stored(CurrentPresetValueName), 2);
    EXPECT_TRUE(errorBoxes.boxes().isEmpty());
}

TEST_F(FilterWindow, FirstStartAppliesMaskZeroAndClearsSystemExclusive)
{
    StoreLog log(form, 0);
    // Called directly, because index 0 is already selected. Nothing is stored for it, so the
    // preset reads as 0 and clears filt7 (192 - 64 = 128), then filt8. That filt7 is disabled only
    // keeps the user from changing it.
    form.PresetsClick(nullptr);

    EXPECT_EQ(log.stores(), QList<Store>({{"filt7", 128, 0}, {"filt8", 0, 0}}));
    EXPECT_EQ(form.GetFilterMask(), 0u);
    EXPECT_FALSE(form.filt7->isChecked());
    EXPECT_EQ(ChannelFlags(), QList<bool>(16, false));
    EXPECT_EQ(Stored(CurrentPresetValueName), 0);
    EXPECT_TRUE(errorBoxes.boxes().isEmpty());
}

TEST_F(FilterWindow, PickingAPresetThatMatchesTheBoxesRunsNoBoxHandler)
{
    // The stored mask equals the one the form starts with, so no box changes and no toggled signal
    // is sent. The preset being left and the current index are still stored, by the preset handler
    // itself.
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(4), 192));
    StoreLog log(form, 4);
    form.Presets->SetItemIndex(4);

    EXPECT_TRUE(log.stores().isEmpty());
    EXPECT_EQ(Stored(PresetValueName(4)), 192);
    EXPECT_EQ(Stored(PresetValueName(0)), 192);
    EXPECT_EQ(Stored(CurrentPresetValueName), 4);
    EXPECT_EQ(form.Presets->Tag(), 4);
}

TEST_F(FilterWindow, PickingTheSelectedPresetDoesNothing)
{
    form.show();
    StoreLog log(form, 0);
    // Button 0 is already checked, so neither the click nor setting the same index changes the
    // selection, and the preset handler does not run.
    QTest::mouseClick(form.Presets->Button(0), Qt::LeftButton, {}, QPoint(5, 5));
    form.Presets->SetItemIndex(0);

    EXPECT_TRUE(log.stores().isEmpty());
    EXPECT_EQ(form.GetFilterMask(), 192u);
    EXPECT_EQ(Stored(PresetValueName(0)), NotStored);
    EXPECT_EQ(Stored(CurrentPresetValueName), NotStored);
}

TEST_F(FilterWindow, ChannelHandlerIgnoresOtherSendersAndNamesWithoutAChannel)
{
    QObject notABox;
    // A sender that is not a check box ends the handler early, before it stores even the current
    // preset.
    form.chnClick(&notABox);
    EXPECT_EQ(Stored(CurrentPresetValueName), NotStored);

    // Two numbers just outside 1 to 16, a letter, and no number at all. A ticked box with such a
    // name must leave all sixteen flags alone.
    for (const char* name : {"chn0", "chn17", "chnX", "chn"}) {
        QCheckBox stranger;
        stranger.setObjectName(name);
        stranger.setChecked(true);
        form.chnClick(&stranger);
        EXPECT_EQ(ChannelFlags(), QList<bool>(16, false)) << name;
    }
    // Its mask and the current preset are stored all the same.
    EXPECT_EQ(Stored(PresetValueName(0)), 192);
    EXPECT_EQ(Stored(CurrentPresetValueName), 0);
}

TEST_F(FilterWindow, FailedStoresShowOneBoxForTheProblemAndTheHandlerGoesOn)
{
    BlockStores();
    Tick("chn5");
    EXPECT_EQ(errorBoxes.texts(), QStringList{"Preset saving error!"}) << "two stores failed for one reason";
    for (const ShownErrorBox& box : errorBoxes.boxes()) {
        EXPECT_EQ(box.owner, &form);
        EXPECT_EQ(box.icon, ErrorBoxIcon::None);
    }
    // The flag is set in spite of the failed stores, so filtering follows the box even when the
    // settings cannot be written.
    EXPECT_TRUE(ChannelFilter[4]);

    // Leaving preset 01 fails, preset 02 reads as mask 0: chn5, filt7 and filt8 clear, two
    // failed stores each, and the final "Current" fails too, all for the problem already told.
    errorBoxes.clear();
    form.Presets->SetItemIndex(1);
    EXPECT_TRUE(errorBoxes.texts().isEmpty()) << errorBoxes.texts().join(", ").toStdString();
    EXPECT_EQ(form.GetFilterMask(), 0u);
    EXPECT_EQ(ChannelFlags(), QList<bool>(16, false));
    // The tag moves on to the new preset although storing the old one failed, so later toggles
    // count for preset 02.
    EXPECT_EQ(form.Presets->Tag(), 1);
}

TEST_F(FilterWindow, ClosingStoresNothingAndReopeningShowsTheBoxesAsLeft)
{
    QWidget mainWindow;
    mainWindow.setGeometry(300, 200, 900, 600);
    mainWindow.show();
    // exec() below is expected to centre the window over this one, so it needs a known position
    // and size first.
    SetMainForm(&mainWindow);
    Tick("chn3");
    // Marks in the store that any write on closing would overwrite.
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(0), 7));
    ASSERT_TRUE(WriteIntegerSetting(CurrentPresetValueName, 5));

    QPoint shownCentre;
    // Queued before exec(), which blocks until the dialog closes. The position is read while the
    // dialog is on screen, then OK is clicked.
    QTimer::singleShot(0, [&] {
        shownCentre = QApplication::activeModalWidget()->geometry().center();
        form.BitBtn1->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // A tolerance of two pixels allows for rounding when the sizes are halved.
    EXPECT_LE((shownCentre - mainWindow.geometry().center()).manhattanLength(), 2);

    // The second round closes by the window itself and not by OK, since neither way may write to
    // the settings.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    form.exec();

    EXPECT_EQ(Stored(PresetValueName(0)), 7);
    EXPECT_EQ(Stored(CurrentPresetValueName), 5);
    EXPECT_TRUE(form.findChild<QCheckBox*>("chn3")->isChecked());
    EXPECT_TRUE(ChannelFilter[2]);
    // Box chn3 is bit 10, worth 1024, on top of the 192 from filt7 and filt8.
    EXPECT_EQ(form.GetFilterMask(), 192u + 1024u);
    // mainWindow is local to this test, so the global pointer is reset before the window is
    // destroyed.
    SetMainForm(nullptr);
}
