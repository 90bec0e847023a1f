// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the About box from its form, fills in the product's own texts and opens the mail link.
#include "about/About.h"

#include "about/ProgramPicture.h"
#include "widgets/UrlOpener.h"

#include <QKeyEvent>
#include <QUrl>

namespace {
constexpr auto ProductTitle = "DA ZIDA Vevuzav v2.0";
// Shown as the link and used as the mail link's address, so the two cannot differ.
constexpr auto MakerAddress = "monitor@example.org";
// The whole box is drawn at 235 of 255; Qt keeps the level in 255ths, cutting off any fraction below.
constexpr double Opacity = 235.0 / 255.0;
}

TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // Drawn for the screen the box opens on, over its owner, so it is sharp at any pixel density.
    ProgramIcon->setPixmap(AboutPicture((owner ? owner : this)->devicePixelRatioF()));
    setWindowOpacity(Opacity);
    ProductName->setText(QString::fromLatin1(ProductTitle));
    lbEmail->setText(QString::fromLatin1(MakerAddress));
    for (QLabel* label : {Copyright, Comments, static_cast<QLabel*>(lbEmail)})
        label->adjustSize();
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });
    connect(lbEmail, &ClickableLabel::clicked, this, [this] { lbEmailClick(lbEmail); });
}

void TAboutBox::OKButtonClick(QObject*)
{
    close();
}

// The subject keeps its blanks; QUrl sends them percent-encoded, the form every mail handler reads back.
void TAboutBox::lbEmailClick(QObject*)
{
    OpenUrl(QUrl(QStringLiteral("mailto:%1?subject=%2")
                     .arg(QString::fromLatin1(MakerAddress), QString::fromLatin1(ProductTitle))));
}

// Escape would reject the dialog; the box has no cancel, so only Enter, OK and the close box end it.
void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
