// The default theme as the program ships it: every listed image at its size and
// format, the deliberately absent names, the built-in sounds, and a contact sheet of
// the whole set for a person to look at.
#include "TavixResources.h"
#include "ThemeCatalog.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cmath>

// Checks the images and sounds in the program's resources against the tables in ThemeCatalog. Qt
// Test calls initTestCase() once before everything else, so the resources are set up before any
// path is read. A test with a _data() twin runs once for each row the twin adds, and rows carry
// the image's name so that a failure points at it. The other tests loop by themselves and stop at
// the first mismatch. The contact sheet test verifies only that its picture was saved.
class ThemeImagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Tavix::initResources(); }

    void shouldShipEveryListedImageAtItsSize_data();
    void shouldShipEveryListedImageAtItsSize();
    void shouldListEachNameOnce();
    void shouldLackTheNamesTheThemeLeavesOut();
    void shouldShipTheBuiltInRingtone();
    void shouldKeepDarkWordsReadable_data();
    void shouldKeepDarkWordsReadable();
    void shouldRenderContactSheet();
};

void ThemeImagesTest::shouldShipEveryListedImageAtItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<bool>("opaque");
    for (const ThemeCatalog::ImageSpec& spec : ThemeCatalog::images)
        QTest::newRow(spec.name) << QStringLiteral(":/Theme/%1").arg(QLatin1String(spec.name))
                                 << QSize(spec.width, spec.height)
                                 << (spec.format == ThemeCatalog::Format::Jpeg) << ThemeCatalog::isOpaque(spec);
    // This image stands outside the images table, so it needs its own row and is missing from the
    // totals in shouldListEachNameOnce(). The false below means it must be a PNG.
    const ThemeCatalog::ImageSpec& extra = ThemeCatalog::extraImage;
    QTest::newRow(extra.name) << QStringLiteral(":/Theme/%1").arg(QLatin1String(extra.name))
                              << QSize(extra.width, extra.height) << false << ThemeCatalog::isOpaque(extra);
}

void ThemeImagesTest::shouldShipEveryListedImageAtItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, jpeg);
    QFETCH(bool, opaque);
    QImageReader reader(path);
    // The format is asked before read(), because Qt may report an empty one afterwards.
    QCOMPARE(reader.format(), jpeg ? QByteArray("jpeg") : QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // hasAlphaChannel() goes by how the pixels are stored, not by their values: an image listed as
    // opaque fails if its PNG carries an alpha channel, even a fully opaque one.
    QCOMPARE(image.hasAlphaChannel(), !opaque);
    QCOMPARE(QPixmap(path).size(), size);
}

void ThemeImagesTest::shouldListEachNameOnce()
{
    // This total and the JPEG count below are fixed numbers, to be changed along with the table.
    QCOMPARE(int(ThemeCatalog::imageCount), 253);
    QSet<QString> names;
    int jpegs = 0;
    for (const ThemeCatalog::ImageSpec& spec : ThemeCatalog::images) {
        QVERIFY2(!names.contains(QLatin1String(spec.name)), spec.name);
        names.insert(QLatin1String(spec.name));
        jpegs += spec.format == ThemeCatalog::Format::Jpeg;
    }
    QCOMPARE(jpegs, 5);
}

void ThemeImagesTest::shouldLackTheNamesTheThemeLeavesOut()
{
    for (const char* name : ThemeCatalog::absentNames)
        QVERIFY2(QPixmap(QStringLiteral(":/Theme/%1").arg(QLatin1String(name))).isNull(), name);
}

void ThemeImagesTest::shouldShipTheBuiltInRingtone()
{
    for (const QString& path : {QStringLiteral(":/Sounds/DefaultRingtone"), QStringLiteral(":/Sounds/DefaultRingtone.wav")}) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // A WAVE file opens with RIFF, a four-byte length and WAVE, so endsWith() fits only
        // because exactly 12 bytes are read.
        const QByteArray head = file.read(12);
        QVERIFY(head.startsWith("RIFF") && head.endsWith("WAVE"));
        QVERIFY(file.size() > 20000);
    }
}

