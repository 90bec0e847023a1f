// SPDX-License-Identifier: GPL-3.0-or-later
// The port lists one MIDI API reports through RtMidi, read by clients that live as long as it.
#pragma once

#include "devices/PortEnumeration.h"
#include "devices/RtMidiApi.h"

#include <memory>

std::unique_ptr<PortEnumeration> makeRtMidiPortEnumeration(RtMidiApi api);
