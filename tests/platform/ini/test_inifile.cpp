/*
 * Data-driven QTest cases check IniFile against the raw bytes on disk, for reading, writing,
 * refused writes and finding a file's name in a folder. Each row places a file, or none, at one
 * path in a temporary folder. It then either reads a value through a fresh IniFile or writes one
 * and compares the file byte for byte. The init slot runs before every test function and every
 * data row and removes the file, so no row sees what an earlier row wrote. Write rows also read
 * the value back, so each write is checked as a round trip through the reader.
 */
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A null array stands for "no file at all".
const QByteArray NoFile;

// Writes the bytes exactly as given, with no text-mode line-end translation. A failing QVERIFY or
// QCOMPARE here records the failure and returns only from this helper.
void WriteRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadRaw(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so a write that never created the file
    // fails the byte comparison instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text as a file saved by Windows' Notepad as "Unicode": UTF-16 with a
// byte order mark.
QByteArray Utf16(const QString &text, QStringConverter::Encoding byteOrder)
{
    // WriteBom puts the byte order mark first, and the chosen encoding fixes little- or big-endian
    // order for both the mark and the text.
    QStringEncoder encoder(byteOrder, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

} // namespace

class IniFileTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves every test function. It is removed when the test object is destroyed.
    QTemporaryDir m_folder;
    QString m_path;

    // Writes the row's bytes only when they are not null, so NoFile leaves the path absent. An
    // empty but non-null array still creates an empty file, which the "empty file" write row
    // relies on.
    void PlaceFile(const QByteArray &bytes)
    {
        if (!bytes.isNull())
            WriteRaw(m_path, bytes);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("Config.ini"));
        // Without this removal, a file written by the previous row or test would be read as this
        // row's input.
        QFile::remove(m_path);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QString section = QStringLiteral("Other");
        const QString key = QStringLiteral("Device");
        // A 2100-character value is expected back cut to its first 2047 characters.
        const QByteArray longValue(2100, 'a');
        // Both section and key match regardless of letter case.
        QTest::newRow("section and key in other case") << QByteArray("[other]\nDEVICE=3\n") << section << key << "3";
        QTest::newRow("missing file") << NoFile << section << key << "default";
        QTest::newRow("missing section") << QByteArray("[audio]\nDevice=3\n") << section << key << "default";
        QTest::newRow("missing key") << QByteArray("[Other]\nPlaySound=1\n") << section << key << "default";
        // A section ends at the next header, so a key found only below it counts as missing.
        QTest::newRow("key of the next section")
            << QByteArray("[Other]\nx=1\n[audio]\nDevice=3\n") << section << key << "default";
        QTest::newRow("empty value is not the default") << QByteArray("[Other]\nDevice=\n") << section << key << "";
        // Blanks around the key and the value are dropped. Then one pair of matching quotes is
        // stripped, keeping the blanks inside it.
        QTest::newRow("outer blanks and double quotes")
            << QByteArray("[Other]\n  Device =  \" a b \"  \n") << section << key << " a b ";
        QTest::newRow("single quotes") << QByteArray("[Other]\nDevice='x'\n") << section << key << "x";
        QTest::newRow("unmatched quote stays") << QByteArray("[Other]\nDevice=\"x\n") << section << key << "\"x";
        // The line splits at its first equals sign, so later ones stay in the value.
        QTest::newRow("equals sign in the value") << QByteArray("[Other]\nDevice=a=b\n") << section << key << "a=b";
        QTest::newRow("blanks inside the brackets") << QByteArray("[ Other ]\nDevice=3\n") << section << key << "3";
        QTest::newRow("CRLF file") << QByteArray("[Other]\r\nDevice=3\r\nx=1\r\n") << section << key << "3";
        QTest::newRow("last line without line end") << QByteArray("[Other]\nDevice=3") << section << key << "3";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Other]\nDevice=3\n") << section << key << "3";
        QTest::newRow("comment is not a key") << QByteArray("[Other]\n;Device=3\n") << section << key << "default";
        // When a key appears twice in one section, the first one wins.
        QTest::newRow("first of two keys") << QByteArray("[Other]\nDevice=1\ndevice=2\n") << section << key << "1";
        // Only the first matching section is searched, so a key in a later section of the same
        // name in another case is not found.
        QTest::newRow("first of two sections")
            << QByteArray("[Other]\nx=1\n[OTHER]\nDevice=2\n") << section << key << "default";
        QTest::newRow("UTF-8 text") << QByteArray("[Other]\nFileDir=/home/jörg/Vidéos\n") << section << "FileDir"
                                    << QStringLiteral("/home/jörg/Vidéos");
        QTest::newRow("at most 2047 characters")
            << QByteArray("[Other]\nDevice=" + longValue + "\n") << section << key << QString(2047, u'a');

        // Files from the real world.
        QTest::newRow("CR-only file") << QByteArray("[Audio]\rx=1\r[Other]\rDevice=3\r") << section << key << "3";
        // A lone CR ends a line, so the next line's key is not glued onto this value.
        QTest::newRow("CR at the end of a line glues nothing on")
            << QByteArray("[Other]\nFileDir=/home/u/Pelorin\rViewStyle=1\n") << section << "FileDir"
            << "/home/u/Pelorin";
        QTest::newRow("lone CR before a key") << QByteArray("[Other]\nx=1\rDevice=3\n") << section << key << "3";
        // A line that is not valid UTF-8 is expected to decode as cp1252.
        QTest::newRow("cp1252 line") << QByteArray("[Other]\nFileDir=/home/J\xE9r\xF4me \x80\n") << section
                                     << "FileDir" << QStringLiteral("/home/Jérôme €");
        QTest::newRow("cp1252 byte of a hotkey")
            << QByteArray("[HotKey]\nHotKey1=\xBA\n") << "HotKey" << "HotKey1" << QStringLiteral("\u00BA");
        QTest::newRow("UTF-16 little-endian")
            << Utf16(QStringLiteral("[Other]\r\nFileDir=/home/Jérôme\r\n"), QStringConverter::Utf16LE) << section
            << "FileDir" << QStringLiteral("/home/Jérôme");
        QTest::newRow("UTF-16 big-endian")
            << Utf16(QStringLiteral("[Other]\r\nDevice=3\r\n"), QStringConverter::Utf16BE) << section << key << "3";
        // The trailing Ctrl-Z byte is dropped along with the blank before it.
        QTest::newRow("Ctrl-Z after the value") << QByteArray("[Other]\r\nDevice=3 \x1A\r\n") << section << key
                                                << "3";
        QTest::newRow("Ctrl-Z after quotes") << QByteArray("[Other]\nDevice=\" a \"\x1A") << section << key << " a ";
        QTest::newRow("key name alone has no value") << QByteArray("[Other]\nDevice\n") << section << key
                                                     << "default";
        // The caller's section and key are trimmed before matching.
        QTest::newRow("caller's names trimmed") << QByteArray("[Other]\nDevice=3\n") << " Other " << " Device\t"
                                                << "3";
    }

    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        PlaceFile(file);
        // Passing "default" lets the expected column show whether the lookup fell back.
        QCOMPARE(IniFile(m_path).ReadString(section, key, QStringLiteral("default")), expected);
    }

    // Each row's line goes under a [Numbers] header, and both the integer and the bool are read
    // from that same line with defaults 7 and true.
    void readNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("flag");

        // The defaults passed below are 7 and true.
        QTest::newRow("number") << QByteArray("Value=12") << 12 << true;
        // Only zero reads as false.
        QTest::newRow("zero") << QByteArray("Value=0") << 0 << false;
        QTest::newRow("negative") << QByteArray("Value=-1") << -1 << true;
        QTest::newRow("any non-zero number is set") << QByteArray("Value=2") << 2 << true;
        // The 0x prefix is read as hexadecimal: 0x1F gives 31.
        QTest::newRow("hexadecimal 0x") << QByteArray("Value=0x1F") << 31 << true;
        QTest::newRow("letters give the default") << QByteArray("Value=abc") << 7 << true;
        QTest::newRow("empty gives the default") << QByteArray("Value=") << 7 << true;
        QTest::newRow("missing gives the default") << QByteArray("Other=1") << 7 << true;
    }

    void readNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, integer);
        QFETCH(bool, flag);
        PlaceFile("[Numbers]\n" + value + "\n");
        const IniFile ini(m_path);
        // The lower-case "numbers" and "value" against "[Numbers]" and "Value=" also exercise
        // case-insensitive matching.
        QCOMPARE(ini.ReadInteger(QStringLiteral("numbers"), QStringLiteral("value"), 7), integer);
        QCOMPARE(ini.ReadBool(QStringLiteral("numbers"), QStringLiteral("value"), true), flag);
    }

    void writeString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("first write creates the file")
            << NoFile << "Other" << "Device" << "1" << QByteArray("[Other]\nDevice=1\n");
        // An empty existing file gets the same bytes as a missing one.
        QTest::newRow("empty file") << QByteArray("") << "Other" << "Device" << "1" << QByteArray("[Other]\nDevice=1\n");
        // Only the matched line is rewritten. It keeps the file's spelling of the key ("DEVICE")
        // but loses the blanks, and the comment and the other lines stay byte for byte.
        QTest::newRow("replace in place, other lines untouched")
            << QByteArray("; settings\n[other]\nx=1\n  DEVICE = 3\ny=2\n") << "Other" << "Device" << "-1"
            << QByteArray("; settings\n[other]\nx=1\nDEVICE=-1\ny=2\n");
        // A new key goes straight after the section's last key line. This puts it ahead of the
        // blank line and comment that precede the next header.
        QTest::newRow("append to a section that is not last")
            << QByteArray("[Other]\nx=1\n\n; audio next\n[audio]\ny=2\n") << "OTHER" << "FileDir" << "/home/u/Pelorin"
            << QByteArray("[Other]\nx=1\nFileDir=/home/u/Pelorin\n\n; audio next\n[audio]\ny=2\n");
        QTest::newRow("append to an empty section")
            << QByteArray("[Other]\n[audio]\ny=2\n") << "Other" << "Device" << "0"
            << QByteArray("[Other]\nDevice=0\n[audio]\ny=2\n");
        QTest::newRow("new section at the end")
            << QByteArray("[Other]\nx=1\n") << "audio" << "capture" << "1"
            << QByteArray("[Other]\nx=1\n[audio]\ncapture=1\n");
        // The missing line end of the last line is added before the new header.
        QTest::newRow("new section after a last line without line end")
            << QByteArray("[Other]\nx=1") << "audio" << "capture" << "1"
            << QByteArray("[Other]\nx=1\n[audio]\ncapture=1\n");
        // Inserted lines take the line ending the file already uses.
        QTest::newRow("CRLF file keeps CRLF")
            << QByteArray("[Other]\r\nx=1\r\n[audio]\r\n") << "Other" << "y" << "2"
            << QByteArray("[Other]\r\nx=1\r\ny=2\r\n[audio]\r\n");
        // Bytes the reader cannot parse, and lines that are not keys, are left as they are. Only
        // the matched line changes.
        QTest::newRow("unknown bytes untouched")
            << QByteArray("\x81\xFF junk\n[Other]\nnot a key\nx=\xC3\n") << "Other" << "x" << "2"
            << QByteArray("\x81\xFF junk\n[Other]\nnot a key\nx=2\n");
        // Outer blanks are quoted because the reader trims unquoted blanks. Without the quotes,
        // reading back would lose them.
        QTest::newRow("outer blanks are quoted to survive")
            << QByteArray("[Other]\n") << "Other" << "FileDir" << "/home/u/dir "
            << QByteArray("[Other]\nFileDir=\"/home/u/dir \"\n");
        // The reader strips one pair of quotes, so an already quoted value gets another pair to
        // come back unchanged.
        QTest::newRow("a quoted value is quoted again")
            << QByteArray("[Other]\n") << "Other" << "Name" << "\"x\""
            << QByteArray("[Other]\nName=\"\"x\"\"\n");
        QTest::newRow("UTF-8 path with blanks and $")
            << NoFile << "Other" << "FileDir" << QStringLiteral("/home/jörg/my $videos")
            << QByteArray("[Other]\nFileDir=/home/j\xC3\xB6rg/my $videos\n");

        // Files from the real world.
        QTest::newRow("CR at the end of the file")
            << QByteArray("[Other]\nFileDir=/home/u/Pelorin\r") << "Other" << "ViewStyle" << "1"
            << QByteArray("[Other]\nFileDir=/home/u/Pelorin\rViewStyle=1\n");
        // In a file whose lines end in CR alone, a replaced line keeps CR.
        QTest::newRow("CR-only file keeps CR")
            << QByteArray("[Other]\rx=1\r[audio]\rcapture=0\r") << "Other" << "x" << "2"
            << QByteArray("[Other]\rx=2\r[audio]\rcapture=0\r");
        // The CR line ends let [Other] be found. A new [Other] section appended at the end would
        // show up as a second header.
        QTest::newRow("CR-only file gets no second section")
            << QByteArray("[Other]\rx=1\r") << "Other" << "y" << "2" << QByteArray("[Other]\rx=1\ry=2\r");
        // A replaced line keeps its own ending, even when the lines of one file differ.
        QTest::newRow("each line keeps its own ending")
            << QByteArray("[Other]\r\nx=1\ry=1\nz=1") << "Other" << "y" << "2"
            << QByteArray("[Other]\r\nx=1\ry=2\nz=1");
        // A line that was cp1252 is written back in cp1252 when every character of the new value
        // fits, and the other cp1252 line is untouched.
        QTest::newRow("cp1252 line stays cp1252, other lines untouched")
            << QByteArray("[Other]\nFileDir=C:\\J\xE9r\xF4me\nName=\xC9\n") << "Other" << "FileDir"
            << QStringLiteral("/home/Jérôme/Vidéos")
            << QByteArray("[Other]\nFileDir=/home/J\xE9r\xF4me/Vid\xE9os\nName=\xC9\n");
        // When a character has no cp1252 form, the whole rewritten line is encoded as UTF-8.
        QTest::newRow("cp1252 line with a character cp1252 lacks becomes UTF-8")
            << QByteArray("[Other]\nFileDir=C:\\J\xE9r\xF4me\n") << "Other" << "FileDir"
            << QStringLiteral("/home/Jérôme/動画")
            << QByteArray("[Other]\nFileDir=/home/J\xC3\xA9r\xC3\xB4me/\xE5\x8B\x95\xE7\x94\xBB\n");
        // UTF-16 files are rewritten in the same byte order with their byte order mark and CRLF
        // ends.
        QTest::newRow("UTF-16 little-endian stays UTF-16")
            << Utf16(QStringLiteral("[Other]\r\nx=1\r\n"), QStringConverter::Utf16LE) << "Other" << "FileDir"
            << QStringLiteral("/home/Jérôme")
            << Utf16(QStringLiteral("[Other]\r\nx=1\r\nFileDir=/home/Jérôme\r\n"), QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 big-endian stays UTF-16")
            << Utf16(QStringLiteral("[Other]\r\nx=1\r\n"), QStringConverter::Utf16BE) << "Other" << "x" << "2"
            << Utf16(QStringLiteral("[Other]\r\nx=2\r\n"), QStringConverter::Utf16BE);
        // A new key is inserted before the trailing Ctrl-Z, so that byte remains the last in the
        // file.
        QTest::newRow("Ctrl-Z at the end of the file stays last")
            << QByteArray("[Other]\r\nx=1\r\n\x1A") << "Other" << "y" << "2"
            << QByteArray("[Other]\r\nx=1\r\ny=2\r\n\x1A");
        // A line holding only the key name counts as that key's line and is replaced rather than
        // added to.
        QTest::newRow("line of the key name alone is replaced")
            << QByteArray("[Other]\nDevice\nx=1\n") << "Other" << "Device" << "2"
            << QByteArray("[Other]\nDevice=2\nx=1\n");
        QTest::newRow("caller's names trimmed")
            << QByteArray("[S]\nx=1\n") << " S " << " Device\t" << "1" << QByteArray("[S]\nx=1\nDevice=1\n");
        QTest::newRow("new section and key trimmed")
            << NoFile << " S" << "Device " << "1" << QByteArray("[S]\nDevice=1\n");
    }

    void writeString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        PlaceFile(file);
        IniFile(m_path).WriteString(section, key, value);
        QCOMPARE(ReadRaw(m_path), expected);
        // Reading back must return exactly the written value, which checks quoting and encoding in
        // both directions.
        QCOMPARE(IniFile(m_path).ReadString(section, key, QStringLiteral("default")), value);
    }

    // A default with outer blanks comes back with its trailing blanks dropped but its leading
    // blank kept. This holds both when the file is missing and when the key is missing from an
    // existing section.
    void defaultLosesTrailingBlanks()
    {
        const QString fallback = QStringLiteral(" /home/u/Pelorin  ");
        QCOMPARE(IniFile(m_path).ReadString(QStringLiteral("Other"), QStringLiteral("FileDir"), fallback),
                 QStringLiteral(" /home/u/Pelorin"));
        WriteRaw(m_path, "[Other]\n");
        QCOMPARE(IniFile(m_path).ReadString(QStringLiteral("Other"), QStringLiteral("FileDir"), fallback),
                 QStringLiteral(" /home/u/Pelorin"));
    }

    // The section " S" is trimmed on every write, so the second and third writes find [S] instead
    // of appending new headers. The last value, 2, is the one kept.
    void repeatedWritesToSectionWithBlanksMakeOneSection()
    {
        IniFile ini(m_path);
        for (int i = 0; i < 3; ++i)
            ini.WriteInteger(QStringLiteral(" S"), QStringLiteral("Count"), i);
        QCOMPARE(ReadRaw(m_path), QByteArray("[S]\nCount=2\n"));
    }

    // Integers are written in decimal and bools as 1 or 0. New keys are appended in call order.
    void writeNumbers()
    {
        IniFile ini(m_path);
        ini.WriteInteger(QStringLiteral("Other"), QStringLiteral("FrameRate"), -32768);
        ini.WriteBool(QStringLiteral("Other"), QStringLiteral("PlaySound"), true);
        ini.WriteBool(QStringLiteral("Other"), QStringLiteral("MinitoTray"), false);
        QCOMPARE(ReadRaw(m_path), QByteArray("[Other]\nFrameRate=-32768\nPlaySound=1\nMinitoTray=0\n"));
    }

    // The rewrite must keep the owner-only permissions and leave no other file beside Config.ini.
    void writeKeepsPermissions()
    {
        WriteRaw(m_path, "[Other]\nx=1\n");
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
        IniFile(m_path).WriteString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("2"));
        QCOMPARE(QFile::permissions(m_path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Config.ini")});
    }

    void refusedWrite_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");

        // Refusals that root meets too: a plain file as the folder, a folder
        // as the file.
        QTest::newRow("folder that cannot be written") << QStringLiteral("NotAFolder/Config.ini") << "1";
        QTest::newRow("folder where the file should be") << QStringLiteral("Folder.ini") << "1";
        // A line break would put "[audio]" on a line of its own in the file, so the write is
        // refused.
        QTest::newRow("line break in the value") << QStringLiteral("Config.ini") << "/home/u/a\n[audio]";
    }

    // The setup makes NotAFolder a plain file and Folder.ini a folder, then writes a valid
    // Config.ini. Every row must throw EIniFileException naming the full path, and Config.ini must
    // be unchanged afterwards, including the row that targets Config.ini itself.
    void refusedWrite()
    {
        QFETCH(QString, path);
        QFETCH(QString, value);
        WriteRaw(m_folder.filePath(QStringLiteral("NotAFolder")), "x");
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("Folder.ini")));
        WriteRaw(m_path, "[Other]\nx=1\n");
        const QString fileName = m_folder.filePath(path);
        try {
            IniFile(fileName).WriteString(QStringLiteral("Other"), QStringLiteral("FileDir"), value);
            // This is reached only when WriteString returned without throwing.
            QFAIL("the write was not refused");
        } catch (const EIniFileException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Unable to write to ") + fileName);
        }
        QCOMPARE(ReadRaw(m_path), QByteArray("[Other]\nx=1\n"));
    }

    // InFolder is expected to match a name in any case, prefer the exact spelling when both exist,
    // and fall back to the asked spelling when nothing matches.
    void inFolder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");

        QTest::newRow("other case on disk") << QStringList{"Config.ini"} << "Config.ini";
        QTest::newRow("same case on disk") << QStringList{"config.ini"} << "config.ini";
        QTest::newRow("both: the exact name") << QStringList{"CONFIG.INI", "config.ini"} << "config.ini";
        QTest::newRow("none") << QStringList{"HotKey.ini"} << "config.ini";
    }

    void inFolder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        // A fresh folder per row keeps names from other rows and from m_folder out of the match.
        QTemporaryDir folder;
        for (const QString &name : present)
            WriteRaw(folder.filePath(name), "[Other]\n");
        // The result is the folder path, a slash and the chosen spelling.
        QCOMPARE(IniFile::InFolder(folder.path(), QStringLiteral("config.ini")), folder.path() + u'/' + expected);
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "test_inifile.moc"