namespace {

// Relative luminance of a colour as the contrast formula of WCAG 2 takes it.
double luminance(const QColor& colour)
{
    auto channel = [](double value) {
        value /= 255.0;
        // Turns an sRGB value into linear light. For 21, 21 / 255 = 0.082 takes the power branch
        // and gives about 0.0075; the weights below add up to 1, so that is also the luminance of
        // rgb(21, 21, 21).
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

} // namespace

void ThemeImagesTest::shouldKeepDarkWordsReadable_data()
{
    QTest::addColumn<QString>("path");
    for (const ThemeCatalog::ImageSpec& spec : ThemeCatalog::images)
        if (spec.extra & ThemeCatalog::LightFace)
            QTest::newRow(spec.name) << QStringLiteral(":/Theme/%1").arg(QLatin1String(spec.name));
}

void ThemeImagesTest::shouldKeepDarkWordsReadable()
{
    // The themed button writes rgb(21, 21, 21); the popups' captions are nearly black.
    // Right of the icons (from half to nine tenths across, through the middle), where
    // the words and counts go, every pixel must leave them a contrast of at least 4.5:1.
    QFETCH(QString, path);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    const double text = luminance(QColor(21, 21, 21));
    // Both corners belong to the rectangle, hence the <= in the loops. A 300 x 64 image is checked
    // from x 150 to 270 and y 19 to 44.
    const QRect words(QPoint(image.width() / 2, image.height() * 3 / 10),
                      QPoint(image.width() * 9 / 10, image.height() * 7 / 10));
    // Starts above any possible ratio (white reaches about 18), so the first pixel replaces it. To
    // pass, a pixel needs a luminance of about 0.21.
    double worst = 100;
    for (int y = words.top(); y <= words.bottom(); ++y)
        for (int x = words.left(); x <= words.right(); ++x)
            worst = std::min(worst, (luminance(image.pixelColor(x, y)) + 0.05) / (text + 0.05));
    QVERIFY2(worst >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(worst)));
}

void ThemeImagesTest::shouldRenderContactSheet()
{
    // Each image scaled down to fit its cell, on a dark ground like the program's,
    // with its name and real size under it.
    const int columns = 10, cellW = 190, cellH = 170, imageH = 128;
    const int count = int(ThemeCatalog::imageCount) + 1;
    // Rounds up so that a part-filled last row fits: 254 images give 26 rows. The count must match
    // the number of draw() calls, since each call takes the next cell.
    const int rows = (count + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(16, 20, 26));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    int index = 0;
    auto draw = [&](const ThemeCatalog::ImageSpec& spec) {
        const QRect cell((index % columns) * cellW, (index / columns) * cellH, cellW, cellH);
        ++index;
        // A faint checker shows where an image is transparent.
        const QRect slot(cell.left() + 5, cell.top() + 5, cellW - 10, imageH);
        // The slot is 180 pixels wide, so the 23rd column of squares would overhang by 4;
        // intersected() trims it.
        for (int y = slot.top(); y < slot.bottom(); y += 8)
            for (int x = slot.left(); x < slot.right(); x += 8)
                if (((x - slot.left()) / 8 + (y - slot.top()) / 8) % 2)
                    p.fillRect(QRect(x, y, 8, 8).intersected(slot), QColor(24, 29, 36));
        const QImage image(QStringLiteral(":/Theme/%1").arg(QLatin1String(spec.name)));
        // Images are only ever shrunk; smaller ones keep their real size and are centred. One of
        // 1024 x 600 becomes 180 x 105.
        QSize fitted = image.size();
        if (fitted.width() > slot.width() || fitted.height() > slot.height())
            fitted.scale(slot.size(), Qt::KeepAspectRatio);
        const QRect target(slot.left() + (slot.width() - fitted.width()) / 2,
                           slot.top() + (slot.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        p.drawImage(target, image);
        p.setPen(QColor(220, 226, 234));
        const QRect label(cell.left() + 2, slot.bottom() + 4, cellW - 4, 16);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                   p.fontMetrics().elidedText(QString::fromLatin1(spec.name), Qt::ElideMiddle, label.width()));
        p.setPen(QColor(125, 138, 156));
        p.drawText(label.translated(0, 15), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
    };
    for (const ThemeCatalog::ImageSpec& spec : ThemeCatalog::images)
        draw(spec);
    draw(ThemeCatalog::extraImage);
    p.end();
    // Without the variable the sheet goes to the working directory. The folder must exist, as
    // save() creates none.
    const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath());
    const QString file = dir + QStringLiteral("/theme-contact-sheet.png");
    QVERIFY(sheet.save(file));
    qInfo("Contact sheet: %s", qPrintable(file));
}

QTEST_MAIN(ThemeImagesTest)
#include "themeimagestest.moc"
