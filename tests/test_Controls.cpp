// SPDX-License-Identifier: GPL-3.0-or-later
// The control behaviour the windows rely on: check box clicks, the radio group, hints, start-up work
// put off until a window has painted.
#include "widgets/AfterFirstPaint.h"
#include "widgets/Click.h"
#include "widgets/Hint.h"
#include "widgets/RadioGroup.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Counts the clicks a control raises and remembers the Sender of the last one.
struct ClickCounter : QObject {
    // Counts rise by one per call, so a control that raises twice for one change shows up as an
    // extra click.
    int clicks = 0;
    QObject* lastSender = nullptr;
    void Click(QObject* Sender)
    {
        ++clicks;
        lastSender = Sender;
    }
};

// Item 0 is selected here, before a test connects its counter, so the set-up adds nothing to the
// count. The parent passed in owns the group, which is why no test deletes it.
RadioGroup* MakeGroup(QWidget* parent, int items)
{
    auto* group = new RadioGroup(parent);
    QStringList names;
    for (int i = 1; i <= items; ++i)
        names.append(QString::number(i));
    group->SetItems(names);
    // Five columns put ten items in two rows, which the layout test below depends on.
    group->SetColumns(5);
    group->SetItemIndex(0);
    return group;
}
}

TEST(CheckBoxClick, RaisedOncePerChangeFromCodeOrUserAndNeverOtherwise)
{
    // The disabled pass shows that a change made from code raises the click even when the user
    // could not make it.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        QCheckBox box;
        box.setEnabled(enabled);
        ClickCounter counter;
        ConnectClick(&box, &counter, &ClickCounter::Click);

        box.setChecked(true);
        EXPECT_EQ(counter.clicks, 1);
        EXPECT_EQ(counter.lastSender, &box);
        // Setting the state the box already has is no change, so the count stays at 1.
        box.setChecked(true);
        EXPECT_EQ(counter.clicks, 1);
        box.setChecked(false);
        EXPECT_EQ(counter.clicks, 2);
        box.setChecked(false);
        EXPECT_EQ(counter.clicks, 2);
    }
}

TEST(CheckBoxClick, UserClickRaisesOnce)
{
    QCheckBox box("Channel 1");
    box.resize(100, 20);
    box.show();
    ClickCounter counter;
    ConnectClick(&box, &counter, &ClickCounter::Click);
    // The box is 100 by 20, so this point lies near the left edge at half height, where the check
    // indicator is drawn.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(counter.clicks, 1);
}

TEST(RadioGroup, ItemIndexFromCodeRaisesOnlyOnChange)
{
    QWidget window;
    RadioGroup* group = MakeGroup(&window, 10);
    ClickCounter counter;
    ConnectClick(group, &counter, &ClickCounter::Click);

    // MakeGroup already chose item 0, so choosing it again changes nothing and raises nothing.
    group->SetItemIndex(0);
    EXPECT_EQ(counter.clicks, 0);
    group->SetItemIndex(3);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.lastSender, group);
    EXPECT_EQ(group->ItemIndex(), 3);
    EXPECT_TRUE(group->Button(3)->isChecked());
    EXPECT_FALSE(group->Button(0)->isChecked());
    // An index of -1 means no selection. Going there from item 3 is a change like any other, so
    // the count goes from 1 to 2 and button 3 is unchecked.
    group->SetItemIndex(-1);
    EXPECT_EQ(counter.clicks, 2);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_FALSE(group->Button(3)->isChecked());
    // Ten items have the indexes 0 to 9. The value 10 just past them selects nothing and raises
    // nothing.
    group->SetItemIndex(10);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(counter.clicks, 2);
}

