// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store against a real settings file in a temporary configuration folder.
#include "settings/RegUtils.h"

#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the settings store's reads and writes against an INI file in a temporary configuration
// folder. Values go in through the store, as raw bytes or through QSettings, which plays another
// program sharing the file; they are then compared as store results, as file bytes and as
// QSettings sees them. A failed read has to fall back to the caller's default, and a failed write
// has to leave the file as it was or not create it. AllValueNames builds its list once, four fixed
// names and then one per preset, for tests that cover the whole set.
const QStringList& AllValueNames()
{
    static const QStringList names = [] {
        QStringList list{MidiThruValueName, MidiInPortValueName, MidiOutPortValueName,
                         CurrentPresetValueName};
        for (int preset = 0; preset < PresetCount; ++preset)
            list << PresetValueName(preset);
        return list;
    }();
    return names;
}

// Walks the tree depth first and returns bare names without their paths. Hidden entries count too,
// so a leftover lock or temporary file would show. Leaving out "." and ".." keeps the recursion
// from running in circles.
QStringList EverythingUnder(const QString& folder)
{
    QStringList found;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        found << entry.fileName();
        if (entry.isDir())
            found << EverythingUnder(entry.filePath());
    }
    return found;
}

// A file replaced by a write is a new file on disk.
ino_t FileIdentity(const QString& path)
{
    struct stat info {};
    // The inode number stays when a file is rewritten in place and changes when another file is
    // renamed over it. A path that cannot be examined gives 0.
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(RegUtils, ValueNamesAreTheStoredOnes)
{
    // Preset names count from 0. These literals pin the names on disk: a changed name would leave
    // values already stored under the old one unread.
    EXPECT_EQ(PresetValueName(0), "Preset0");
    EXPECT_EQ(PresetValueName(9), "Preset9");
    EXPECT_EQ(SettingsKeyPath, "Software\\VIDedi\\DA ZIDA Vevuzav 2");
}

TEST(RegUtils, FirstStartReadsEveryDefaultAndCreatesNothing)
{
    TempSettings settings;
    for (const QString& name : AllValueNames()) {
        // Starts with a recognisable value, so that the check after the failed read can see
        // whether the variable was touched.
        SettingValue value = qint32(5);
        EXPECT_FALSE(ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, name, value)) << qPrintable(name);
        EXPECT_EQ(value, SettingValue(qint32(5))) << "a failed read leaves the value untouched";
        EXPECT_EQ(ReadIntegerSetting(name, -7), -7) << qPrintable(name);
    }
    // Reading must leave no trace: no file, no folder and no lock.
    EXPECT_EQ(EverythingUnder(settings.configHome()), QStringList());
}

TEST(RegUtils, FirstWriteCreatesTheFileAndItsFolders)
{
    TempSettings settings;
    ASSERT_TRUE(WriteIntegerSetting(CurrentPresetValueName, 0));
    EXPECT_TRUE(QFileInfo(settings.settingsFilePath()).isFile());
    // The stored value 0 differs from the default -1, so a value that was not found cannot pass
    // for the stored one.
    EXPECT_EQ(ReadIntegerSetting(CurrentPresetValueName, -1), 0);
}

TEST(RegUtils, AbsentValueReadsAsNotReadWithoutLeakingAnEarlierRead)
{
    TempSettings settings;
    // In an INI key a space is written as %20, so this line is the value named "MIDI Thru".
    settings.writeRawSettings("[General]\nMIDI%20Thru=1\nCurrent=3\n");
    SettingValue value;
    ASSERT_TRUE(ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, MidiThruValueName, value));
    // Uses the variable that still holds the result of the read before; the absent name has to be
    // reported by the answer, not covered up by that older value.
    EXPECT_FALSE(ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, MidiInPortValueName, value));
    EXPECT_EQ(ReadIntegerSetting(MidiThruValueName, 0), 1);
    EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), -1);
    EXPECT_EQ(ReadIntegerSetting(CurrentPresetValueName, -1), 3);
}

// Keeps two outcomes apart: whether ReadRegistry delivers a value at all, and whether that value
// is an integer. The text abc is read but has no integer.
struct StoredText {
    const char* iniValue;
    bool read;
    std::optional<qint32> integer;
};

