// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: what closes it, one box per opening, the mail link it hands over, its layout.
#include "about/About.h"
#include "about/ProgramPicture.h"
#include "widgets/UrlOpener.h"
#include "tests/support/DarkTheme.h"
#include "tests/support/ErrorBoxRecorder.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shows the box modally, as the main window does, and runs `whileOpen` inside the modal loop.
// Answers false when the guard had to end a display that nothing else ended.
bool runModal(TAboutBox& box, const std::function<void()>& whileOpen)
{
    // Declared before the guard timer whose callback writes it, so it outlives the timer. It tells
    // a box ended by the guard from one ended by the test's own action.
    bool guardClosed = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &box, [&] {
        guardClosed = true;
        box.done(QDialog::Rejected);
    });
    guard.start(5000);
    // exec() blocks, so the action is queued first. The zero timer fires once the event loop runs,
    // which is inside exec(), when the box is already shown and modal.
    QTimer::singleShot(0, &box, whileOpen);
    box.exec();
    return !guardClosed;
}

// Keys go where the user's keys go: to the focused control of the active modal window.
QWidget* keyTarget()
{
    // With no focused control the modal window itself gets the key; with no modal window the
    // result is null.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->focusWidget() ? modal->focusWidget() : modal;
}

// Gives the tests a visible owner at a known place and gathers the links that would otherwise be
// opened, so a test can compare them.
class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest()
    {
        owner.setGeometry(150, 100, 500, 400);
        owner.show();
        SetUrlOpenerCatcher([this](const QUrl& url) { openedUrls.append(url); });
    }
    // The catcher's lambda holds `this`, so it is replaced before the fixture's members are gone.
    ~AboutBoxTest() override { SetUrlOpenerCatcher({}); }

    QWidget owner;
    QList<QUrl> openedUrls;
};

}

