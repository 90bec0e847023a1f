// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window's handlers, its window procedure and its key preview.
#include "monitor/Main.h"
#include "ui_Main.h"

#include "about/About.h"
#include "filter/MIDIFilter.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "midi/NotificationRouting.h"
#include "eventlist/EventList.h"
#include "monitor/LostCountField.h"
#include "monitor/PortNameNotice.h"
#include "monitor/StoredSysex.h"
#include "monitor/core/Columns.h"
#include "monitor/core/DecodeTables.h"
#include "eventlist/ListSaver.h"
#include "eventlist/RowLine.h"
#include "sysex/SysexAccess.h"
#include "monitor/ToolGlyphs.h"
#include "widgets/BitBtn.h"
#include "widgets/Click.h"
#include "widgets/Hint.h"
#include "widgets/ErrorBox.h"
#include "widgets/MainForm.h"
#include "settings/RegUtils.h"
#include "settings/SettingsFault.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStatusBar>

TForm1* Form1 = nullptr;

namespace {

// The bit of each time column in the stored value.
int TimeColumnBit(int column)
{
    return column == TimeColumn ? 1 : column == DeltaColumn ? 2 : 0;
}

constexpr int kListWidth = 930;
constexpr quint16 kSpaceKey = 32;

}

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    SetMainForm(this);
    ui->setupUi(this);
    EventsList = ui->EventsList;
    ToolBar1 = ui->ToolBar1;
    ToolButton1 = ui->ToolButton1;
    StatusBar1 = ui->StatusBar1;
    btnSetup = ui->btnSetup;
    btnRun = ui->btnRun;
    btnClear = ui->btnClear;
    chkThru = ui->chkThru;
    ToolButton2 = ui->ToolButton2;
    ccNames = ui->ccNames;
    ToolButton3 = ui->ToolButton3;
    btnAbout = ui->btnAbout;
    btnFilter = ui->btnFilter;
    ToolButton4 = ui->ToolButton4;
    BitBtn1 = ui->BitBtn1;
    ToolButton5 = ui->ToolButton5;

    setFixedSize(972, 453);
    move(screen()->availableGeometry().center() - rect().center());
    // The form is black above its status bar, which keeps the desktop's colours for its hints.
    QPalette black = ui->Client->palette();
    black.setColor(QPalette::Window, Qt::black);
    ui->Client->setPalette(black);
    ui->Client->setAutoFillBackground(true);
    // The Thru box's caption and tick are aqua on the black bar: palette colours, which every style
    // reads, rather than a style sheet, which puts a second style in front of the box's own.
    QPalette aqua = chkThru->palette();
    aqua.setColor(QPalette::WindowText, QColor(0, 255, 255));
    aqua.setColor(QPalette::Text, QColor(0, 255, 255));
    // The box itself white, as on the default palette: a dark theme's dark box vanishes on the black.
    aqua.setColor(QPalette::Base, Qt::white);
    chkThru->setPalette(aqua);

    btnSetup->setIcon(SetupGlyph());
    btnFilter->setIcon(FilterGlyph());
    btnRun->SetKind(TBitBtnKind::bkIgnore);
    btnRun->setText(QStringLiteral("Run"));
    btnClear->SetKind(TBitBtnKind::bkRetry);
    btnClear->setText(QStringLiteral("Clear"));
    btnAbout->SetKind(TBitBtnKind::bkHelp);
    btnAbout->setText(QStringLiteral("About..."));
    BitBtn1->SetKind(TBitBtnKind::bkClose);
    BitBtn1->setText(QStringLiteral("Close"));
    for (QStringView name : ControllerNames)
        ccNames->addItem(TableText(name));
    ccNames->hide();

    connect(btnSetup, &QPushButton::clicked, this, [this] { btnSetupClick(btnSetup); });
    connect(btnFilter, &QPushButton::clicked, this, [this] { btnFilterClick(btnFilter); });
    connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(btnRun); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(btnClear); });
    connect(btnAbout, &QPushButton::clicked, this, [this] { btnAboutClick(btnAbout); });
    ConnectClick(chkThru, this, &TForm1::chkThruClick);
    ApplyFormHints(this);
    AddSysexAccess(this, StatusBar1);
    AddListSaving(this, EventsList);
    EventsList->setSysexSource([] { return MIDI ? ReadStoredSysex(MIDI->sysexStore(), MIDI) : nullptr; });
    m_lostCount = new LostCountField([] { return MIDI ? MIDI->losses() : DeliveryLosses{}; }, MIDI ? &MIDI->Beat() : nullptr);
    EventsList->followBeat(MIDI ? &MIDI->Beat() : nullptr);
    StatusBar1->addPermanentWidget(m_lostCount);
    m_portNameNotice = new PortNameNotice([this](qint32 in, qint32 out) { switchPorts(in, out); });
    // Among the fields that status tips leave alone, left of them: a tip shown with the notice
    // takes the place before it instead of being drawn over it.
    StatusBar1->insertPermanentWidget(0, m_portNameNotice);

    FormCreate(this);

    EventsList->setFocus();
    // Keys reach the control that has the focus: the preview watches the window's controls, so
    // that the notifications sent to the window itself never pass through it.
    for (QWidget* control : findChildren<QWidget*>())
        if (control->window() == this)
            control->installEventFilter(this);
}

