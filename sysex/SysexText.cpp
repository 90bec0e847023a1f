// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that show captured system-exclusive messages: counts, manufacturer, hex and dump lines.
#include "sysex/SysexText.h"

#include <QLocale>

namespace {

// Turns counts, lengths and raw message bytes into the strings shown to the user. The functions
// keep no state of their own: they take plain numbers or a pointer with a count. The hex texts go
// through appendHex(), so a byte is two upper-case digits in the lists, the dump and the copied
// text alike.
constexpr char HexDigits[] = "0123456789ABCDEF";

QString grouped(qsizetype number)
{
    // Fixed to US English, so 1284 reads "1,284" whatever the system's locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(qlonglong(number));
}

QString counted(qsizetype number, const char* one, const char* many)
{
    return grouped(number) + u' ' + QLatin1String(number == 1 ? one : many);
}

void appendHex(QString& text, unsigned char byte)
{
    // The high nibble goes first: F7 gives 'F', then '7'.
    text += QLatin1Char(HexDigits[byte >> 4]);
    text += QLatin1Char(HexDigits[byte & 0x0F]);
}

} // namespace

QString SysexStoreText(qsizetype messages, qsizetype bytes)
{
    if (bytes == 0)
        return {};
    return QStringLiteral("SysEx: ") + counted(messages, "message", "messages") + QStringLiteral(", ")
           + counted(bytes, "byte", "bytes");
}

QString SysexLengthText(qsizetype length, SysexEnding ending)
{
    switch (ending) {
    case SysexEnding::Incomplete: return grouped(length) + QStringLiteral(" (incomplete)");
    case SysexEnding::Damaged: return grouped(length) + QStringLiteral(" (damaged)");
    case SysexEnding::Complete: break;
    }
    return grouped(length);
}

QString SysexBrokenSaveQuestion(qsizetype broken, qsizetype chosen)
{
    QString which;
    if (chosen == 1)
        which = QStringLiteral("The message is");
    else if (broken == chosen)
        which = QStringLiteral("All %1 messages are").arg(grouped(chosen));
    else
        which = QStringLiteral("%1 of the %2 messages are").arg(grouped(broken), grouped(chosen));
    return which + QStringLiteral(" incomplete or damaged, and a .syx file is meant to hold whole messages.");
}

QString SysexManufacturerText(const char* message, qsizetype length)
{
    // Plain char may be signed, and F0 would then be negative and never equal 0xF0.
    const auto* bytes = reinterpret_cast<const unsigned char*>(message);
    // An ID is a data byte, at most 7F, so F0 F7 gives no text.
    if (length < 2 || bytes[0] != 0xF0 || bytes[1] > 0x7F)
        return {};
    switch (bytes[1]) {
    case 0x7E: return QStringLiteral("7E Universal Non-Real Time");
    case 0x7F: return QStringLiteral("7F Universal Real Time");
    // A 00 opens a three-byte ID, cut short if the message is: F0 00 20 alone gives "00 20".
    case 0x00: return SysexHexText(message + 1, std::min<qsizetype>(3, length - 1));
    default: return SysexHexText(message + 1, 1);
    }
}

QString SysexHexText(const char* bytes, qsizetype count)
{
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            text += u' ';
        appendHex(text, static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

QString SysexFirstBytesText(const char* message, qsizetype length, qsizetype shown)
{
    if (length <= shown)
        return SysexHexText(message, length);
    return SysexHexText(message, shown) + QStringLiteral(" ...");
}

QString SysexDumpLine(qsizetype offset, const char* bytes, qsizetype count)
{
    // Offset 416 becomes "000001A0 ".
    QString line = QStringLiteral("%1 ").arg(offset, 8, 16, QLatin1Char('0')).toUpper();
    for (qsizetype i = 0; i < SysexDumpWidth; ++i) {
        line += i == SysexDumpWidth / 2 ? QStringLiteral("  ") : QStringLiteral(" ");
        if (i < count)
            appendHex(line, static_cast<unsigned char>(bytes[i]));
        else
            line += QStringLiteral("  ");
    }
    line += QStringLiteral("  ");
    for (qsizetype i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        line += byte >= 0x20 && byte < 0x7F ? QLatin1Char(char(byte)) : QLatin1Char('.');
    }
    return line;
}
