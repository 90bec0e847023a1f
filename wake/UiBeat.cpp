// SPDX-License-Identifier: GPL-3.0-or-later
// The UI thread's one clock while input flows: the beats of the wake, which the list and the
// status fields follow instead of timers of their own.
#include "wake/UiBeat.h"

UiBeat& UiBeat::instance()
{
    static UiBeat beat;
    return beat;
}
