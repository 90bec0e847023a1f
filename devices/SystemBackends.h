// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI APIs this machine's device lists are built from, in list order.
#pragma once

#include "devices/MidiBackend.h"

#include <memory>
#include <vector>

// Linux: the ALSA sequencer, then JACK. Windows: WinMM, then JACK where it is installed.
std::vector<std::unique_ptr<MidiBackend>> systemMidiBackends();
