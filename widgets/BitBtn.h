// SPDX-License-Identifier: GPL-3.0-or-later
// A push button with a kind: the kind gives the stock glyph, the caption and the window roles.
#pragma once

#include <QIcon>
#include <QPushButton>

class QShortcut;

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkClose, bkRetry, bkIgnore };

class TBitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit TBitBtn(QWidget* parent = nullptr);

    TBitBtnKind Kind() const { return m_kind; }
    // Sets the stock glyph and caption. A cancel button answers Escape pressed without modifiers
    // while it is enabled, an OK button is the default button, a close button closes its window.
    void SetKind(TBitBtnKind kind);

private:
    TBitBtnKind m_kind = TBitBtnKind::bkCustom;
    QShortcut* m_escape = nullptr;
};

// The 16 x 16 stock glyph of a kind (an empty icon for bkCustom).
QIcon StockGlyph(TBitBtnKind kind);