TEST(RegUtils, TextsFromAnotherProgramConvertOnlyWhenDecimalIntegers)
{
    // 2147483647 is the largest 32-bit integer, so the next number is read as text but not
    // converted. Blanks around a bare value and quotes do not count. "@@7" is the escaped text
    // "@7", hence no number. Byte arrays, variants and the list "1, 2" are not plain texts, so
    // even the read fails.
    const StoredText cases[] = {
        {"7", true, 7},
        {"+7", true, 7},
        {"-1", true, -1},
        {" 12 ", true, 12},
        {"\"7\"", true, 7},
        {"2147483647", true, 2147483647},
        {"2147483648", true, std::nullopt},
        {"abc", true, std::nullopt},
        {"7a", true, std::nullopt},
        {"0x10", true, std::nullopt},
        {"", true, std::nullopt},
        {"@@7", true, std::nullopt},
        {"@ByteArray(\\x7)", false, std::nullopt},
        {"@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)", false, std::nullopt},
        {"1, 2", false, std::nullopt},
    };
    for (const StoredText& stored : cases) {
        TempSettings settings;
        settings.writeRawSettings(QByteArray("[General]\nPreset0=") + stored.iniValue + "\n");
        SettingValue value;
        EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, PresetValueName(0), value), stored.read)
            << stored.iniValue;
        // The value is converted only after a successful read, since otherwise it holds nothing
        // from the file.
        EXPECT_EQ(stored.read ? SettingValueToInteger(value) : std::nullopt, stored.integer) << stored.iniValue;
        // -99 occurs in no case, so getting it back means that the default was used.
        EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), -99), stored.integer.value_or(-99)) << stored.iniValue;
    }
}

TEST(RegUtils, EveryValueRoundTripsAndQSettingsReadsTheSameFile)
{
    TempSettings settings;
    // Each name gets its own number, 16777215 for the first and 16777214 for the second, so values
    // that ended up under the wrong name are noticed.
    for (int index = 0; index < AllValueNames().size(); ++index)
        ASSERT_TRUE(WriteIntegerSetting(AllValueNames()[index], 16777215 - index));
    // Overwrites one value with a negative number; the loop below checks that all the others kept
    // theirs.
    ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, -1));

    // Opened only after the writes, because QSettings loads the file when it is constructed.
    QSettings asAnotherProgram(settings.settingsFilePath(), QSettings::IniFormat);
    for (int index = 0; index < AllValueNames().size(); ++index) {
        const QString& name = AllValueNames()[index];
        const int expected = name == MidiInPortValueName ? -1 : 16777215 - index;
        EXPECT_EQ(ReadIntegerSetting(name, 0), expected) << qPrintable(name);
        EXPECT_EQ(asAnotherProgram.value(name).toInt(), expected) << qPrintable(name);
    }
    EXPECT_EQ(asAnotherProgram.status(), QSettings::NoError);
}

TEST(RegUtils, ValuesQSettingsWroteAreRead)
{
    TempSettings settings;
    {
        // The inner block matters: QSettings writes its changes out at the latest in its
        // destructor, so the file is complete before the store reads it.
        QSettings asAnotherProgram(settings.settingsFilePath(), QSettings::IniFormat);
        asAnotherProgram.setValue(MidiOutPortValueName, 2);
        // QSettings stores a byte array in its @ByteArray form, which the store does not accept as
        // a value.
        asAnotherProgram.setValue(PresetValueName(4), QByteArray("\x01\x02"));
    }
    EXPECT_EQ(ReadIntegerSetting(MidiOutPortValueName, -1), 2);
    SettingValue value;
    EXPECT_FALSE(ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, PresetValueName(4), value));
}

TEST(RegUtils, WriteKeepsWhatAnotherProgramStored)
{
    TempSettings settings;
    // Holds what a careless rewrite would lose: a comment, a quoted value with a comma, a blank
    // line and a second group.
    const QByteArray foreign = "; kept by hand\n[General]\nPreset3=12\nSomething%20Else=\"a, b\"\n\n[Window]\nwidth=300\n";
    settings.writeRawSettings(foreign);
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(3), 13));
    ASSERT_TRUE(WriteIntegerSetting(MidiThruValueName, 1));
    // Compared byte by byte: Preset3 changes in its place, the new line goes into [General] ahead
    // of it, and everything else stays as it was.
    EXPECT_EQ(settings.rawSettings(),
              "; kept by hand\n[General]\nMIDI%20Thru=1\nPreset3=13\nSomething%20Else=\"a, b\"\n\n[Window]\nwidth=300\n");
    QSettings asAnotherProgram(settings.settingsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(asAnotherProgram.value("Window/width").toInt(), 300);
    EXPECT_EQ(asAnotherProgram.value("Something Else").toString(), "a, b");
}