TForm1::~TForm1()
{
    // A window destroyed without being closed (the application told to quit) lets go the same way.
    if (Form2)
        FormClose(this);
    if (MainForm() == this)
        SetMainForm(nullptr);
}

void TForm1::FormCreate(QObject*)
{
    Form2 = new TForm2(this);
    connect(Form2, &TForm2::FilterChanged, this, &TForm1::publishFilter);

    for (const ColumnSpec& column : ListColumns)
        EventsList->AddColumn(QString::fromUtf16(column.caption), column.width, !column.shownByDefault);
    // Switched on, the times stand beside the row number, in view without scrolling the fixed-width list.
    EventsList->Header()->moveSection(EventsList->Header()->visualIndex(TimeColumn), 2);
    EventsList->Header()->moveSection(EventsList->Header()->visualIndex(DeltaColumn), 3);
    const int timeColumns = ReadIntegerSetting(TimeColumnsValueName, TimeColumnsDefault);
    for (int column : {TimeColumn, DeltaColumn})
        EventsList->SetColumnShown(column, (timeColumns & TimeColumnBit(column)) != 0);
    connect(EventsList, &EventList::ColumnShownChanged, this, [this] {
        int shown = 0;
        for (int column : {TimeColumn, DeltaColumn})
            shown |= EventsList->IsColumnShown(column) ? TimeColumnBit(column) : 0;
        storeSetting(TimeColumnsValueName, shown, QStringLiteral("Registry saving error!"));
    });

    MIDI->OnShortMessage = [this](QObject* Sender, quint8 Status, quint8 Data1, quint8 Data2) {
        HandleMidiMessage(Sender, Status, Data1, Data2);
    };

    for (bool& dropped : ChannelFilter)
        dropped = false;

    if (ReadIntegerSetting(MidiThruValueName, MidiThruDefault) != 0)
        chkThru->setChecked(true);
    chkThruClick(this);

    MIDI->InPortIndex = ReadIntegerSetting(MidiInPortValueName, MidiInPortDefault);
    MIDI->OutPortIndex = ReadIntegerSetting(MidiOutPortValueName, MidiOutPortDefault);
    MIDI->InPortFullName = ReadTextSetting(MidiInPortNameValueName);
    MIDI->OutPortFullName = ReadTextSetting(MidiOutPortNameValueName);
    if (MIDI->InPortIndex == -1 || MIDI->OutPortIndex == -1)
        btnSetupClick(this);

    int current = ReadIntegerSetting(CurrentPresetValueName, CurrentPresetDefault);
    if (current < 0 || current > 9) {
        storeSetting(CurrentPresetValueName, 0, QStringLiteral("Preset saving error!"));
        current = 0;
    }

    Form2->Presets->SetTag(current);
    Form2->Presets->SetItemIndex(current);
    Form2->PresetsClick(this);
}

void TForm1::btnRunClick(QObject*)
{
    if (btnRun->text() == QLatin1String("Run")) {
        btnRun->SetKind(TBitBtnKind::bkCancel);
        btnRun->setText(QStringLiteral("Stop"));
        btnSetup->setEnabled(false);
        m_lostCount->restart();
        m_portNameNotice->check(*MIDI);
        publishFilter();
        MIDI->OpenIn();
        MIDI->OpenOut();
        storeSetting(PresetValueName(Form2->Presets->Tag()), Form2->GetFilterMask(), QStringLiteral("Preset saving error!"));
        Form2->Presets->setEnabled(false);
        storeSetting(CurrentPresetValueName, Form2->Presets->ItemIndex(), QStringLiteral("Registry saving error!"));
    } else {
        btnRun->SetKind(TBitBtnKind::bkIgnore);
        btnRun->setText(QStringLiteral("Run"));
        btnSetup->setEnabled(isEnabled());
        MIDI->CloseIn();
        MIDI->CloseOut();
        Form2->Presets->setEnabled(true);
    }
}

void TForm1::btnSetupClick(QObject*)
{
    MIDI->SetupPorts();
    if (MIDI->InPortIndex == -1 || MIDI->OutPortIndex == -1) {
        btnRun->setEnabled(false);
        return;
    }
    btnRun->setEnabled(true);
    storeSetting(MidiInPortValueName, MIDI->InPortIndex, QStringLiteral("Registry saving error!"));
    storeSetting(MidiOutPortValueName, MIDI->OutPortIndex, QStringLiteral("Registry saving error!"));
    storePortNames();
    m_portNameNotice->hide();
}

