// The embedded pictures, and the files the build puts beside the program.

#include "platform/ini/IniFile.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// The program folder fixed at build time by PELORIN_PROGRAM_FOLDER; the Camera.wav, Help and
// HotKey.ini checks read their files from there.
const QString programFolder = QStringLiteral(PELORIN_PROGRAM_FOLDER);

// Builds the resource path of one image of a numbered list, with the index zero-padded to two
// digits: list "imagelist1" and index 3 give ":/images/imagelist1_03.png".
QString listPicture(const QString &list, int index)
{
    return QStringLiteral(":/images/%1_%2.png").arg(list).arg(index, 2, 10, QLatin1Char('0'));
}

// Returns the whole file, or an empty array if it cannot be opened, so an empty file and a missing
// one look the same to callers.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fmt fields the test checks, plus the body of the data chunk; they stay zero or empty if
// readWave finds no such chunk, so later comparisons fail.
struct WaveFacts
{
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;
    QByteArray data;
};

// Walks the RIFF chunks; any fault of the container fails the test.
void readWave(const QByteArray &file, WaveFacts &facts)
{
    // The 12 bytes of "RIFF", size and "WAVE" must be there before anything is read at fixed
    // offsets.
    QVERIFY2(file.size() >= 12, "shorter than a RIFF header");
    QCOMPARE(file.left(4), QByteArray("RIFF"));
    QCOMPARE(file.mid(8, 4), QByteArray("WAVE"));
    QDataStream in(file);
    // RIFF fields are little-endian, while QDataStream starts big-endian; without this every size
    // and rate would be byte-swapped.
    in.setByteOrder(QDataStream::LittleEndian);
    in.skipRawData(4);
    quint32 riffSize = 0;
    in >> riffSize;
    // The RIFF size counts everything after its own tag and size field: a 1,044-byte file must say
    // 1,036.
    QCOMPARE(qint64(riffSize), qint64(file.size()) - 8);
    // Skips "WAVE"; the stream now stands at the first chunk, offset 12.
    in.skipRawData(4);
    // Each chunk is a 4-byte id, a 4-byte size and that many bytes of body, padded to an even
    // length.
    while (!in.atEnd()) {
        char id[4];
        quint32 size = 0;
        QCOMPARE(in.readRawData(id, 4), 4);
        in >> size;
        // Checked before the body is touched, so a size too large fails here; at position 20 with
        // size 2,000 in a 1,000-byte file, 2,020 > 1,000.
        QVERIFY2(in.device()->pos() + size <= file.size(), "chunk runs past the end");
        const QByteArray chunkId(id, 4);
        if (chunkId == "fmt ") {
            // A PCM fmt body is 16 bytes; anything longer is skipped after the read.
            QVERIFY(size >= 16);
            quint32 byteRate = 0;
            quint16 blockAlign = 0;
            in >> facts.format >> facts.channels >> facts.sampleRate >> byteRate >> blockAlign
                >> facts.bitsPerSample;
            // Bytes per sample frame: 1 channel at 16 bits gives 2.
            QCOMPARE(blockAlign, quint16(facts.channels * facts.bitsPerSample / 8));
            // 22,050 samples a second at 2 bytes each gives 44,100.
            QCOMPARE(byteRate, facts.sampleRate * blockAlign);
            in.skipRawData(size - 16);
        } else {
            if (chunkId == "data") {
                // Copied by position before the skip; a second data chunk would replace the first.
                facts.data = file.mid(in.device()->pos(), size);
            }
            in.skipRawData(size);
        }
        // An odd-sized body carries one pad byte; without skipping it the next id would be read
        // one byte early.
        in.skipRawData(size % 2);
    }
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageListHoldsItsImages_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("side");
        QTest::newRow("toolbar") << "imagelist1" << 14 << 32;
        QTest::newRow("files manager glyphs") << "imagelist2" << 2 << 10;
        QTest::newRow("sound and schedule states") << "imagelist6" << 4 << 16;
        QTest::newRow("tray menu") << "imagelist8" << 6 << 24;
        QTest::newRow("tray icons") << "imagelist9" << 5 << 16;
    }

    // Images 00 to count-1 must load at the given square size, and image number count must not
    // exist, so an extra image fails too: the toolbar row checks _00 to _13 and expects no _14.
    void imageListHoldsItsImages()
    {
        QFETCH(QString, list);
        QFETCH(int, count);
        QFETCH(int, side);
        for (int index = 0; index < count; ++index) {
            const QPixmap picture(listPicture(list, index));
            // The message names the path that failed to load.
            QVERIFY2(!picture.isNull(), qPrintable(listPicture(list, index)));
            QCOMPARE(picture.size(), QSize(side, side));
        }
        QVERIFY(!QFile::exists(listPicture(list, count)));
    }

    // Each row is tagged with the picture's name; opaque means the file must have no alpha
    // channel.
    void pictureHasItsSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opaque");
        const struct
        {
            const char *name;
            QSize size;
            bool opaque;
        } pictures[] = {
            {"idle", {480, 360}, true},
            {"about", {150, 185}, true},
            {"unknow", {64, 64}, true},
            {"application", {48, 48}, false},
            {"view_button", {28, 18}, false},
            {"open_file", {16, 16}, false},
            {"open_arrow", {7, 4}, false},
            {"delete_file", {16, 16}, false},
            {"save_as", {16, 16}, false},
            {"mail_to", {16, 16}, false},
            {"open_folder", {16, 16}, false},
            {"schedule_button", {16, 16}, false},
            {"audio_button", {16, 16}, false},
            {"audio_panel", {16, 16}, false},
            {"hide_button", {10, 10}, false},
            {"key_delete", {16, 16}, false},
            {"key_default", {16, 16}, false},
            {"compressor_settings", {16, 16}, false},
            {"balance_left", {11, 16}, false},
            {"balance_right", {11, 16}, false},
            {"speaker_grey", {15, 13}, false},
        };
        for (const auto &picture : pictures) {
            QTest::newRow(picture.name) << QString::fromLatin1(picture.name) << picture.size << picture.opaque;
        }
    }

    void pictureHasItsSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, opaque);
        // A missing resource gives a null image, caught on the next line.
        const QImage picture(QStringLiteral(":/images/%1.png").arg(name));
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), size);
        // Opaque pictures must lack an alpha channel and all the others must have one.
        QCOMPARE(picture.hasAlphaChannel(), !opaque);
    }

    void balancePicturesMirrorEachOther()
    {
        const QImage left(QStringLiteral(":/images/balance_left.png"));
        const QImage right(QStringLiteral(":/images/balance_right.png"));
        // mirrored(true, false) flips left to right only; the result must equal the right picture
        // in size and every pixel.
        QCOMPARE(left.mirrored(true, false), right);
    }

    void shutterSoundIsPcmWave()
    {
        // Read from the program folder, not from the resources.
        const QByteArray file = readAll(programFolder + QStringLiteral("/Camera.wav"));
        QVERIFY2(!file.isEmpty(), "no Camera.wav in the program folder");
        WaveFacts wave;
        readWave(file, wave);
        // A failed check inside readWave returns only from readWave, so the test has to stop here
        // itself instead of going on with zeroed facts.
        if (QTest::currentTestFailed()) {
            return;
        }
        // Format tag 1 is uncompressed PCM; with the next lines, mono at 22,050 Hz and 16 bits.
        QCOMPARE(wave.format, quint16(1));
        QCOMPARE(wave.channels, quint16(1));
        QCOMPARE(wave.sampleRate, quint32(22050));
        QCOMPARE(wave.bitsPerSample, quint16(16));
        // Two bytes per mono 16-bit sample.
        const qsizetype samples = wave.data.size() / 2;
        // Longer than a fifth of a second (4,410 samples) and shorter than one second (22,050).
        QVERIFY2(samples > 22050 / 5 && samples < 22050, "not a short sound");
        const auto *pcm = reinterpret_cast<const qint16 *>(wave.data.constData());
        // Comparing by magnitude finds the loudest sample of either sign: samples 300, -9000 and
        // 5000 give a peak of 9000.
        const int peak = std::abs(*std::max_element(pcm, pcm + samples,
                                                    [](qint16 a, qint16 b) { return std::abs(a) < std::abs(b); }));
        QVERIFY2(peak > 8000, "nearly silent");
    }

    void helpPageIsBeside()
    {
        const QByteArray page = readAll(programFolder + QStringLiteral("/Help/index.htm"));
        QVERIFY2(!page.isEmpty(), "no Help/index.htm in the program folder");
        // Stateless, so the one call decodes the whole page and hasError reports any invalid UTF-8
        // in it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(page);
        QVERIFY(!utf8.hasError());
        // Tags are matched in any case; the program's name below must match exactly.
        QVERIFY(text.contains(QLatin1String("<html"), Qt::CaseInsensitive));
        QVERIFY(text.contains(QLatin1String("</html>"), Qt::CaseInsensitive));
        QVERIFY(text.contains(QLatin1String("Pelorin")));
    }

    void hotKeyFileGivesFourSlots()
    {
        const IniFile ini(IniFile::InFolder(programFolder, QStringLiteral("HotKey.ini")));
        // ReadString returns the default when the file is missing, so existence is checked first
        // to tell that apart from a wrong count.
        QVERIFY(QFile::exists(ini.FileName()));
        QCOMPARE(ini.ReadString(QStringLiteral("HotKey"), QStringLiteral("Count"), QStringLiteral("0")),
                 QStringLiteral("4"));
    }

    // F9 Record, F11 Stop, F10 Pause/Resume, F12 Snapshot, no modifiers: each
    // key stored as the character whose code is its virtual-key code.
    void shippedHotKeysAreTheDefaults()
    {
        // Reads the copy in the source tree, so this checks what is shipped, not what the build
        // copied.
        const IniFile ini(QStringLiteral(PELORIN_SOURCE_DIR "/resources/HotKey.ini"));
        const int virtualKeys[] = {0x78, 0x7A, 0x79, 0x7B};
        for (int slot = 0; slot < 4; ++slot) {
            // A missing key gives "0", one character but code 48, so it fails at the code
            // comparison.
            const QString key = ini.ReadString(QStringLiteral("HotKey"), QStringLiteral("HotKey%1").arg(slot),
                                               QStringLiteral("0"));
            QCOMPARE(key.size(), 1);
            QCOMPARE(int(key.at(0).unicode()), virtualKeys[slot]);
            // CASKey<slot> holds the modifiers; "0" means none, and the empty default makes a
            // missing key fail.
            QCOMPARE(ini.ReadString(QStringLiteral("HotKey"), QStringLiteral("CASKey%1").arg(slot),
                                    QStringLiteral("")),
                     QStringLiteral("0"));
        }
    }
};

// Runs each private slot as a test in declaration order; the moc include supplies the Q_OBJECT
// code for a class declared in a .cpp file.
QTEST_MAIN(TestResources)
#include "test_resources.moc"
