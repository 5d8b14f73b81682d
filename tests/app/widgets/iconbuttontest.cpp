// The icon button and the two background widgets: where the icon goes, and the
// images stretched behind labels, line edits and button panels.
#include "ButtonPanelWidget.h"
#include "EditWithBackground.h"
#include "IconButton.h"
#include "LabelWithBackground.h"
#include "ThemeEngine.h"

#include <QApplication>
#include <QTest>

namespace {

// One flat colour per image lets a single pixel tell which layer was painted there.
QPixmap solid(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

class IconButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldPlaceIcon_data();
    void shouldPlaceIcon();
    void shouldKeepTheIconInsideTheRoundFace_data();
    void shouldKeepTheIconInsideTheRoundFace();
    void shouldDropIconSetToNull();
    void shouldShowPressedBackgroundEvenWhenNormalIsHidden();
    void shouldTakeRecorderBackgroundsFromTheTheme();
    void shouldStretchLabelBackgroundToTheLabel();
    void shouldStretchPanelBackgroundToThePanel();
    void shouldDrawEditOnTheTextBoxImage();
};

void IconButtonTest::shouldPlaceIcon_data()
{
    QTest::addColumn<QSize>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("expected");
    // The button is 200 by 150, so a 64 pixel icon is centred at (200 - 64) / 2 = 68 and (150 -
    // 64) / 2 = 43. A caption lifts it by 30 pixels to 13. The 300 by 100 icon is scaled to the
    // full width, 200 by 66 in whole pixels, and starts at (150 - 66) / 2 = 42.
    QTest::newRow("without caption") << QSize(64, 64) << QString() << QRect(68, 43, 64, 64);
    QTest::newRow("with caption") << QSize(64, 64) << QStringLiteral("Record") << QRect(68, 13, 64, 64);
    QTest::newRow("too wide") << QSize(300, 100) << QString() << QRect(0, 42, 200, 66);
}

void IconButtonTest::shouldPlaceIcon()
{
    QFETCH(QSize, icon);
    QFETCH(QString, caption);
    QFETCH(QRect, expected);
    IconButton button;
    button.resize(200, 150);
    button.setText(caption);
    button.setIcon(solid(icon, Qt::red));
    QCOMPARE(button.iconRect(), expected);
    button.setIconOffset(5, -3);
    // The button is shown and resized by one pixel and back, so the icon is placed anew several
    // times. The offset must still be applied exactly once and not add up.
    button.show();
    button.resize(200, 151);
    button.resize(200, 150);
    QCOMPARE(button.iconRect(), expected.translated(5, -3));
}

void IconButtonTest::shouldKeepTheIconInsideTheRoundFace_data()
{
    QTest::addColumn<QSize>("button");
    QTest::addColumn<QSize>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("scaledToFace");
    // The last column says whether the icon has to shrink further than a plain fit into the button
    // would make it. Without a caption a 100 by 100 icon just fits a 100 by 101 button and stays
    // as it is.
    QTest::newRow("small button, captioned") << QSize(100, 101) << QSize(100, 100) << QStringLiteral("Record") << true;
    QTest::newRow("small button, low caption room") << QSize(90, 70) << QSize(100, 100) << QStringLiteral("Play") << true;
    QTest::newRow("small button, bare") << QSize(100, 101) << QSize(100, 100) << QString() << false;
    QTest::newRow("wide icon, captioned") << QSize(120, 120) << QSize(200, 80) << QStringLiteral("Play") << false;
    QTest::newRow("recorder's button") << QSize(256, 256) << QSize(100, 100) << QStringLiteral("Record") << false;
}

void IconButtonTest::shouldKeepTheIconInsideTheRoundFace()
{
    QFETCH(QSize, button);
    QFETCH(QSize, icon);
    QFETCH(QString, caption);
    QFETCH(bool, scaledToFace);
    IconButton widget;
    widget.resize(button);
    widget.setText(caption);
    widget.setIcon(solid(icon, Qt::red));
    const QRect placed = widget.iconRect();
    QVERIFY2(widget.rect().contains(placed), qPrintable(QStringLiteral("icon at %1,%2 %3x%4")
                                                           .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    // The top of the caption's line: one text height plus a tenth of the button's height above the
    // lower edge, so 10 pixels for a height of 101. Without a caption the icon may use the full
    // height.
    const int captionTop = caption.isEmpty() ? button.height()
                                             : button.height() - widget.fontMetrics().height() - button.height() / 10;
    QVERIFY(placed.bottom() < captionTop);
    // One pixel of tolerance, because QRect::center() rounds to whole pixels.
    QVERIFY(qAbs(placed.center().x() - button.width() / 2) <= 1);
    // An icon that had to shrink goes whole into the ellipse of the round face; one that
    // fits keeps its place.
    const double a = button.width() / 2.0;
    const double b = button.height() / 2.0;
    for (const QPoint& corner : {placed.topLeft(), placed.topRight(), placed.bottomLeft(), placed.bottomRight()}) {
        // The ellipse equation, with a value up to 1 meaning inside. On a 100 by 101 button a
        // corner at (20, 20) gives 0.36 + 0.36, about 0.72, and is inside; a corner at (0, 0)
        // gives 2 and is outside.
        const double reach = (corner.x() - a) * (corner.x() - a) / (a * a) + (corner.y() - b) * (corner.y() - b) / (b * b);
        if (scaledToFace)
            QVERIFY(reach <= 1.0);
    }
    // The right side is the plain fit, never larger than the icon itself: 200 by 80 in a 120 by
    // 120 button becomes 120 by 48, while 100 by 100 in 256 by 256 stays as it is. Any other size
    // means the icon was shrunk for the round face.
    QCOMPARE(placed.size() != icon.scaled(button, Qt::KeepAspectRatio).boundedTo(icon), scaledToFace);
    // As big as the room allows, not shrunk to a dot.
    QVERIFY(placed.width() >= button.width() / 4);
}

// A null pixmap has to clear both the icon and its rectangle, so no stale area from the earlier
// icon remains.
void IconButtonTest::shouldDropIconSetToNull()
{
    IconButton button;
    button.resize(200, 150);
    button.setIcon(solid(QSize(64, 64), Qt::red));
    button.setIcon(QPixmap());
    QVERIFY(button.icon().isNull());
    QVERIFY(button.iconRect().isNull());
}

// Hiding the normal background must not hide the pressed one. White, red, green and blue each
// stand for one layer, so every sampled pixel has a single explanation.
void IconButtonTest::shouldShowPressedBackgroundEvenWhenNormalIsHidden()
{
    IconButton button;
    button.resize(100, 100);
    button.setNormalPixmap(solid(QSize(10, 10), Qt::red));
    button.setPressedPixmap(solid(QSize(10, 10), Qt::green));
    button.setNormalBackgroundVisible(false);
    button.setIcon(solid(QSize(10, 10), Qt::blue));
    QPalette palette = button.palette();
    palette.setColor(button.backgroundRole(), Qt::white);
    button.setPalette(palette);
    button.setAutoFillBackground(true);
    QImage idle = button.grab().toImage();
    QCOMPARE(QColor(idle.pixel(5, 5)), QColor(Qt::white));
    // The 10 pixel icon is centred and covers 45 to 54 both ways, so (50, 50) shows the icon while
    // (5, 5) shows what lies behind it.
    QCOMPARE(QColor(idle.pixel(50, 50)), QColor(Qt::blue));
    button.setDown(true);
    QCOMPARE(QColor(button.grab().toImage().pixel(5, 5)), QColor(Qt::green));
}

// No pixmap is set on this button, so what it paints must come from the theme. One pixel at the
// centre is compared.
void IconButtonTest::shouldTakeRecorderBackgroundsFromTheTheme()
{
    IconButton button;
    button.resize(186, 187);
    button.show();
    const QImage expected = ThemeEngine::instance()->pixmap(QStringLiteral("RecorderButtonNormal")).toImage();
    const QImage drawn = button.grab().toImage();
    QCOMPARE(QColor(drawn.pixel(93, 93)).rgb(), QColor(expected.pixel(93, 93)).rgb());
}

void IconButtonTest::shouldStretchLabelBackgroundToTheLabel()
{
    LabelWithBackground label;
    label.resize(400, 30);
    QPixmap background(278, 64);
    background.fill(Qt::green);
    label.setBackground(background);
    // Resized after the background was set, so an image scaled only once, for the old size, would
    // not reach the new corners. Pixel (499, 39) is the last one of a 500 by 40 label.
    label.resize(500, 40);
    const QImage drawn = label.grab().toImage();
    QCOMPARE(drawn.size(), QSize(500, 40));
    QCOMPARE(QColor(drawn.pixel(0, 0)), QColor(Qt::green));
    QCOMPARE(QColor(drawn.pixel(499, 39)), QColor(Qt::green));
}

void IconButtonTest::shouldStretchPanelBackgroundToThePanel()
{
    ButtonPanelWidget panel;
    panel.resize(300, 100);
    panel.setBackground(solid(QSize(10, 10), Qt::blue));
    panel.resize(600, 200);
    const QImage drawn = panel.grab().toImage();
    // The last pixel of the enlarged panel; it is blue only if the 10 by 10 image was stretched
    // again after the resize.
    QCOMPARE(QColor(drawn.pixel(599, 199)), QColor(Qt::blue));
}

void IconButtonTest::shouldDrawEditOnTheTextBoxImage()
{
    EditWithBackground edit;
    edit.resize(300, 56);
    edit.show();
    // The expected image is requested from the theme at the edit's own size, so the same
    // coordinates can be compared in both pictures.
    const QImage expected = ThemeEngine::instance()->comboBoxPixmap(QSize(300, 56), ThemeEngine::TextBox).toImage();
    const QImage drawn = edit.grab().toImage();
    // The right end is the text box's own slice; the text is white.
    QCOMPARE(QColor(drawn.pixel(290, 28)).rgb(), QColor(expected.pixel(290, 28)).rgb());
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::white));
}

QTEST_MAIN(IconButtonTest)
#include "iconbuttontest.moc"
