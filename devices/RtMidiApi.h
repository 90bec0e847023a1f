// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI APIs reached through RtMidi.
#pragma once

enum class RtMidiApi { AlsaSequencer, WindowsMultimedia };
