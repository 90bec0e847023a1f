// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed texts that turn message bytes into words: note names, message types, controller names.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

// Pitch classes from C upwards, sharps for the black keys; indexed by note number mod 12.
inline constexpr std::array<QStringView, 12> NoteNames = {
    u"C", u"C#", u"D", u"D#", u"E", u"F", u"F#", u"G", u"G#", u"A", u"A#", u"B",
};

// Type texts of the channel messages, indexed by (status >> 4) - 8.
// A Note On with velocity 0 is shown as a Note Off.
inline constexpr std::array<QStringView, 7> ChannelMessageTypes = {
    u"Note Off", u"Note On", u"Key Aftertouch", u"Control Change",
    u"ProgramChange", u"Channel Aftertouch", u"Pitch Bend",
};

// Type texts of the system messages, indexed by status - 0xF0. The four status bytes that
// MIDI leaves undefined get a Type text of their own, so their dashes stand under Chn,
// Value 1 and Value 2 like those of every other system message.
inline constexpr std::array<QStringView, 16> SystemMessageTypes = {
    u"System exclusive", u"Quarter frame", u"Song position", u"Song select",
    u"Undefined", u"Undefined", u"Tune request", u"End of exclusive",
    u"Clock", u"Undefined", u"Start", u"Continue",
    u"Stop", u"Undefined", u"Active Sensing", u"System Reset",
};

// Controller texts, indexed by controller number; each begins with the number itself.
// Unnamed controllers are the bare number, a few of them with one trailing blank.
inline constexpr std::array<QStringView, 128> ControllerNames = {
    u"00 Bank Sel. MSB", u"01 Mod. Wheel MSB", u"02 Breath Ctrl. MSB", u"03",
    u"04 Foot Ctrl. MSb", u"05 Port. Time MSB", u"06 Data Entry MSB", u"07 Volume MSB",
    u"08 Balance MSB", u"09 ", u"10 Pan MSB", u"11 Expression MSB",
    u"12 Effect Ctrl. 1 MSB", u"13 Effect Ctrl. 2 MSB", u"14", u"15",
    u"16 Gen. Purp. 1", u"17 Gen. Purp. 2", u"18 Gen. Purp. 3", u"19 Gen. Purp. 4",
    u"20", u"21", u"22", u"23",
    u"24", u"25", u"26", u"27",
    u"28", u"29", u"30", u"31",
    u"32 Bank Sel. LSB", u"33 Mod. Wheel LSB", u"34 Breath Ctrl. LSB", u"35 ",
    u"36 Foot Ctrl. LSB", u"37 Port. Time LSB", u"38 Data Entry LSB", u"39 Volume LSB",
    u"40 Balance LSB", u"41 ", u"42 Pan LSB", u"43 Expression LSB",
    u"44 Effect Ctrl. 1 LSB", u"45 Effect Ctrl. 2 LSB", u"46", u"47",
    u"48", u"49", u"50", u"51",
    u"52", u"53", u"54", u"55",
    u"56", u"57", u"58", u"59",
    u"60", u"61", u"62", u"63",
    u"64 Sustain (on/off)", u"65 Portamento (on/off)", u"66 Sostenuto (on/off)", u"67 Soft Pedal (on/off)",
    u"68 Legato (on/off)", u"69 Hold 2 (on/off)", u"70 Variation", u"71 Timbre",
    u"72 Realase Time", u"73 Attack Time", u"74 Brightness", u"75 Control 6",
    u"76 Control 7", u"77 Control 8", u"78 Control 9", u"79 Control 10",
    u"80 ", u"81 ", u"82 ", u"83 ",
    u"84", u"85", u"86", u"87",
    u"88", u"89", u"90", u"91 Reverb Level",
    u"92 Tremolo Level", u"93 Chorus Level", u"94 Celeste Level", u"95 Phase Level",
    u"96 Data Inc", u"97 Data Dec", u"98 NRPN LSB", u"99 NRPN MSB",
    u"100 RPN LSB", u"101 RPN MSB", u"102", u"103",
    u"104", u"105", u"106", u"107",
    u"108", u"109", u"110", u"111",
    u"112", u"113", u"114", u"115",
    u"116", u"117", u"118", u"119",
    u"120 All Sound Off", u"121 All Controllers Off", u"122 Local (on/off)", u"123 All Notes Off",
    u"124 Omni Mode Off", u"125 Omni Mode On", u"126 Mono Mode", u"127 Poly Mode",
};

// The text that stands for a table entry, without copying it.
inline QString TableText(QStringView Entry)
{
    return QString::fromRawData(Entry.data(), Entry.size());
}

// The controller text of a control change; the empty text for a number past the table.
inline QString ControllerName(int Index)
{
    if (Index < 0 || Index >= int(ControllerNames.size()))
        return {};
    return TableText(ControllerNames[Index]);
}