TEST(RegUtils, EveryReadSeesAChangeByAnotherProgram)
{
    TempSettings settings;
    settings.writeRawSettings("[General]\nPreset0=7\n");
    // Taken before the second write, so that the newer file can be given the older time.
    const QDateTime firstChange = QFileInfo(settings.settingsFilePath()).lastModified();
    ASSERT_EQ(ReadIntegerSetting(PresetValueName(0), 0), 7);

    // Same size and same time stamp: only the content tells the change.
    settings.writeRawSettings("[General]\nPreset0=8\n");
    QFile file(settings.settingsFilePath());
    // ReadWrite opens the file without emptying it, as WriteOnly would; setFileTime needs an open
    // file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(firstChange, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), 0), 8);
}

// A value together with the kind it is to be stored as; each pair in the table has to be refused.
struct RefusedWrite {
    const char* what;
    SettingValue value;
    DataKind kind;
};

TEST(RegUtils, WritesThatDoNotConvertAnswerFalseAndStoreNothing)
{
    // The first two values do not convert to an integer. The last two hold a good integer, but
    // their kinds cannot be stored, so the kind alone is enough for a refusal.
    const RefusedWrite cases[] = {
        {"nothing as an integer", std::monostate(), DataKind::Integer},
        {"letters as an integer", QStringLiteral("abc"), DataKind::Integer},
        {"raw bytes kind", qint32(1), DataKind::Binary},
        {"no kind", qint32(1), DataKind::Unknown},
    };
    for (const RefusedWrite& write : cases) {
        TempSettings settings;
        EXPECT_FALSE(WriteRegistry(HKEY_CURRENT_USER, SettingsKeyPath, CurrentPresetValueName, write.value, write.kind))
            << write.what;
        // Not even an empty file may appear, so a refused write must leave the disk alone.
        EXPECT_FALSE(QFileInfo::exists(settings.settingsFilePath())) << write.what;
    }
    TempSettings settings;
    // One step outside the 32-bit range on each side: 2147483648 and -2147483649. The shift is
    // done in 64 bits, since in 32 bits it would not give this number.
    EXPECT_FALSE(WriteIntegerSetting(PresetValueName(1), qint64(1) << 31));
    EXPECT_FALSE(WriteIntegerSetting(PresetValueName(1), -(qint64(1) << 31) - 1));
    EXPECT_FALSE(QFileInfo::exists(settings.settingsFilePath()));
}

TEST(RegUtils, TextKindsStoreTextsThatReadBack)
{
    TempSettings settings;
    ASSERT_TRUE(WriteRegistry(HKEY_CURRENT_USER, SettingsKeyPath, PresetValueName(2), QStringLiteral("7"), DataKind::String));
    // An integer given with a text kind is stored as text and still reads back as -3.
    ASSERT_TRUE(WriteRegistry(HKEY_CURRENT_USER, SettingsKeyPath, PresetValueName(5), qint32(-3), DataKind::ExpandString));
    // Gathers characters that mean something in an INI file: a leading @, a comma, quotes, a
    // semicolon, an equals sign, a backslash and a line break.
    const QString awkward = QStringLiteral("@a, \"b\"; c=d\\e\n");
    ASSERT_TRUE(WriteRegistry(HKEY_CURRENT_USER, SettingsKeyPath, PresetValueName(6), awkward, DataKind::String));
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(2), 0), 7);
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(5), 0), -3);
    SettingValue value;
    ASSERT_TRUE(ReadRegistry(HKEY_CURRENT_USER, SettingsKeyPath, PresetValueName(6), value));
    // Compares the type as well as the characters, so the text must come back as a text.
    EXPECT_EQ(value, SettingValue(awkward));
    EXPECT_EQ(QSettings(settings.settingsFilePath(), QSettings::IniFormat).value(PresetValueName(6)).toString(), awkward);
}

struct ControlText {
    const char* what;
    QString text;
};

