// SPDX-License-Identifier: GPL-3.0-or-later
// What a driver thread needs to take the filter's verdict on each message as it arrives, and to
// echo a passing one: the word the UI thread publishes and the rule that reads it.
#pragma once

#include <QtGlobal>

#include <atomic>

// The word: the filter window's 24-bit mask in the low bits, ThruOnBit above them. The UI thread
// alone writes it, whenever a box, a preset or "MIDI Thru" changes; a driver thread reads it once
// per message, so a change applies from the next message on.
struct ThruRule {
    static constexpr quint32 ThruOnBit = quint32{1} << 24;
    static constexpr quint32 MaskBits = ThruOnBit - 1;

    const std::atomic<quint32>* word = nullptr;
    // Whether a message with this status byte passes the boxes of `mask`; runs on the driver
    // thread, so it never blocks, locks or allocates.
    bool (*passes)(quint32 mask, quint8 status) = nullptr;
};

// The verdict on one message, taken from the rule at the moment it arrived.
struct ThruVerdict {
    bool listed = true; // it passed the filter
    bool echoed = false; // it passed and thru was on
};

// Without a rule every message is listed and none echoed.
inline ThruVerdict JudgeMessage(const ThruRule* rule, quint8 status)
{
    if (!rule || !rule->word || !rule->passes)
        return {};
    const quint32 word = rule->word->load(std::memory_order_acquire);
    const bool listed = rule->passes(word & ThruRule::MaskBits, status);
    return {listed, listed && (word & ThruRule::ThruOnBit) != 0};
}
