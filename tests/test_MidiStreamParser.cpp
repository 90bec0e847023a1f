// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI stream parser of the input hand-off: event sequences in, messages and store bytes out.
#include "devices/MidiStreamParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// What came out, in order: "S:90 3c 64" for a short message, "X:f0 01" for store bytes.
class Recorder {
public:
    // This class and Collect below share no base: parse takes either one, as long as it has
    // shortMessage and sysexBytes of this shape.
    void shortMessage(const unsigned char* bytes, size_t length) { add("S:", bytes, length); }
    void sysexBytes(const unsigned char* bytes, size_t count) { add("X:", bytes, count); }
    std::vector<std::string> items;

private:
    // Each call makes one item, so the expected lists check where the parser cuts its output as
    // well as the bytes: "X:f0 01" and "X:02" differ from "X:f0 01 02".
    void add(const char* kind, const unsigned char* bytes, size_t count)
    {
        std::string text = kind;
        // Room for a space, two hex digits and the closing null; an unsigned char needs no more
        // than two digits.
        char hex[4];
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
            text += hex;
        }
        items.push_back(text);
    }
};

// The events go to one parser in turn, and expected holds the items that all of them together must
// give, in order.
struct Case {
    const char* name;
    std::vector<Bytes> events;
    std::vector<std::string> expected;
};

