#ifndef TAVIX_TEST_CONTRAST_H
#define TAVIX_TEST_CONTRAST_H

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>

class QWidget;

// How well words stand out from their ground, as a reader judges it: the contrast ratio
// of relative luminances (1 for equal colours, 21 for black on white; 4.5 is the least
// for body text).
//
//     QVERIFY2(Contrast::poorLabels(&screen).isEmpty(), qPrintable(Contrast::poorLabels(&screen).join('\n')));
class Contrast
{
public:
    static double ratio(const QColor& first, const QColor& second);

    // The contrast of the words drawn in a rectangle of a picture: the ground is the
    // rectangle's commonest colour, the words the pixel that differs from it most.
    // 1 for a rectangle without words.
    static double ofText(const QImage& picture, const QRect& rect);

    // The contrast of words as a reader sees their strokes, not their single darkest
    // pixel: the ground is the rectangle's commonest colour, the ink the median of the
    // pixels that differ from it noticeably (thin or grey strokes fall short where
    // ofText() finds one dark pixel). 1 for a rectangle without words.
    static double ofInk(const QImage& picture, const QRect& rect);

    // Every visible label with words inside the window whose words, measured on the
    // label's own rectangle of the window's picture, stand out by less than the least
    // ratio: "<object name or class> "<text>": <ratio>".
    static QStringList poorLabels(QWidget* window, double least = 4.5);
    // Every rectangle of a picture (a screen read from the X server) whose words stand out
    // by less than the least ratio: "words at <x>,<y> <w>x<h> stand out by <ratio>:1".
    static QStringList poorWords(const QImage& picture, const QList<QRect>& words, double least = 4.5);
};

#endif
