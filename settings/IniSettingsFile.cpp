// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and edits the INI text of the settings file in the form QSettings writes and reads.
#include "settings/IniSettingsFile.h"

#include <QList>

#include <algorithm>

namespace {

// Top-level values live before any section or in "[General]"; "[%General]" is a group of that name.
bool IsTopLevelSection(const QByteArray& trimmedLine)
{
    return trimmedLine.mid(1, trimmedLine.size() - 2).trimmed().compare("general", Qt::CaseInsensitive) == 0;
}

bool IsSectionHeader(const QByteArray& trimmedLine)
{
    return trimmedLine.startsWith('[') && trimmedLine.endsWith(']');
}

bool IsKeyCharacter(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')
        || ch == u'_' || ch == u'-' || ch == u'.';
}

// Keys are escaped as QSettings does: "MIDI Thru" is stored as "MIDI%20Thru".
QByteArray EscapedKey(const QString& key)
{
    QByteArray escaped;
    for (const QChar ch : key) {
        const char16_t code = ch.unicode();
        if (IsKeyCharacter(code))
            escaped += char(code);
        else if (code <= 0xFF)
            escaped += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        else
            escaped += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
    }
    return escaped;
}

QString UnescapedKey(const QByteArray& escaped)
{
    QString key;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const bool isWide = escaped[i] == '%' && escaped.mid(i + 1, 1) == "U";
        const qsizetype digitCount = isWide ? 4 : 2;
        const qsizetype digitsStart = i + (isWide ? 2 : 1);
        bool isHex = false;
        const uint code = escaped.mid(digitsStart, digitCount).toUInt(&isHex, 16);
        if (escaped[i] == '%' && isHex && escaped.mid(digitsStart, digitCount).size() == digitCount) {
            key += QChar(char16_t(code));
            i = digitsStart + digitCount - 1;
        } else {
            key += QLatin1Char(escaped[i]);
        }
    }
    return key;
}

struct IniEntry {
    qsizetype lineIndex;
    QString key;
    QByteArray rawValue;
};

// The key lines of the top-level section, in file order.
QList<IniEntry> TopLevelEntries(const QList<QByteArray>& lines)
{
    QList<IniEntry> entries;
    bool inTopLevel = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (IsSectionHeader(line)) {
            inTopLevel = IsTopLevelSection(line);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inTopLevel || line.startsWith(';') || equals <= 0)
            continue;
        entries.append({i, UnescapedKey(line.left(equals).trimmed()), line.mid(equals + 1).trimmed()});
    }
    return entries;
}

bool IsHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// The value of `ch` as a digit of `base` (8 or 16), or -1.
int DigitValue(char ch, int base)
{
    const int value = ch >= '0' && ch <= '9' ? ch - '0'
        : ch >= 'a' && ch <= 'f'             ? ch - 'a' + 10
        : ch >= 'A' && ch <= 'F'             ? ch - 'A' + 10
                                             : -1;
    return value < base ? value : -1;
}

// The text a backslash escape stands for; `i` is at the character after the backslash and is left
// at the escape's last character. A number takes every digit that follows, as QSettings reads it:
// "\x1" and "\x01" are both U+0001, "\101" is "A", and "\x" without a digit stands for nothing.
QByteArray EscapedText(const QByteArray& rawValue, qsizetype& i)
{
    const char escaped = rawValue[i];
    const int base = escaped == 'x' ? 16 : DigitValue(escaped, 8) >= 0 ? 8 : 0;
    if (base == 0) {
        switch (escaped) {
        case 'a': return "\a";
        case 'b': return "\b";
        case 'f': return "\f";
        case 'n': return "\n";
        case 'r': return "\r";
        case 't': return "\t";
        case 'v': return "\v";
        default: return QByteArray(1, escaped);
        }
    }
    const qsizetype digitsStart = base == 16 ? i + 1 : i;
    uint code = 0;
    qsizetype end = digitsStart;
    for (; end < rawValue.size() && DigitValue(rawValue[end], base) >= 0; ++end)
        code = code * uint(base) + uint(DigitValue(rawValue[end], base));
    i = end - 1;
    return end == digitsStart ? QByteArray() : QString(QChar(char16_t(code))).toUtf8();
}