void TForm1::storePortNames()
{
    // Beside the indices, so that Run can tell when an index has come to name another device.
    const bool stored = WriteTextSetting(MidiInPortNameValueName, MIDI->InPortFullName)
        && WriteTextSetting(MidiOutPortNameValueName, MIDI->OutPortFullName);
    if (stored)
        return;
    if (const std::optional<QString> boxText = SettingsFailureBoxText(QStringLiteral("Registry saving error!")))
        ShowErrorBox(this, *boxText, ErrorBoxIcon::None);
}

void TForm1::switchPorts(qint32 in, qint32 out)
{
    const bool running = btnRun->text() == QLatin1String("Stop");
    if (running)
        btnRunClick(this);
    MIDI->InPortIndex = in;
    MIDI->OutPortIndex = out;
    storeSetting(MidiInPortValueName, MIDI->InPortIndex, QStringLiteral("Registry saving error!"));
    storeSetting(MidiOutPortValueName, MIDI->OutPortIndex, QStringLiteral("Registry saving error!"));
    if (running)
        btnRunClick(this);
}

void TForm1::chkThruClick(QObject*)
{
    publishFilter();
    storeSetting(MidiThruValueName, chkThru->isChecked() ? 1 : 0, QStringLiteral("Registry saving error!"));
}

void TForm1::publishFilter()
{
    MIDI->PublishFilter(Form2 ? Form2->GetFilterMask() : 0, chkThru->isChecked());
}

void TForm1::btnFilterClick(QObject*)
{
    Form2->exec();
}

void TForm1::btnClearClick(QObject*)
{
    EventsList->Clear();
    MIDI->RestartClock();
    EventsList->resize(kListWidth, EventsList->height());
    m_lostCount->restart();
}

void TForm1::btnAboutClick(QObject*)
{
    TAboutBox AboutBox(this);
    AboutBox.exec();
}

void TForm1::FormKeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers)
{
    if (Key == kSpaceKey)
        btnRunClick(Sender);
}

void TForm1::FormDeactivate(QObject*)
{
    EventsList->Scroll(1, 1);
}

void TForm1::FormClose(QObject*)
{
    // Unhooked before the filter window goes, so no message still in flight reads its boxes.
    if (MIDI)
        MIDI->OnShortMessage = nullptr;
    delete Form2;
    Form2 = nullptr;
}

void TForm1::HandleMidiMessage(QObject*, quint8 Status, quint8 Data1, quint8 Data2)
{
    ::HandleMidiMessage(*this, Status, Data1, Data2);
}

bool TForm1::event(QEvent* e)
{
    routeMidiNotification(e, [this](quintptr handle, quintptr why) { inputLost(handle, why); });
    if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate(this);
    return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent* e)
{
    FormClose(this);
    QMainWindow::closeEvent(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
        return keyPreview(watched, static_cast<QKeyEvent*>(e));
    return QMainWindow::eventFilter(watched, e);
}

bool TForm1::keyPreview(QObject* watched, QKeyEvent* key)
{
    // Only the first delivery of a key, to the focused control of this window, is previewed.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this || target != QApplication::focusWidget())
        return false;
    if (key->type() == QEvent::KeyPress) {
        // Qt's codes for the printable keys are their character codes, as the key codes are.
        quint16 code = key->key() < 0x10000 ? quint16(key->key()) : 0;
        FormKeyDown(this, code, key->modifiers());
    }
    // Space is Run/Stop alone: reaching the focused control too, it would click Clear, tick
    // "MIDI Thru" and store it, or toggle the state a second time on the Run button.
    return key->key() == Qt::Key_Space;
}

bool TForm1::PassedFilter() { return MIDI->ReceivedPassed(); }
void TForm1::InsertRow(quint8 Status, quint8 Data1, quint8 Data2)
{
    EventsList->InsertMessage(Status, Data1, Data2, MIDI->ReceivedTime(), MIDI->ClockStart());
}
int TForm1::RowCount() { return int(EventsList->RowCount()); }
void TForm1::SetListWidth(int width)
{
    // Set again for every row from the 26th on: only a change costs a resize.
    if (EventsList->width() != width)
        EventsList->resize(width, EventsList->height());
}

void TForm1::inputLost(quintptr handle, quintptr why)
{
    // Only the input of this run, and only while it runs: a Stop already done needs no word.
    if (btnRun->text() == QLatin1String("Run") || !MIDI->InOpen || quintptr(MIDI->MidiInHandle) != handle)
        return;
    btnRunClick(this);
    m_lostCount->refresh();
    ShowErrorBox(this,
                 why == mm::InputLostPortGone ? QStringLiteral("The MIDI In port went away.")
                                              : QStringLiteral("The JACK server stopped."),
                 ErrorBoxIcon::Error);
}

void TForm1::storeSetting(const QString& name, qint64 value, const QString& failureText)
{
    if (WriteIntegerSetting(name, value))
        return;
    if (const std::optional<QString> boxText = SettingsFailureBoxText(failureText))
        ShowErrorBox(this, *boxText, ErrorBoxIcon::None);
}