TEST_F(AboutBoxTest, EnterOkAndTheCloseBoxCloseItButEscapeDoesNot)
{
    struct Case {
        const char* action;
        std::function<void(TAboutBox&)> act;
        bool closes;
    };
    // Escape is the one case expected to leave the box open; the other four must close it.
    const Case cases[] = {
        {"Enter", [](TAboutBox&) { QTest::keyClick(keyTarget(), Qt::Key_Enter); }, true},
        {"Return", [](TAboutBox&) { QTest::keyClick(keyTarget(), Qt::Key_Return); }, true},
        {"Escape", [](TAboutBox&) { QTest::keyClick(keyTarget(), Qt::Key_Escape); }, false},
        {"OK button", [](TAboutBox& box) { QTest::mouseClick(box.findChild<QPushButton*>("OKButton"), Qt::LeftButton); }, true},
        {"close box", [](TAboutBox& box) { box.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        TAboutBox box(&owner);
        bool wasModal = false;
        bool closedByAction = false;
        const bool ended = runModal(box, [&] {
            wasModal = QApplication::activeModalWidget() == &box;
            c.act(box);
            // Read straight after the action, still inside the modal loop. A box that is still
            // visible is then closed by hand, so the Escape case ends at once and does not wait 5
            // seconds for the guard.
            closedByAction = !box.isVisible();
            if (!closedByAction)
                box.close();
        });
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(closedByAction, c.closes);
        // False means that neither the action nor the close() after it ended the loop, and the
        // guard had to.
        EXPECT_TRUE(ended) << "the box stayed open";
    }
}

TEST_F(AboutBoxTest, TwoOpeningsMakeTwoSeparateBoxesCentredOverTheOwner)
{
    QPointer<TAboutBox> first;
    {
        // The inner scope destroys the first box before the second is made. The QPointer turns
        // null with it, which shows that nothing of the first opening is left under the owner.
        TAboutBox AboutBox(&owner);
        first = &AboutBox;
        EXPECT_TRUE(runModal(AboutBox, [] { QTest::keyClick(keyTarget(), Qt::Key_Enter); }));
    }
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(owner.findChildren<TAboutBox*>().isEmpty());

    TAboutBox AboutBox(&owner);
    // No real count is -1, so the comparison with 1 fails if the lambda never ran.
    qsizetype boxesWhileOpen = -1;
    QPoint centreWhileOpen;
    EXPECT_TRUE(runModal(AboutBox, [&] {
        boxesWhileOpen = owner.findChildren<TAboutBox*>().size();
        // Taken while the box is on the screen, because its position is settled by showing it.
        centreWhileOpen = AboutBox.frameGeometry().center();
        QTest::keyClick(keyTarget(), Qt::Key_Enter);
    }));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(boxesWhileOpen, 1);
    // Up to 2 pixels of horizontal and vertical offset together are allowed, for instance one each
    // way from halving odd sizes.
    EXPECT_LE((centreWhileOpen - owner.frameGeometry().center()).manhattanLength(), 2);
}

TEST_F(AboutBoxTest, ClickOnTheAddressHandsItsMailLinkOverAndTheBoxStaysOpen)
{
    ErrorBoxRecorder errorBoxes;
    TAboutBox box(&owner);
    box.show();
    auto* lbEmail = box.findChild<QLabel*>("lbEmail");
    // ASSERT, not EXPECT: the clicks below need the label, and a null pointer would crash the test
    // program.
    ASSERT_NE(lbEmail, nullptr);

    QTest::mouseClick(lbEmail, Qt::LeftButton);

    ASSERT_EQ(openedUrls.size(), 1);
    const QUrl& link = openedUrls.front();
    EXPECT_TRUE(link.isValid());
    // Compares the fully encoded form, so each space of the subject must appear as %20. The query
    // check below decodes the same subject back to plain text.
    EXPECT_EQ(link.toString(QUrl::FullyEncoded), "mailto:monitor@example.org?subject=DA%20ZIDA%20Vevuzav%20v2.0");
    // Ties the link to the label: the address handed over must be the one the user reads.
    EXPECT_EQ(link.path(), lbEmail->text());
    EXPECT_EQ(QUrlQuery(link).queryItemValue("subject", QUrl::FullyDecoded), "DA ZIDA Vevuzav v2.0");
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(errorBoxes.boxes().isEmpty());

    // A press that is released away from the address is no click.
    QTest::mousePress(lbEmail, Qt::LeftButton);
    // The point is relative to the label, so (-10, -10) lies above and to the left of it. The
    // count stays at the one link of the real click.
    QTest::mouseRelease(lbEmail, Qt::LeftButton, {}, QPoint(-10, -10));
    EXPECT_EQ(openedUrls.size(), 1);
}

TEST_F(AboutBoxTest, LayoutTextsAndLook)
{
    TAboutBox box(&owner);

    EXPECT_TRUE(box.windowTitle().isEmpty());
    EXPECT_EQ(box.size(), QSize(294, 209));
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    // Opacity is a floating-point fraction, so it is scaled to 0..255 and rounded before
    // comparing; 235 of 255 is about 0.92.
    EXPECT_EQ(qRound(box.windowOpacity() * 255), 235);
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(160, 160, 164));
    EXPECT_EQ(box.font().family(), "MS Sans Serif");

    struct Placed {
        const char* name;
        QRect geometry;
    };
    // Geometry is relative to a widget's parent, so positions of widgets with different parents do
    // not compare directly.
    for (const Placed& p : {Placed{"Panel1", {8, 8, 281, 161}}, Placed{"ProgramIcon", {8, 8, 65, 57}},
                            Placed{"ProductName", {72, 32, 201, 25}}, Placed{"OKButton", {111, 180, 75, 25}}}) {
        SCOPED_TRACE(p.name);
        auto* widget = box.findChild<QWidget*>(p.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), p.geometry);
    }

    auto* panel = box.findChild<QWidget*>("Panel1");
    struct Label {
        const char* name;
        QPoint topLeft;
        QString text;
    };
    for (const Label& l : {Label{"ProductName", {72, 32}, "DA ZIDA Vevuzav v2.0"},
                           Label{"Copyright", {8, 80}, "(c) 2026 The DA ZIDA Vevuzav developers"},
                           Label{"Comments", {8, 112}, "Freeware"},
                           Label{"lbEmail", {88, 144}, "monitor@example.org"}}) {
        SCOPED_TRACE(l.name);
        auto* label = box.findChild<QLabel*>(l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), panel);
        EXPECT_EQ(label->text(), l.text);
        EXPECT_EQ(label->pos(), l.topLeft);
        // The size hint depends on the font in use, so this catches a text that outgrows its fixed
        // label on a system with wider letters.
        EXPECT_GE(label->width(), label->sizeHint().width()) << "text cut off";
        // The label is a child of the panel, so its geometry is already in the coordinates of
        // panel->rect().
        EXPECT_TRUE(panel->rect().contains(label->geometry()));
    }

    auto* lbEmail = box.findChild<QLabel*>("lbEmail");
    EXPECT_EQ(lbEmail->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(lbEmail->font().underline());
    EXPECT_EQ(lbEmail->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(box.findChild<QLabel*>("ProductName")->font().pointSize(), 12);

    auto* icon = box.findChild<QLabel*>("ProgramIcon");
    // The pixmap measures 79 x 79 in layout units while the label is 65 x 57; scaled contents fit
    // the one into the other.
    EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(79, 79));
    EXPECT_EQ(icon->pixmap().devicePixelRatio(), owner.devicePixelRatioF());
    EXPECT_FALSE(icon->pixmap().hasAlpha());
    EXPECT_TRUE(icon->hasScaledContents());
    auto* ok = box.findChild<QPushButton*>("OKButton");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
}

