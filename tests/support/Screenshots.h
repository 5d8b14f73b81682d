#ifndef TAVIX_TEST_SCREENSHOTS_H
#define TAVIX_TEST_SCREENSHOTS_H

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;
class XDriver;

// Where GUI tests save what a screen shows, for a person to look at: "screenshots" in the
// build folder (TAVIX_BUILD_DIR), made on first use.
//
// save() saves a picture only after checking that it shows what the test means: the
// widget has the object name given (when one is), it is shown, its window is on top (no
// other shown window of the process over it is active or an open popup), and the picture
// is not blank. It returns false, with the reason as a warning, when any check fails, so
// a test writes QVERIFY(Screenshots::save(...)).
class Screenshots
{
public:
    // The phone's screen, and the room under the frame's bar that a window fills.
    static constexpr int ScreenWidth = 800;
    static constexpr int ScreenHeight = 480;
    static constexpr int WindowHeight = 424;
    // The sizes a picture of a screen has: the whole screen with the frame's bar, a
    // window under the bar, each in landscape and in portrait.
    static QList<QSize> screenSizes();

    static QString path(const QString& fileName);

    // Shows a window as the program's frame does: at the size of the room under the bar,
    // its menu bars hidden (the frame's menu offers their entries). False when it did not
    // show.
    static bool showFramed(QWidget* window);
    // What the frame does to a window that shows already.
    static void fitUnderFrame(QWidget* window);

    // The widget's own picture (QWidget::grab()).
    static bool save(const QWidget* widget, const QString& fileName, const QString& objectName = QString());
    // A picture the test composed of the widget (a dialog drawn over its screen, a menu).
    static bool save(const QWidget* widget, const QImage& picture, const QString& fileName,
                     const QString& objectName = QString());
    // A dialog or menu drawn over the window of the screen it opened from (fitted under the
    // frame first): a dialog where the frame puts it (at the bottom, centred), a menu where
    // it opened.
    static bool saveOver(const QWidget* popup, const QWidget* screen, const QString& fileName,
                         const QString& objectName = QString());
    // A window of a running program read from the X server: it must show with this title.
    static bool save(const XDriver& x, const QString& window, const QString& title, const QString& fileName);

    // What is wrong with showing the widget as the picture of a screen; empty when nothing.
    static QString problemWith(const QWidget* widget, const QString& objectName);
    // A picture of one colour (nothing drawn, or a window not yet painted) is blank.
    static bool isBlank(const QImage& picture);
    // The share in per cent of the picture's most frequent colour, sampled on a grid.
    static int mostColourShare(const QImage& picture);
};

#endif
