/*
 * Renders an EffectedLabel into an image and judges it by its pixels. The helpers paint it over
 * black, so that light pixels are text, and find the column where the text ends; the tests compare
 * that column with font metrics or with the place of the counter.
 */
#include "EffectedLabel.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The right-most column with any light pixel in the rows of the main text.
int rightMostTextColumn(const QImage& image, int top, int bottom)
{
    // Scans from the right, so the first hit is the answer. Grey above 128 of 255 leaves out faint
    // glyph edges and dark shading; -1 means no light pixel was found.
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = qMax(0, top); y < qMin(image.height(), bottom); ++y) {
            if (qGray(image.pixel(x, y)) > 128)
                return x;
        }
    }
    return -1;
}

QImage paint(EffectedLabel& label)
{
    // DrawChildren alone leaves out the window background, so what the label doesn't paint keeps
    // the black fill.
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class EffectedLabelTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldShortenTheTextBelow250Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::newRow("249") << 249 << "Impor...";
        QTest::newRow("250") << 250 << "Important meetings";
    }

    void shouldShortenTheTextBelow250Pixels()
    {
        QFETCH(int, width);
        QFETCH(QString, shown);
        EffectedLabel label;
        label.setText("Important meetings");
        label.resize(width, 60);
        QCOMPARE(label.visibleText(), shown);

        const QImage image = paint(label);
        const QFontMetrics metrics(label.font());
        // The text starts at 5 px when shortened and at 10 px otherwise. Only a band from row 12,
        // one font height plus 5 px tall, is searched.
        const int x0 = width < 250 ? 5 : 10;
        const int top = 60 / 5;
        const int px = QFontInfo(label.font()).pixelSize();
        const int right = rightMostTextColumn(image, top, top + px + 5);
        const int expected = x0 + metrics.horizontalAdvance(shown);
        // Glyph edges sit within a couple of pixels of the advance.
        QVERIFY2(qAbs(right - expected) <= 4,
                 qPrintable(QString("text ends at %1, expected about %2").arg(right).arg(expected)));
        const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR");
        if (!dir.isEmpty())
            image.save(QString("%1/effectedlabel-%2.png").arg(dir).arg(width));
    }

    void shouldDrawTheBackgroundOnlyAfterTheFirstShow()
    {
        EffectedLabel label;
        label.resize(300, 60);
        QCOMPARE(paint(label).pixel(2, 2), qRgb(0, 0, 0));

        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The dark strip now shades the white below it.
        QVERIFY(qGray(image.pixel(2, 2)) < 200);
    }

    void shouldDrawTheCounterRightOfTheText()
    {
        EffectedLabel label;
        label.setText("Today");
        label.resize(300, 60);
        const int before = rightMostTextColumn(paint(label), 0, 60);
        label.setCounterText("12");
        QCOMPARE(label.counterText(), QString("12"));
        const int after = rightMostTextColumn(paint(label), 0, 60);
        // For a width of 300 this is (10 + 201) * 1.1, cut to 232: the counter has to end beyond
        // that column.
        QVERIFY(after > int((10 + 300 * 0.67) * 1.1));
        QVERIFY(after > before);
    }
};

QTEST_MAIN(EffectedLabelTest)
#include "effectedlabeltest.moc"
