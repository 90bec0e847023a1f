// SPDX-License-Identifier: GPL-3.0-or-later
// The port setup dialog TMIDI::SetupPorts: the user picks the MIDI input and output devices.
#include "midi/DI_ZAVI_Vurezed.h"

#include "devices/MidiDevices.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <functional>

namespace {

// Outer size of the dialog, frame included; every place below follows from it.
constexpr int Width = 300;
constexpr int Height = 180;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int OkLeft = (Width / 3) * 2 - ButtonWidth / 2;
constexpr int CancelLeft = Width / 3 - ButtonWidth / 2;
constexpr int ButtonTop = Height - ButtonHeight - 40;
constexpr int ListWidth = Width - 20;
static_assert(OkLeft == 163 && CancelLeft == 63 && ButtonTop == 115 && ListWidth == 280);

// Built afresh for every call and freed before SetupPorts returns. It has no owner, yet blocks
// every other window of the program while it is open.
class PortSetupDialog : public QDialog {
public:
    PortSetupDialog()
    {
        setObjectName(QStringLiteral("PortSetupDialog"));
        setWindowTitle(QStringLiteral("MIDI Setup"));
        setWindowModality(Qt::ApplicationModal);
        resize(Width, Height);
        move(centredOnScreen());

        // Created in the keyboard order of the controls that take the focus.
        OKButton = makeButton(QStringLiteral("OKButton"), QStringLiteral("OK"), OkLeft);
        OKButton->setDefault(true);
        connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
        CancelButton = makeButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), CancelLeft);
        connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
        makeLabel(QStringLiteral("InPortLabel"), QStringLiteral("Select MIDI In Port"), 10);
        makeLabel(QStringLiteral("OutPortLabel"), QStringLiteral("Select MIDI Out Port"), 60);
        InPortList = makeList(QStringLiteral("InPortList"), 30);
        OutPortList = makeList(QStringLiteral("OutPortList"), 80);
    }

    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QComboBox* InPortList = nullptr;
    QComboBox* OutPortList = nullptr;

protected:
    // The Cancel button has no key of its own: Escape leaves the dialog open.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

    // The frame is known only once the window exists, and a window manager may add it later still;
    // whenever it appears or changes, the client area shrinks so that the whole window keeps its
    // outer size.
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        keepOuterSize();
    }

    void moveEvent(QMoveEvent* event) override
    {
        QDialog::moveEvent(event);
        keepOuterSize();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        keepOuterSize();
    }

private:
    static QPoint centredOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return screen.topLeft() + QPoint((screen.width() - Width) / 2, (screen.height() - Height) / 2);
    }

    void keepOuterSize()
    {
        if (!isVisible())
            return;
        const QRect outer = frameGeometry();
        const QRect client = geometry();
        const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                             outer.right() - client.right(), outer.bottom() - client.bottom());
        if (frame == m_frameAllowedFor)
            return;
        m_frameAllowedFor = frame;
        resize(Width - frame.left() - frame.right(), Height - frame.top() - frame.bottom());
        move(centredOnScreen());
    }

    QPushButton* makeButton(const QString& name, const QString& text, int left)
    {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setGeometry(left, ButtonTop, ButtonWidth, ButtonHeight);
        return button;
    }

    void makeLabel(const QString& name, const QString& text, int top)
    {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->move(10, top);
        label->adjustSize();
    }

    // Not editable: typed text would never be read, and Qt would add it as an entry of its own,
    // after which positions would no longer be device indices.
    QComboBox* makeList(const QString& name, int top)
    {
        auto* list = new QComboBox(this);
        list->setObjectName(name);
        list->setEditable(false);
        list->setGeometry(10, top, ListWidth, list->sizeHint().height());
        return list;
    }

    QMargins m_frameAllowedFor;
};

// The empty list's hint, in the longest wording that fits the list's box: a hint cut off mid-word
// ("... or start JA") tells nothing. The list's tool tip holds the whole hint.
void ShowEmptyHint(QComboBox& list)
{
    const QStringList wordings{QStringLiteral("No MIDI ports: connect a device or start JACK"),
                               QStringLiteral("No ports: connect a device or start JACK"),
                               QStringLiteral("Connect a device or start JACK"), QStringLiteral("No MIDI ports")};
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.editable = false;
    const int room = list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list).width();
    QString shown = wordings.back();
    for (const QString& wording : wordings) {
        if (list.fontMetrics().horizontalAdvance(wording) <= room) {
            shown = wording;
            break;
        }
    }
    list.setPlaceholderText(shown);
    list.setToolTip(wordings.front());
}

// One entry per device, at the device's own index, its uncut name as its tool tip; the count
// lists once and the names are read from that listing.
void FillPortList(QComboBox& list, quint32 count, const std::function<QString(quint32)>& name,
                  const std::function<QString(quint32)>& fullName)
{
    for (quint32 i = 0; i < count; ++i) {
        list.addItem(name(i));
        const QString full = fullName(i);
        if (!full.isEmpty())
            list.setItemData(int(i), full, Qt::ToolTipRole);
    }
    // Drawn in the list's own box, so the dialog keeps its layout.
    if (count == 0)
        ShowEmptyHint(list);
}

// A stored index that names no listed device falls back to the first entry.
void Preselect(QComboBox& list, qint32 storedIndex)
{
    if (list.count() == 0)
        return;
    list.setCurrentIndex(storedIndex >= 0 && storedIndex < list.count() ? storedIndex : 0);
}

}

bool TMIDI::SetupPorts()
{
    PortSetupDialog dialog;
    FillPortList(
        *dialog.InPortList, m_devices.inGetNumDevs(), [this](quint32 i) { return m_devices.inGetDevName(i); },
        [this](quint32 i) { return m_devices.inGetDevFullName(i); });
    Preselect(*dialog.InPortList, InPortIndex);
    FillPortList(
        *dialog.OutPortList, m_devices.outGetNumDevs(), [this](quint32 i) { return m_devices.outGetDevName(i); },
        [this](quint32 i) { return m_devices.outGetDevFullName(i); });
    Preselect(*dialog.OutPortList, OutPortIndex);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.InPortList->count() == 0 || dialog.OutPortList->count() == 0) {
        InPortName = QStringLiteral("No MIDI In port");
        InPortIndex = -1;
        InPortFullName.clear();
        OutPortName = QStringLiteral("No MIDI Out port");
        OutPortIndex = -1;
        OutPortFullName.clear();
        return false;
    }
    InPortName = dialog.InPortList->currentText();
    InPortIndex = dialog.InPortList->currentIndex();
    InPortFullName = dialog.InPortList->currentData(Qt::ToolTipRole).toString();
    OutPortName = dialog.OutPortList->currentText();
    OutPortIndex = dialog.OutPortList->currentIndex();
    OutPortFullName = dialog.OutPortList->currentData(Qt::ToolTipRole).toString();
    return true;
}