// The text of a value: quotes group, backslash escapes, an unquoted comma makes a list and an
// unquoted semicolon starts a comment.
std::optional<QString> DecodedValue(const QByteArray& rawValue)
{
    QByteArray text;
    qsizetype quotedOrEscapedEnd = 0; // trailing blanks are trimmed only outside quotes and escapes
    bool inQuotes = false;
    for (qsizetype i = 0; i < rawValue.size(); ++i) {
        const char ch = rawValue[i];
        if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == '\\' && i + 1 < rawValue.size()) {
            ++i;
            text += EscapedText(rawValue, i);
            quotedOrEscapedEnd = text.size();
        } else if (!inQuotes && ch == ',') {
            return std::nullopt;
        } else if (!inQuotes && ch == ';') {
            break;
        } else {
            text += ch;
            if (inQuotes)
                quotedOrEscapedEnd = text.size();
        }
    }
    while (text.size() > quotedOrEscapedEnd && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    const QString value = QString::fromUtf8(text);
    if (value.startsWith(QLatin1String("@@")))
        return value.mid(1);
    if (value.startsWith(u'@'))
        return std::nullopt;
    return value;
}

bool NeedsQuotes(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    for (const QChar ch : text) {
        if (ch == u',' || ch == u';' || ch == u'"' || ch == u'=' || ch == u'\\' || ch.unicode() < 0x20)
            return true;
    }
    return false;
}

QByteArray EncodedValue(const QString& valueText)
{
    const QString text = valueText.startsWith(u'@') ? u'@' + valueText : valueText;
    if (!NeedsQuotes(text))
        return text.toUtf8();
    // Escaped as text and made UTF-8 whole, so that a character beyond U+FFFF keeps both halves.
    QString encoded = QStringLiteral("\"");
    // Other control characters as QSettings writes them ("\x1"); a hex digit right after one is
    // escaped too, or it would read as part of the number.
    bool afterNumber = false;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        const bool isNumber = (code < 0x20 && code != u'\n' && code != u'\r' && code != u'\t')
            || (afterNumber && IsHexDigit(code));
        if (isNumber)
            encoded += QStringLiteral("\\x") + QString::number(code, 16);
        else if (code == u'"')
            encoded += QStringLiteral("\\\"");
        else if (code == u'\\')
            encoded += QStringLiteral("\\\\");
        else if (code == u'\n')
            encoded += QStringLiteral("\\n");
        else if (code == u'\r')
            encoded += QStringLiteral("\\r");
        else if (code == u'\t')
            encoded += QStringLiteral("\\t");
        else
            encoded += ch;
        afterNumber = isNumber;
    }
    return (encoded + u'"').toUtf8();
}

} // namespace

std::optional<QString> FindIniValue(const QByteArray& fileText, const QString& valueName)
{
    const QList<IniEntry> entries = TopLevelEntries(fileText.split('\n'));
    // A later line of the same name overrides an earlier one, as QSettings reads it.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->key == valueName)
            return DecodedValue(entry->rawValue);
    }
    return std::nullopt;
}

QByteArray WithIniValue(const QByteArray& fileText, const QString& valueName, const QString& valueText)
{
    const QByteArray newLine = EscapedKey(valueName) + '=' + EncodedValue(valueText);

    QList<QByteArray> lines = fileText.isEmpty() ? QList<QByteArray>() : fileText.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QList<IniEntry> entries = TopLevelEntries(lines);
    auto existing = std::find_if(entries.crbegin(), entries.crend(),
                                 [&](const IniEntry& entry) { return entry.key == valueName; });
    if (existing != entries.crend()) {
        lines[existing->lineIndex] = newLine;
    } else {
        const auto general = std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray& line) {
            return IsSectionHeader(line.trimmed()) && IsTopLevelSection(line.trimmed());
        });
        if (general != lines.cend()) {
            lines.insert(general - lines.cbegin() + 1, newLine);
        } else {
            // Lines above the first section are top-level too, so they stay in [General].
            lines.insert(0, newLine);
            lines.insert(0, "[General]");
            if (lines.size() > 2 && IsSectionHeader(lines[2].trimmed()))
                lines.insert(2, QByteArray());
        }
    }
    return lines.join('\n') + '\n';
}
