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
#include "settings/RegUtils.h"
#include "tests/support/TempSettings.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A message of `length` bytes from F0 to F7 with manufacturer `id` and counting data bytes.
Bytes Sysex(unsigned char Id, size_t Length)
{
    Bytes Message(Length);
    Message.front() = 0xF0;
    Message[1] = Id;
    for (size_t I = 2; I + 1 < Length; ++I)
        Message[I] = static_cast<unsigned char>(I % 0x80);
    Message.back() = 0xF7;
    return Message;
}

// Holds back the driver's sysex buffers after the first one, so that a message stays half-arrived.
class HoldBackAfterFirstBuffer : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != MidiNotifyEvent::eventType()
            || static_cast<MidiNotifyEvent*>(Event)->message() != mm::MM_MIM_LONGDATA)
            return false;
        return Passed++ > 0;
    }

private:
    int Passed = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_sysex <picture.png>\n");
        return 2;
    }
    TempSettings Settings;
    VirtualMidiDevices Devices;
    Devices.addInputDevice(QStringLiteral("Synth In"));
    Devices.addOutputDevice(QStringLiteral("Synth Out"));
    WriteIntegerSetting(MidiInPortValueName, 0);
    WriteIntegerSetting(MidiOutPortValueName, 0);
    MidiUnit Unit(Devices);
    TForm1 Form;
    Form1 = &Form;
    Form.show();
    Form.btnRun->click();

    const std::vector<Bytes> Complete{
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        Sysex(0x41, 600),
        {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
        {0xF0, 0x00, 0x20, 0x33, 0x01, 0x48, 0x65, 0x6C, 0x6C, 0x6F, 0xF7},
        Sysex(0x43, 1034),
        {0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7},
    };
    for (const Bytes& Message : Complete)
        Devices.sendInput(0, Message);
    QTest::qWait(200);
    HoldBackAfterFirstBuffer Gate;
    Form.installEventFilter(&Gate);
    Devices.sendInput(0, Sysex(0x42, 600));
    QTest::qWait(200);

    QApplication::setActiveWindow(&Form);
    if (!QTest::qWaitForWindowActive(&Form)) {
        std::fprintf(stderr, "picture_sysex: the monitor window did not become active\n");
        return 1;
    }
    QTest::keyClick(&Form, Qt::Key_E, Qt::ControlModifier);
    auto* Window = Form.findChild<SysexWindow*>();
    if (!Window || !Window->isVisible()) {
        std::fprintf(stderr, "picture_sysex: the System Exclusive window did not open\n");
        return 1;
    }
    Window->messageList()->setCurrentIndex(Window->messageList()->model()->index(4, 0));
    QTest::qWait(100);
    const bool Saved = Window->grab().save(QString::fromLocal8Bit(argv[1]));
    Form.btnRun->click();
    Form.removeEventFilter(&Gate);
    Form1 = nullptr;
    return Saved ? 0 : 1;
}
