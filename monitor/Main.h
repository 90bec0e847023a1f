// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window: start-up and shutdown, Run/Stop, the commands, and every received message.
#pragma once

#include "monitor/core/MessageHandler.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class TForm1;
}
class QCheckBox;
class QComboBox;
class QStatusBar;
class QWidget;
class EventList;
class LostCountField;
class PortNameNotice;
class TBitBtn;
class TForm2;

class TForm1 : public QMainWindow, private MessageHandlerHost {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, under their own names.
    EventList* EventsList;
    QWidget* ToolBar1;
    QWidget* ToolButton1;
    QStatusBar* StatusBar1;
    TBitBtn* btnSetup;
    TBitBtn* btnRun;
    TBitBtn* btnClear;
    QCheckBox* chkThru;
    QWidget* ToolButton2;
    QComboBox* ccNames;
    QWidget* ToolButton3;
    TBitBtn* btnAbout;
    TBitBtn* btnFilter;
    QWidget* ToolButton4;
    TBitBtn* BitBtn1;
    QWidget* ToolButton5;

    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender);
    void FormDeactivate(QObject* Sender);
    void FormKeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift);
    void btnSetupClick(QObject* Sender);
    void btnFilterClick(QObject* Sender);
    void btnRunClick(QObject* Sender);
    void btnClearClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void chkThruClick(QObject* Sender);
    void HandleMidiMessage(QObject* Sender, quint8 Status, quint8 Data1, quint8 Data2);

protected:
    // The window procedure: routes the input device's notifications, then passes every event on.
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool PassedFilter() override;
    void InsertRow(quint8 Status, quint8 Data1, quint8 Data2) override;
    int RowCount() override;
    void SetListWidth(int width) override;

    void storeSetting(const QString& name, qint64 value, const QString& failureText);
    // The boxes and "MIDI Thru" as they stand, to the driver threads that judge and echo.
    void publishFilter();
    void storePortNames();
    // The stored indices named other devices at Run: use the ones the chosen names are at now.
    void switchPorts(qint32 in, qint32 out);
    // The API lost the open input for good (its server stopped): stop as Stop would, and say so.
    void inputLost(quintptr handle, quintptr why);
    bool keyPreview(QObject* watched, QKeyEvent* key);

    std::unique_ptr<Ui::TForm1> ui;
    LostCountField* m_lostCount;
    PortNameNotice* m_portNameNotice;
};

extern TForm1* Form1;
