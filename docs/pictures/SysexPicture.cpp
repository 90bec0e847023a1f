// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the README's picture of the System Exclusive window: the real monitor window over the
// virtual driver, fed messages of the kinds the window tells apart, one of them still arriving,
// with a long one selected.
//   picture_sysex <picture.png>
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/Main.h"
#include "sysex/SysexWindow.h"
#include "widgets/BitBtn.h"
#include "devices/MidiNotifyEvent.h"
#include "tests/support/RunningMonitor.h"
#include "tests/support/SysexMessage.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Holds back the driver's sysex buffers after the first one, so that a message stays half-arrived.
class HoldBackAfterFirstBuffer : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != MidiNotifyEvent::eventType()
            || static_cast<MidiNotifyEvent*>(event)->message() != mm::MM_MIM_LONGDATA)
            return false;
        return m_passed++ > 0;
    }

private:
    int m_passed = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_sysex <picture.png>\n");
        return 2;
    }
    RunningMonitor monitor({.input = QStringLiteral("Synth In"), .start = {.show = true}});
    VirtualMidiDevices& devices = monitor.devices;
    TForm1& form = *monitor.form;

    const std::vector<Bytes> complete{
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        sysexMessage(0x41, 600),
        {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
        {0xF0, 0x00, 0x20, 0x33, 0x01, 0x48, 0x65, 0x6C, 0x6C, 0x6F, 0xF7},
        sysexMessage(0x43, 1034),
        {0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7},
    };
    // A dump requested message by message, a little over a second apart.
    quint64 arrivalUs = 0;
    for (const Bytes& message : complete)
        devices.sendInput(0, message, arrivalUs += 1'234'567);
    QTest::qWait(200);
    HoldBackAfterFirstBuffer gate;
    form.installEventFilter(&gate);
    devices.sendInput(0, sysexMessage(0x42, 600), arrivalUs += 1'234'567);
    QTest::qWait(200);

    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fprintf(stderr, "picture_sysex: the monitor window did not become active\n");
        return 1;
    }
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    auto* window = form.findChild<SysexWindow*>();
    if (!window || !window->isVisible()) {
        std::fprintf(stderr, "picture_sysex: the System Exclusive window did not open\n");
        return 1;
    }
    window->messageList()->selectionModel()->setCurrentIndex(
        window->messageList()->model()->index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::qWait(100);
    const bool saved = window->grab().save(QString::fromLocal8Bit(argv[1]));
    form.btnRun->click();
    form.removeEventFilter(&gate);
    return saved ? 0 : 1;
}
