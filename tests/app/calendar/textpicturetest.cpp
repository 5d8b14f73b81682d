// Texts drawn once into a picture and painted from it: the same pixels as the whole
// picture painted, for every part of the widget, and for each text the picture shows.
#include "Startup.h"
#include "TextPicture.h"
#include "ThemeFont.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

class TextPictureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::prepareApplication(); }

    void shouldPaintWhatTheWholePictureWouldPaint_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("the whole widget") << QRect(0, 0, 240, 120);
        QTest::newRow("its lower half") << QRect(0, 60, 240, 60);
        QTest::newRow("a corner across a text") << QRect(30, 10, 90, 100);
    }

    // Two texts in turn, on rows of their own: each one painted over a ground shows its own
    // rows, not those of the text before.
    void shouldPaintWhatTheWholePictureWouldPaint()
    {
        QFETCH(QRect, area);
        QWidget widget;
        widget.resize(240, 120);
        TextPicture texts;
        const QFont font = ThemeFont::font(16);
        for (const int row : {8, 70}) {
            const QImage& picture = texts.of(&widget, QString::number(row), [&](QPainter& painter) {
                painter.setFont(font);
                painter.setPen(Qt::white);
                painter.drawText(QRect(10, row, 200, 30), Qt::AlignLeft, QStringLiteral("Mon 11  Tue 12"));
                painter.drawLine(0, row + 35, 239, row + 35);
            });
            QImage painted(widget.size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(QColor(20, 40, 60));
            QImage expected = painted;
            {
                QPainter painter(&painted);
                texts.paint(painter, area);
            }
            {
                QPainter painter(&expected);
                painter.drawImage(area, picture, area);
            }
            QCOMPARE(painted, expected);
        }
        QCOMPARE(texts.drawn(), 2);
    }
};

QTEST_MAIN(TextPictureTest)
#include "textpicturetest.moc"