// A sysex stays open across events and real-time bytes until 0xF7 or another status byte. In
// "clock and a note between sysex chunks", 0xF8 leaves it open and 02 03 are still stored; the
// note ends it, so the later 04 and F7 come out as short messages. An event exactly as long as its
// first byte's message skips this splitting: C0 F8 stays whole, while the F8 within 90 3C F8 64
// goes out ahead.
const Case Cases[] = {
    {"note on", {{0x92, 0x3C, 0x64}}, {"S:92 3c 64"}},
    {"two messages in one event", {{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}}, {"S:90 3c 64", "S:80 3c 00"}},
    {"program change and channel pressure take one data byte",
     {{0xC5, 0x10, 0xD1, 0x40, 0xB0, 0x07, 0x64}},
     {"S:c5 10", "S:d1 40", "S:b0 07 64"}},
    {"system common lengths", {{0xF1, 0x23, 0xF2, 0x01, 0x02, 0xF3, 0x05, 0xF6}}, {"S:f1 23", "S:f2 01 02", "S:f3 05", "S:f6"}},
    {"undefined system common stands alone", {{0xF4, 0x01}}, {"S:f4", "S:01"}},
    {"clock alone", {{0xF8}}, {"S:f8"}},
    {"an empty event is skipped", {{}, {0xF8}}, {"S:f8"}},
    {"a whole sysex", {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, {"X:f0 7e 7f 06 01 f7"}},
    {"sysex over three events", {{0xF0, 0x01, 0x02}, {0x03, 0x04}, {0x05, 0xF7}}, {"X:f0 01 02", "X:03 04", "X:05 f7"}},
    {"real-time bytes inside sysex are messages of their own",
     {{0xF0, 0x01, 0xF8, 0x02, 0xFE, 0xF7}},
     {"X:f0 01", "S:f8", "X:02", "S:fe", "X:f7"}},
    {"clock and a note between sysex chunks",
     {{0xF0, 0x01}, {0xF8}, {0x02, 0x03}, {0x90, 0x3C, 0x64}, {0x04, 0xF7}},
     {"X:f0 01", "S:f8", "X:02 03", "S:90 3c 64", "S:04", "S:f7"}},
    {"unterminated sysex then notes",
     {{0xF0, 0x01, 0x02}, {0x90, 0x3C, 0x64}, {0x91, 0x3D, 0x65}},
     {"X:f0 01 02", "S:90 3c 64", "S:91 3d 65"}},
    {"a status byte in the same event ends sysex", {{0xF0, 0x01, 0x90, 0x3C, 0x64}}, {"X:f0 01", "S:90 3c 64"}},
    {"a new sysex ends the old one", {{0xF0, 0x01, 0xF0, 0x02, 0xF7}}, {"X:f0 01", "X:f0 02 f7"}},
    {"data bytes after an ended sysex are not stored", {{0xF0, 0x01, 0xF7, 0x05, 0x06}}, {"X:f0 01 f7", "S:05 06"}},
    {"a stray end of sysex passes alone", {{0xF7}}, {"S:f7"}},
    {"data bytes without status pass as they came, three at most",
     {{0x3C, 0x40}, {0x01, 0x02, 0x03, 0x04, 0x05}},
     {"S:3c 40", "S:01 02 03", "S:04 05"}},
    {"no running status", {{0x90, 0x3C, 0x64, 0x3E, 0x64}}, {"S:90 3c 64", "S:3e 64"}},
    {"a message cut short by the event's end keeps what it has", {{0x90, 0x3C}, {0x64}}, {"S:90 3c", "S:64"}},
    {"a message cut short by a status byte", {{0x90, 0x3C, 0x80, 0x3C, 0x00}}, {"S:90 3c", "S:80 3c 00"}},
    {"real-time inside a note goes first, the note goes on", {{0x90, 0x3C, 0xF8, 0x64}}, {"S:f8", "S:90 3c 64"}},
    {"an event that is one message passes whole, top-bit data bytes too",
     {{0xB2, 0x80, 0x05}, {0x90, 0xFF, 0x80}, {0xC0, 0xF8}, {0xF2, 0x80, 0xF7}, {0xF1, 0xF0}},
     {"S:b2 80 05", "S:90 ff 80", "S:c0 f8", "S:f2 80 f7", "S:f1 f0"}},
    {"a whole message ends a sysex, a real-time byte alone does not",
     {{0xF0, 0x01}, {0xFF}, {0x02}, {0xB0, 0x80, 0x00}, {0x03}},
     {"X:f0 01", "S:ff", "X:02", "S:b0 80 00", "S:03"}},
    {"an event shorter or longer than its message is read as a stream",
     {{0xB2, 0x80}, {0xB2, 0x80, 0x05, 0x06}, {0xB2}},
     {"S:b2", "S:80", "S:b2", "S:80 05 06", "S:b2"}},
};

TEST(MidiStreamParser, SplitsEventsIntoMessagesAndStoreBytes)
{
    for (const Case& c : Cases) {
        // A new parser for each case, since a sysex left open by one would swallow the data bytes
        // of the next; within a case it must stay the same one to carry that state between events.
        MidiStreamParser parser;
        Recorder out;
        // An empty event arrives with length 0 and perhaps a null pointer, which data() of an
        // empty vector may return.
        for (const Bytes& event : c.events)
            parser.parse(event.data(), event.size(), out);
        EXPECT_EQ(out.items, c.expected) << c.name;
    }
}

// The length counts the status byte: 0x90 with two data bytes gives 3, 0xC0 with one gives 2. For
// 0xF0, whose message has no fixed length, the answer is 1.
TEST(MidiMessageLength, FollowsTheStatusByte)
{
    struct Case {
        unsigned char status;
        size_t length;
    };
    // The values sit at the edges where the length changes, such as 0xBF to 0xC0 and 0xDF to 0xE0.
    const Case cases[] = {
        {0x80, 3}, {0x9F, 3}, {0xAF, 3}, {0xB0, 3}, {0xBF, 3}, {0xC0, 2}, {0xCF, 2}, {0xD0, 2}, {0xDF, 2},
        {0xE0, 3}, {0xEF, 3}, {0xF0, 1}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 1}, {0xF5, 1}, {0xF6, 1},
        {0xF7, 1}, {0xF8, 1}, {0xF9, 1}, {0xFA, 1}, {0xFD, 1}, {0xFE, 1}, {0xFF, 1},
        // A data byte has no kind.
        {0x00, 0}, {0x3C, 0}, {0x7F, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiMessageLength(c.status), c.length) << std::hex << int(c.status);
}

TEST(MidiStreamParser, NoByteIsLostOrMadeUp)
{
    // Whatever the split into events, the bytes out are the bytes in (real-time bytes may move
    // ahead of the message they interrupt).
    Bytes stream;
    // A fixed formula gives the same mix of status and data bytes on each run, beginning 0x00,
    // 0xEF, 0xDE; the slow i / 13 term keeps it from repeating every 256 bytes.
    for (int i = 0; i < 4000; ++i)
        stream.push_back(static_cast<unsigned char>((i * 7919 + i / 13) % 256));
    // From one byte per event, where no message arrives whole, up to the entire stream as a single
    // event.
    for (size_t chunk : {size_t(1), size_t(2), size_t(5), size_t(64), stream.size()}) {
        MidiStreamParser parser;
        Bytes out;
        struct Collect {
            Bytes& out;
            void shortMessage(const unsigned char* b, size_t n) { out.insert(out.end(), b, b + n); }
            void sysexBytes(const unsigned char* b, size_t n) { out.insert(out.end(), b, b + n); }
        } collect{out};
        // The last piece may be short: with chunks of 64, 62 of them cover 3968 bytes and min cuts
        // the last to 32, so that parse does not read past the end.
        for (size_t at = 0; at < stream.size(); at += chunk)
            parser.parse(stream.data() + at, std::min(chunk, stream.size() - at), collect);
        // Sorting leaves the order out of the comparison but keeps how often each value occurs.
        // Nothing tells the parser that the stream is over, so a byte it held back after the last
        // event would count as lost.
        Bytes sortedIn = stream, sortedOut = out;
        std::sort(sortedIn.begin(), sortedIn.end());
        std::sort(sortedOut.begin(), sortedOut.end());
        EXPECT_EQ(sortedOut, sortedIn) << "events of " << chunk;
    }
}

} // namespace