// Port names are free text (an ALSA client names itself): every character is stored and read back
// as it was, and the file stays one that QSettings reads the same.
TEST(RegUtils, TextsWithControlCharactersAreStoredExactly)
{
    // Collects the codes 0 to 31. NUL is appended as a QChar, so it is an ordinary character of
    // the string and does not end it.
    QString everyControl;
    for (char16_t code = 0; code < 0x20; ++code)
        everyControl += QChar(code);
    // Some literals are split because a C++ hex escape takes in every hex digit that follows:
    // "\x01" "1F" is three characters, while unsplit it would be one. The file's own escapes have
    // the same trap, which the second case covers.
    const ControlText cases[] = {
        {"an escape sequence in a client name", QStringLiteral("Synth\x1b[1m:out")},
        {"a hex digit after a control character", QStringLiteral("a\x01" "1F") + QStringLiteral("\x02" "b")},
        {"a control character last", QStringLiteral("port\x7f\x1f")},
        {"a control character first", QStringLiteral("\x01" "@x")},
        {"bell, backspace, form feed, vertical tab", QStringLiteral("\a\b\f\v")},
        {"every control character, NUL included", everyControl + QStringLiteral("end")},
        {"controls among line breaks, tabs and blanks", QStringLiteral(" a\t\x03\n\r\x04 ")},
        {"beside wide characters", QStringLiteral("Ger\u00e4t\x05\u2026\x06z")},
        {"beside a character beyond U+FFFF", QStringLiteral("\U0001F3B9\x07\U0001F3B9")},
        {"quoted for its quotes, with a character beyond U+FFFF", QStringLiteral("\"\U0001F3B9\"")},
    };
    for (const ControlText& c : cases) {
        TempSettings settings;
        ASSERT_TRUE(WriteTextSetting(MidiInPortNameValueName, c.text)) << c.what;
        // A second write makes the store rewrite a file that already holds the text, so both the
        // text and its neighbour have to survive that.
        ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, 1)) << c.what;
        EXPECT_EQ(ReadTextSetting(MidiInPortNameValueName), c.text) << c.what;
        EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), 1) << c.what;
        const QByteArray file = settings.rawSettings();
        // char may be signed, and then the UTF-8 bytes from 0x80 up would be negative and fail the
        // comparison; hence the cast to uchar.
        EXPECT_TRUE(std::all_of(file.cbegin(), file.cend(), [](char byte) { return byte == '\n' || uchar(byte) >= 0x20; }))
            << c.what << ": the file holds lines of text";
        QSettings asAnotherProgram(settings.settingsFilePath(), QSettings::IniFormat);
        EXPECT_EQ(asAnotherProgram.value(MidiInPortNameValueName).toString(), c.text) << c.what;
        EXPECT_EQ(asAnotherProgram.status(), QSettings::NoError) << c.what;
    }
}

TEST(RegUtils, ControlCharactersQSettingsWroteAreRead)
{
    // The opposite direction: QSettings picks the escapes here and the store has to understand
    // them, also where a hex digit follows a control character.
    const QString texts[] = {
        QStringLiteral("x\x01y"),
        QStringLiteral("x\x01" "1Fy"),
        QStringLiteral("\a\b\f\v\x1f end"),
        QStringLiteral("\x1b[0m"),
    };
    for (const QString& text : texts) {
        TempSettings settings;
        // The temporary QSettings is destroyed at the end of this statement, which writes the file
        // before the next line reads it.
        QSettings(settings.settingsFilePath(), QSettings::IniFormat).setValue(MidiOutPortNameValueName, text);
        EXPECT_EQ(ReadTextSetting(MidiOutPortNameValueName), text) << settings.rawSettings().toStdString();
    }
}

// line is the raw text after the equals sign, quotes and escapes included; text is what it has to
// read as.
struct EarlierFile {
    QByteArray line;
    QString text;
};

// What the store wrote before it escaped control characters reads as it always did.
TEST(RegUtils, FilesWrittenBeforeReadAsBefore)
{
    // In the second case the file holds doubled backslashes, so \x41 and \101 stay literal text
    // and do not become the letter A. The last case holds bare UTF-8 bytes: c3 a4 is one character
    // and e2 80 a6 is the ellipsis.
    const EarlierFile cases[] = {
        {R"(a:out)", "a:out"},
        {R"("C:\\x41\\101\\0")", R"(C:\x41\101\0)"},
        {R"("tab\there, line\nbreak\r")", "tab\there, line\nbreak\r"},
        {R"("say \"hi\"; or = not")", R"(say "hi"; or = not)"},
        {R"(@@at first)", "@at first"},
        {R"(" blanks kept ")", " blanks kept "},
        {"Ger\xc3\xa4t \xe2\x80\xa6 end", QStringLiteral("Ger\u00e4t \u2026 end")},
    };
    for (const EarlierFile& c : cases) {
        TempSettings settings;
        settings.writeRawSettings("[General]\nMIDI%20In%20Port%20Name=" + c.line + "\n");
        EXPECT_EQ(ReadTextSetting(MidiInPortNameValueName), c.text) << c.line.toStdString();
    }
}