TEST(RadioGroup, UserClickOnAnotherItemRaisesOnSelectedItemNothing)
{
    QWidget window;
    RadioGroup* group = MakeGroup(&window, 10);
    window.resize(480, 80);
    // The group needs a size and a shown window before the clicks, as the buttons are hit at
    // points within their own laid-out rectangles.
    group->setGeometry(0, 0, 473, 57);
    window.show();
    ClickCounter counter;
    ConnectClick(group, &counter, &ClickCounter::Click);

    QTest::mouseClick(group->Button(0), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(counter.clicks, 0);
    QTest::mouseClick(group->Button(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(group->ItemIndex(), 2);
    // Item 2 was selected by the click before, so this one leaves the count at 1.
    QTest::mouseClick(group->Button(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(counter.clicks, 1);
}

TEST(RadioGroup, DisablingTheGroupDisablesEveryItemAndTagIsFree)
{
    QWidget window;
    RadioGroup* group = MakeGroup(&window, 10);
    // The tag is a number the group merely keeps: it neither moves the selection nor changes when
    // the group is disabled.
    group->SetTag(7);
    group->setEnabled(false);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(group->Button(i)->isEnabled()) << i;
    EXPECT_EQ(group->Tag(), 7);
    EXPECT_EQ(group->ItemIndex(), 0);
    group->setEnabled(true);
    EXPECT_TRUE(group->Button(9)->isEnabled());
}

TEST(RadioGroup, ItemsStandColumnByColumn)
{
    QWidget window;
    RadioGroup* group = MakeGroup(&window, 10);
    window.resize(480, 80);
    group->setGeometry(0, 0, 473, 57);
    window.show();
    // Ten items in five columns: "1" above "2", "3" to the right of "1".
    EXPECT_EQ(group->Button(0)->x(), group->Button(1)->x());
    EXPECT_LT(group->Button(0)->y(), group->Button(1)->y());
    EXPECT_EQ(group->Button(0)->y(), group->Button(2)->y());
    EXPECT_LT(group->Button(0)->x(), group->Button(2)->x());
}

TEST(Hint, ShortHalfIsToolTipLongHalfIsStatusTip)
{
    struct Case { QString hint, toolTip, statusTip; };
    // The text is split at the first bar only, so "a|b|c" gives "a" and "b|c". Without a bar the
    // whole text serves as both tips.
    for (const Case& c : {Case{"Presets|Select a preset to edit or run", "Presets", "Select a preset to edit or run"},
                          Case{"Events", "Events", "Events"},
                          Case{"a|b|c", "a", "b|c"}}) {
        QWidget widget;
        ApplyHint(&widget, c.hint);
        EXPECT_EQ(widget.toolTip(), c.toolTip);
        EXPECT_EQ(widget.statusTip(), c.statusTip);
    }
}

TEST(Hint, FormHintsComeFromTheHintProperty)
{
    QWidget form;
    auto* inside = new QWidget(&form);
    auto* plain = new QWidget(&form);
    // The hint is stored as a dynamic property on the child and has no effect until ApplyFormHints
    // turns it into the two tips. A child without the property keeps an empty tool tip.
    inside->setProperty("Hint", "Channel Filter|Select channels you want to filter");
    ApplyFormHints(&form);
    EXPECT_EQ(inside->toolTip(), "Channel Filter");
    EXPECT_EQ(inside->statusTip(), "Select channels you want to filter");
    EXPECT_TRUE(plain->toolTip().isEmpty());
}

TEST(AfterFirstPaint, RunsOnceAfterTheFirstWindowHasPaintedWhicheverItIs)
{
    int runs = 0;
    // The counter is captured by reference, so it must outlive the pending work; the test waits
    // for the run before it ends.
    runAfterFirstPaint([&runs] { ++runs; });
    // A widget that exists but is never shown does not paint, so it must not release the work.
    auto unshown = std::make_unique<QWidget>();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "no window has been shown";

    QWidget first;
    first.resize(200, 100);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    // The work may run some time after the window is exposed, so this keeps the event loop going
    // until the count reaches 1 or the wait times out.
    QTRY_COMPARE(runs, 1);

    QWidget second;
    second.resize(200, 100);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // Together with the showing of the second window this covers both later cases: a new window's
    // first paint and another paint of the old one.
    first.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "later paints, of any window, run nothing";
}
