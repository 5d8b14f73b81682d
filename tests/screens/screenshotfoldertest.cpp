// Looks at every picture the screen tests saved under build/screenshots (and the running
// program's under build/screenshots/running): each shows a whole screen as the phone has
// it, and none is nearly all one colour.
#include "Screenshots.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTest>

namespace {

// A screen that shows next to nothing: a window not painted, a page left empty.
const int DominantShare = 98;
// The tour of a large desktop shows the whole screen: the program in its phone-sized area at
// the top left, the rest of the desktop left free.
const QSize LargeDesktop(1920, 1080);

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

class ScreenshotFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldShowAWholeScreenInEveryPicture_data()
    {
        QTest::addColumn<QString>("file");
        const QString folder = QFileInfo(Screenshots::path(QStringLiteral("x.png"))).absolutePath();
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        if (files.isEmpty())
            QSKIP("No screenshots saved yet");
        for (const QString& file : qAsConst(files))
            QTest::newRow(qPrintable(QDir(folder).relativeFilePath(file))) << file;
    }

    void shouldShowAWholeScreenInEveryPicture()
    {
        QFETCH(QString, file);
        const QImage picture(file);
        QVERIFY2(!picture.isNull(), "cannot be read");
        const QList<QSize> screens = Screenshots::screenSizes() << LargeDesktop;
        QStringList sizes;
        for (const QSize& size : screens)
            sizes << sizeText(size);
        QVERIFY2(screens.contains(picture.size()),
                 qPrintable(QStringLiteral("%1, not a screen's size (%2)").arg(sizeText(picture.size()), sizes.join(", "))));
        const int share = Screenshots::mostColourShare(picture);
        QVERIFY2(share < DominantShare, qPrintable(QStringLiteral("%1 per cent of it is one colour").arg(share)));
    }
};

QTEST_MAIN(ScreenshotFolderTest)
#include "screenshotfoldertest.moc"