TEST(RegUtils, WriteBlockedByAFileInPlaceOfTheFolderFailsAndLosesNothing)
{
    TempSettings settings;
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(0), 5));
    const QByteArray before = settings.rawSettings();
    const QString folder = QFileInfo(settings.settingsFilePath()).absolutePath();
    // The new name lies beside the old one, so the move is a plain rename within the same parent
    // folder.
    const QString movedAside = folder + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(folder, movedAside));
    // A plain file under the folder's name keeps any user, root included, from creating the
    // settings file below it, which permissions would not do.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(WriteIntegerSetting(PresetValueName(1), 6));
    // While the folder is blocked, a read falls back to the default as it does when no file
    // exists.
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(1), -1), -1);

    // The blocker has to go first, so that the folder's name is free for the rename.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(movedAside, folder));
    EXPECT_EQ(settings.rawSettings(), before);
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), -1), 5);
    // The refused value must not turn up later, once the folder is back.
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(1), -1), -1);
}

TEST(RegUtils, AValueStoredAgainAsItStandsLeavesTheFileButFailsWhereAnyWriteFails)
{
    TempSettings settings;
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(0), 5));
    // Reference for both halves of the test: the same identity after an equal value, another one
    // after a changed value.
    const ino_t written = FileIdentity(settings.settingsFilePath());
    const QByteArray before = settings.rawSettings();

    // Storing an equal value answers true, yet the file is not replaced, as the unchanged identity
    // shows; equal bytes alone would not prove that.
    EXPECT_TRUE(WriteIntegerSetting(PresetValueName(0), 5));
    EXPECT_EQ(FileIdentity(settings.settingsFilePath()), written);
    EXPECT_EQ(settings.rawSettings(), before);
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), -1), 5);

    // A lock that cannot be taken (a folder in its place stops root too) fails the write as before.
    ASSERT_TRUE(QDir().mkpath(settings.settingsFilePath() + ".lock"));
    // The value is still 5, so nothing would need writing; the answer is false all the same, which
    // shows that equal values do not bypass the lock.
    EXPECT_FALSE(WriteIntegerSetting(PresetValueName(0), 5));
    // The lock's name has to be free again, or the next write would fail as well.
    ASSERT_TRUE(QDir().rmdir(settings.settingsFilePath() + ".lock"));

    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(0), 6));
    EXPECT_NE(FileIdentity(settings.settingsFilePath()), written) << "a changed value replaces the file";
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), -1), 6);
}

TEST(RegUtils, ReadOnlySettingsFileRefusesWritesUnlessTheUserMayWriteIt)
{
    TempSettings settings;
    ASSERT_TRUE(WriteIntegerSetting(PresetValueName(0), 5));
    ASSERT_TRUE(QFile::setPermissions(settings.settingsFilePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = settings.rawSettings();
    // Permissions do not stop the superuser; the store then writes, as the registry would let it.
    const bool userMayWrite = access(QFile::encodeName(settings.settingsFilePath()).constData(), W_OK) == 0;

    // The expected answer depends on who runs the test: false for an ordinary user, true for root.
    // The reads below follow the same distinction.
    EXPECT_EQ(WriteIntegerSetting(PresetValueName(1), 6), userMayWrite);
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(1), -1), userMayWrite ? 6 : -1);
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), -1), 5);
    // Only a refused write leaves the bytes alone; for root the file now holds Preset1 too.
    if (!userMayWrite) {
        EXPECT_EQ(settings.rawSettings(), before);
    }
}

TEST(RegUtils, ReadsWorkFromAReadOnlyFileInAReadOnlyFolder)
{
    TempSettings settings;
    settings.writeRawSettings("[General]\nMIDI%20In%20Port=3\n");
    const QString folder = QFileInfo(settings.settingsFilePath()).absolutePath();
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(settings.settingsFilePath(), readOnly));
    // The folder loses its write permission but keeps the execute bits, without which an ordinary
    // user could not reach the file inside it at all.
    ASSERT_TRUE(QFile::setPermissions(folder, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));

    EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), 3);
    // The settings file is the only entry, so reading left no lock or temporary file behind. Its
    // name is the last part of SettingsKeyPath with .conf added.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"DA ZIDA Vevuzav 2.conf"});

    // Gives the owner write permission back, since the temporary folder cannot otherwise be
    // emptied and removed by an ordinary user.
    QFile::setPermissions(folder, readOnly | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
