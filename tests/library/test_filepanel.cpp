// The file panel of the real main window as the user sees it: a change of save
// folder while its scan runs, a name with a line break in the details view,
// the list's scroll position after rows came in while it was folded, and the
// panel's arrows on a dark palette.

#include "app/MainWindowFixture.h"
#include "Palettes.h"
#include "WindowTestMain.h"

#include "library/filelist/FolderScan.h"
#include "platform/image/PictureFile.h"
#include "platform/ui/views/ListView.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTreeView>

namespace {

// Keeps the texts painted on it, in the order they were drawn.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size) : m_size(size) {}

    QString Texts() const { return m_engine.texts.join(QString()); }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        QStringList texts;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return User; }
    };

    QSize m_size;
    mutable Engine m_engine;
};

} // namespace

class TestFilePanel : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_window;

    void Unfold(bool unfolded)
    {
        if (Form1->SpeedButton1->Down() != unfolded)
            Form1->SpeedButton1->click();
        QTRY_COMPARE(Form1->ListView1->isVisible(), unfolded);
    }

    void WaitForScan()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->FileListScanRunning(), 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_window.Start();
        WaitForScan();
    }

    void cleanupTestCase()
    {
        SetScanWorkerCount(0);
        m_window.Finish();
    }

    void cleanup() { Unfold(false); }

    // The new folder's scan tells how far it has come, as the start's does,
    // and until its rows are in the counts do not claim an empty folder.
    void folderChangeShowsItsProgress()
    {
        const QString many = m_window.UseSaveFolder(QStringLiteral("many"));
        const int pictures = 600;
        QImage picture(2400, 1800, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QByteArray jpeg = WriteJpeg(picture, 90);
        for (int index = 1; index <= pictures; ++index)
            WriteFile(many + QStringLiteral("/Snapshot%1.jpg").arg(index), jpeg);
        SetScanWorkerCount(1);

        QSet<QString> countsWhileScanning;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (Form1->FileListScanRunning())
                countsWhileScanning << Form1->StatusBar1->PanelText(2);
        });
        watch.start(0);
        m_window.ChooseSaveFolder(many);
        QVERIFY(Form1->FileListScanRunning());
        countsWhileScanning << Form1->StatusBar1->PanelText(2);

        QTRY_VERIFY_WITH_TIMEOUT(ShownScanProgress() || !Form1->FileListScanRunning(), 20000);
        QVERIFY2(Form1->FileListScanRunning(), "the scan ended before it showed its progress");
        const QString progress = ShownScanProgress()->Text();
        QVERIFY2(progress.startsWith(QStringLiteral("Reading the save folder: "))
                     && progress.endsWith(QStringLiteral(" of %1 files").arg(pictures)),
                 qPrintable(progress));
        WaitForScan();
        SetScanWorkerCount(0);
        watch.stop();

        QCOMPARE(countsWhileScanning, QSet<QString>{QString()});
        QCOMPARE(Form1->StatusBar1->PanelText(2), QStringLiteral("%1 Images, 0 Videos").arg(pictures));
        QVERIFY(!ShownScanProgress());
    }

    // The details view draws the whole name on one line, each line break as
    // one mark ("\r\n" is one break, "\n\r" two); the row keeps the name as
    // it is.
    void nameWithLineBreaksStaysWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LF") << QStringLiteral("lf\nname.jpg") << QStringLiteral("lf\u21B5name.jpg");
        QTest::newRow("CR") << QStringLiteral("cr\rname.jpg") << QStringLiteral("cr\u21B5name.jpg");
        QTest::newRow("CR LF") << QStringLiteral("crlf\r\nname.jpg") << QStringLiteral("crlf\u21B5name.jpg");
        QTest::newRow("LF CR") << QStringLiteral("lfcr\n\rname.jpg") << QStringLiteral("lfcr\u21B5\u21B5name.jpg");
        QTest::newRow("line separator") << QStringLiteral("ls\u2028name.jpg") << QStringLiteral("ls\u21B5name.jpg");
        QTest::newRow("several") << QStringLiteral("a\r\n\r\nb\nc\rd.jpg")
                                 << QStringLiteral("a\u21B5\u21B5b\u21B5c\u21B5d.jpg");
    }

    void nameWithLineBreaksStaysWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString folder = m_window.UseSaveFolder(QStringLiteral("line break ") + QTest::currentDataTag());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        WriteFile(folder + QLatin1Char('/') + name, WriteJpeg(picture, 90));
        m_window.ChooseSaveFolder(folder);
        WaitForScan();
        QCOMPARE(Form1->ListView1->Count(), 1);
        QCOMPARE(Form1->ListView1->Item(0).Caption, name);
        QCOMPARE(Form1->ListView1->ViewStyle(), TViewStyle::vsReport);
        Unfold(true);

        QWidget *rows = Form1->ListView1->DetailsView()->viewport();
        TextRecorder recorder(rows->size());
        QPainter painter(&recorder);
        rows->render(&painter);
        painter.end();
        QVERIFY2(recorder.Texts().startsWith(shown), qPrintable(recorder.Texts()));
    }

    // Rows inserted on top while the panel was folded, and the recording's
    // row made current by Stop: the newest row is the first one seen on
    // unfolding.
    void topRowShowsAfterUnfolding()
    {
        const QString folder = m_window.UseSaveFolder(QStringLiteral("folded"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int index = 1; index <= 12; ++index)
            WriteFile(folder + QStringLiteral("/Old%1.jpg").arg(index), WriteJpeg(picture, 90));
        m_window.ChooseSaveFolder(folder);
        WaitForScan();
        m_window.Connect();

        Form1->ToolButton4->click();
        QVERIFY(!CurrentRecordingFile.isEmpty());
        QTest::qWait(500);
        Form1->ToolButton3->click();
        const QString snapshot = Form1->ListView1->Item(0).Caption;
        QVERIFY2(snapshot.startsWith(QStringLiteral("Snapshot")), qPrintable(snapshot));
        QTest::qWait(500);
        Form1->ToolButton9->click();
        QCOMPARE(Form1->ListView1->Selected(), 1);
        Unfold(true);

        QTreeView *details = Form1->ListView1->DetailsView();
        QCOMPARE(details->verticalScrollBar()->value(), 0);
        QCOMPARE(details->indexAt(QPoint(1, 1)).row(), 0);
    }

    // On a dark palette the fold triangle, the view button's drop-down arrow
    // and the arrow beside Open are drawn light, enabled or not.
    void arrowsShowOnADarkPalette()
    {
        const QPalette light = Form1->palette();
        Form1->setPalette(DarkPalette());
        Unfold(true);
        const int background = qGray(DarkPalette().color(QPalette::Button).rgb());

        TSpeedButton *view = Form1->SpeedButton10;
        TSpeedButton *open = Form1->SpeedButton9;
        TSpeedButton *fold = Form1->SpeedButton1;
        const QList<QPair<QWidget *, QRect>> arrows{
            {fold, QRect(0, 0, 16, fold->height())},
            {view, QRect(view->width() - 11, 0, 11, view->height())},
            {open, open->rect()},
        };
        for (const bool enabled : {true, false}) {
            open->setEnabled(enabled);
            for (const auto &[button, part] : arrows)
                QVERIFY2(Brightest(button, part) >= background + 60,
                         qPrintable(button->objectName() + QString::number(Brightest(button, part))));
        }
        Unfold(false);
        QVERIFY(Brightest(fold, QRect(0, 0, 16, fold->height())) >= background + 60);

        Form1->setPalette(light);
        const int lightBackground = qGray(light.color(QPalette::Button).rgb());
        QVERIFY(Brightest(fold, QRect(0, 0, 16, fold->height())) <= lightBackground);
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestFilePanel>(argc, argv);
}

#include "test_filepanel.moc"
