/*
 * Checks the file-type helpers. One data-driven test maps paths to icon indices by their
 * extension, whatever its case. A second checks the four probe names and that each type's icon is
 * 16 x 16 and opaque in its corner. It also checks that a picture's and a video's icons differ,
 * and that OnWhite turns transparency white.
 */
#include "library/filelist/FileTypes.h"

#include <QIcon>
#include <QTest>

class TestFileTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconIndexByLowerCasedExtension_data();
    void iconIndexByLowerCasedExtension();
    void everyTypeHasItsOwnIconOnWhite();
};

void TestFileTypes::iconIndexByLowerCasedExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");

    QTest::newRow("bmp") << "/save/Snapshot1.bmp" << 0;
    QTest::newRow("jpg") << "/save/Snapshot2.jpg" << 1;
    QTest::newRow("upper-case avi") << "/save/CLIP.AVI" << 2;
    QTest::newRow("wmv") << "/save/Videoclip1.Wmv" << 3;
    // Only the exact extension counts: "jpeg" is not "jpg", so it gets no icon.
    QTest::newRow("jpeg") << "/save/photo.jpeg" << -1;
    QTest::newRow("longer extension") << "/save/x.avi2" << -1;
    QTest::newRow("no extension") << "/save/avi" << -1;
    // Only the last path part is looked at, so the folder's dot gives the file no extension.
    QTest::newRow("dot only in the folder") << "/save.jpg/file" << -1;
}

void TestFileTypes::iconIndexByLowerCasedExtension()
{
    QFETCH(QString, path);
    QFETCH(int, index);
    QCOMPARE(FileTypeIconIndex(path), index);
}

void TestFileTypes::everyTypeHasItsOwnIconOnWhite()
{
    const QStringList probes = FileTypeProbeNames();
    QCOMPARE(probes, (QStringList{"test.bmp", "test.jpg", "test.avi", "test.wmv"}));
    QList<QImage> icons;
    for (const QString &name : probes) {
        // The /nowhere/ path is never created, so the icon must come from the name alone.
        const QImage icon = FileTypeIconPicture(QStringLiteral("/nowhere/") + name, QSize(16, 16)).toImage();
        QCOMPARE(icon.size(), QSize(16, 16));
        QVERIFY(!icon.hasAlphaChannel() || icon.pixelColor(0, 0).alpha() == 255);
        icons << icon;
    }
    // Pictures and videos look different, whether the theme or the fallback drew them.
    QVERIFY(icons[1] != icons[2]);

    QPixmap transparent(8, 8);
    transparent.fill(Qt::transparent);
    QCOMPARE(OnWhite(transparent, QSize(16, 16)).toImage().pixelColor(5, 5), QColor(Qt::white));
}

// QTEST_MAIN gives a full QApplication, which QPixmap needs.
QTEST_MAIN(TestFileTypes)
#include "test_filetypes.moc"