// The box forces its grey; its texts must read on it under a dark theme as under the default one.
// The mail link keeps its own blue, which no theme changes.
TEST_F(AboutBoxTest, TextsReadOnTheGreyUnderADarkTheme)
{
    // Declared before the box, so the box is built under the dark palette and is gone before this
    // object is.
    const ScopedDarkPalette dark;
    TAboutBox box(&owner);
    const QColor grey = box.palette().color(QPalette::Window);
    EXPECT_EQ(grey, QColor(160, 160, 164));
    for (const char* name : {"ProductName", "Copyright", "Comments"}) {
        SCOPED_TRACE(name);
        auto* label = box.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr);
        // foregroundRole() names the palette role the label really draws its text with, so the
        // check holds whichever role the box chose to recolour.
        EXPECT_GE(ContrastRatio(label->palette().color(label->foregroundRole()), grey), 7.0);
    }
}

// The picture is drawn from the drawing at the screen's density: 79 x 79 in layout units, twice the
// pixels at 2x, on the box's grey without transparency.
TEST(ProgramPictureTest, AboutPictureIsDrawnAtTheDevicePixelRatio)
{
    for (qreal ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap picture = AboutPicture(ratio);
        // At ratio 3 the picture is 237 pixels a side, and 237 / 3 gives the 79 layout units
        // checked next.
        EXPECT_EQ(picture.size(), QSize(qRound(79 * ratio), qRound(79 * ratio)));
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(79, 79));
        EXPECT_FALSE(picture.hasAlpha());
        const QImage image = picture.toImage();
        EXPECT_EQ(image.pixelColor(0, 0), QColor(160, 160, 164)) << "outside the rounded square";
        // The centre must differ from the grey; a picture that was merely filled with the ground
        // colour would pass the other checks.
        EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(160, 160, 164));
    }
}

// Title bars and task bars pick the size they need; every size is the drawing on a clear ground.
TEST(ProgramPictureTest, WindowIconHoldsTheDrawingAtTheThemeSizes)
{
    const QIcon icon = ProgramWindowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        // The ratio is fixed at 1.0, so the pixmap has as many pixels as the size asked for,
        // whatever screen the test runs on.
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        // Stops here on a wrong size, because the pixel positions below are worked out from
        // `size`.
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner outside the rounded square";
        // An opaque centre proves that something was drawn at this size; a fully clear image would
        // satisfy the corner check alone.
        EXPECT_EQ(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }
}
