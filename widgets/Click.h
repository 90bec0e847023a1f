// SPDX-License-Identifier: GPL-3.0-or-later
// Connects a control's click event to a handler that takes the control as Sender.
#pragma once

#include "widgets/RadioGroup.h"

#include <QCheckBox>

// A check box's click handler runs once for every change of its ticked state, by the user
// or from code, synchronously, also while the box is disabled; it never runs otherwise.
// Connect after the form is built, so that loading the form data runs no handler.
template <class Receiver>
void ConnectClick(QCheckBox* box, Receiver* receiver, void (Receiver::*handler)(QObject* Sender))
{
    QObject::connect(box, &QCheckBox::toggled, receiver, [box, receiver, handler] { (receiver->*handler)(box); });
}

// A radio group's click handler runs whenever its ItemIndex changes.
template <class Receiver>
void ConnectClick(RadioGroup* group, Receiver* receiver, void (Receiver::*handler)(QObject* Sender))
{
    QObject::connect(group, &RadioGroup::OnClick, receiver, [group, receiver, handler] { (receiver->*handler)(group); });
}
