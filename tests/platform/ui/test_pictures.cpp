#include "platform/ui/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <thread>

// The pictures decoded ahead on another thread are the pictures read as
// they are asked for, the first time and every time after.
class PicturesTest : public QObject
{
    Q_OBJECT

private:
    static QStringList Names()
    {
        QStringList names;
        for (const QFileInfo &file : QDir(QStringLiteral(":/images")).entryInfoList(QDir::Files))
            names << file.completeBaseName();
        return names;
    }

    static QImage AsRead(const QString &name)
    {
        return QPixmap(QStringLiteral(":/images/%1.png").arg(name)).toImage();
    }

private Q_SLOTS:
    void decodedAheadOnAnotherThreadAreThePicturesAsRead()
    {
        const QStringList names = Names();
        QVERIFY(names.contains(QStringLiteral("idle")));
        QCOMPARE(Picture(names.first()).toImage(), AsRead(names.first()));
        std::thread(DecodePictures).join();
        for (int round = 0; round < 2; ++round) {
            for (const QString &name : names)
                QCOMPARE(Picture(name).toImage(), AsRead(name));
        }
    }
};

QTEST_MAIN(PicturesTest)
#include "test_pictures.moc"
