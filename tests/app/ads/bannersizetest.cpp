/*
 * Checks that the number of a banner size and its width and height lead to each other. The first
 * test goes from value to pixels and back, the second looks up pixels that match or nearly match,
 * and the third fixes how the value is stored.
 */
#include "BannerSize.h"

#include <QTest>

using namespace BannerAdFramework;

class BannerSizeTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldGivePixelSizesByValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("pixels");

        const QList<QSize> table{{300, 100}, {728, 90}, {468, 60}, {234, 60}, {120, 240}, {300, 250},
                                 {720, 300}, {120, 90}, {120, 60}, {88, 31}, {240, 400}, {300, 600},
                                 {160, 600}, {120, 600}, {250, 250}, {336, 280}, {180, 150}, {125, 125},
                                 {120, 20}, {168, 28}, {216, 36}, {300, 50}, {780, 60}};
        // The place in the table is the expected value, so its 23 entries cover 0 to 22, and an
        // entry put in between would shift all the later ones.
        for (int value = 0; value < table.size(); ++value)
            QTest::addRow("%d", value) << value << table.at(value);
        QTest::newRow("no size") << 255 << QSize(0, 0);
        QTest::newRow("one past the last") << 23 << QSize(0, 0);
        QTest::newRow("negative") << -1 << QSize(0, 0);
    }

    void shouldGivePixelSizesByValue()
    {
        QFETCH(int, value);
        QFETCH(QSize, pixels);

        QCOMPARE(bannerPixelSize(BannerSize(value)), pixels);
        // Values without a size stop here: 23 and -1 both give 0 x 0, which looks up as 255, so
        // the way back would not match.
        if (pixels.isEmpty())
            return;
        QCOMPARE(int(bannerSizeFromPixels(pixels.width(), pixels.height())), value);
    }

    void shouldFindASizeOnlyByExactPixels_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("value");

        QTest::newRow("468 x 60") << QSize(468, 60) << 2;
        QTest::newRow("468 x 61") << QSize(468, 61) << 255;
        QTest::newRow("60 x 468") << QSize(60, 468) << 255;
        QTest::newRow("0 x 0") << QSize(0, 0) << 255;
    }

    void shouldFindASizeOnlyByExactPixels()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, value);

        QCOMPARE(int(bannerSizeFromPixels(pixels.width(), pixels.height())), value);
    }

    void shouldHoldAnyValueAsA32BitInt()
    {
        QCOMPARE(sizeof(BannerSize), sizeof(qint32));
        QCOMPARE(int(BannerSize(100000)), 100000);
        QCOMPARE(int(NoBannerSize), 255);
    }
};

QTEST_GUILESS_MAIN(BannerSizeTest)
#include "bannersizetest.moc"
