#ifndef TAVIX_TEST_SCREENCHECK_H
#define TAVIX_TEST_SCREENCHECK_H

#include <QStringList>
#include <QTest>

class QWidget;

// What a person would call unfinished on a screen, in words a failing test can print:
// a window larger than the phone's screen, a label's words wider than the label, words
// that stand out from their ground by less than 4.5:1. Empty when the screen is sound.
//
//     QVERIFY2(ScreenCheck::problems(&screen).isEmpty(), qPrintable(ScreenCheck::problems(&screen).join('\n')));
class ScreenCheck
{
public:
    static QStringList problems(QWidget* window);

    static QStringList oversized(QWidget* window);
    static QStringList cutLabels(QWidget* window);
    // The entries of a chooser that would not show whole in its font between the room its
    // label leaves at the left and the drop-down end at the right.
    static QStringList cutEntries(const QWidget* chooser, const QStringList& entries, int left, int right);
};

// Fails the running test with every problem of the screen, when it has any.
#define VERIFY_SCREEN(window)                                                                     \
    do {                                                                                          \
        const QStringList screenProblems = ScreenCheck::problems(window);                         \
        QVERIFY2(screenProblems.isEmpty(), qPrintable(screenProblems.join(QLatin1Char('\n'))));   \
    } while (false)

#endif
