/*
 * Saves pictures of widgets and windows for the tests, refusing those that would mislead. For a
 * widget, save() processes events, grabs it, lets problemWith() check name, visibility and
 * covering windows, rejects a blank picture and only then writes the file. saveOver() first
 * composes a popup onto its screen and joins the same path, while the XDriver overload makes its
 * own checks by window id and title. Refusals go through report(), which warns with the reason and
 * returns false.
 */
#include "Screenshots.h"

#include "XDriver.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

// The top-level window a widget shows in: a widget inside a graphics scene shows in the
// window of the scene's view.
const QWidget* shownWindow(const QWidget* widget)
{
    const QWidget* window = widget->window();
    // A loop, since the view that shows the scene may itself sit in another scene. A scene without
    // views leaves the widget's own window as the answer.
    while (QGraphicsProxyWidget* proxy = window->graphicsProxyWidget()) {
        const QList<QGraphicsView*> views = proxy->scene() ? proxy->scene()->views() : QList<QGraphicsView*>();
        if (views.isEmpty())
            break;
        window = views.first()->window();
    }
    return window;
}

bool isWithin(const QWidget* window, const QWidget* owner)
{
    // parentWidget() goes on past window borders, so a dialog counts as within the window that
    // owns it.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

bool report(const QString& fileName, const QString& problem)
{
    qWarning().noquote() << "Screenshot" << fileName << "not saved:" << problem;
    return false;
}

} // namespace

// Besides naming the file this creates its folder, below the build folder or, when TAVIX_BUILD_DIR
// is unset, below the current one.
QString Screenshots::path(const QString& fileName)
{
    const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    const QString path = dir + QLatin1Char('/') + fileName;
    // A name may stand in a folder of its own ("running/...").
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString Screenshots::problemWith(const QWidget* widget, const QString& objectName)
{
    if (!widget)
        return QStringLiteral("no widget");
    if (!objectName.isEmpty() && widget->objectName() != objectName)
        return QStringLiteral("grabbed \"%1\", meant \"%2\"").arg(widget->objectName(), objectName);
    if (!widget->isVisible())
        return QStringLiteral("\"%1\" is not shown").arg(widget->objectName());
    const QWidget* window = shownWindow(widget);
    if (!window->isVisible())
        return QStringLiteral("the window of \"%1\" is not shown").arg(widget->objectName());
    // A popup or the active window over this one hides it: windows opened from this one
    // (its own dialogs and menus) do not.
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return QString();
    const QRect area = window->frameGeometry();
    const QList<const QWidget*> above{QApplication::activePopupWidget(), QApplication::activeWindow()};
    for (const QWidget* other : above) {
        // Kinship is tested both ways, which excuses the window's own dialogs as well as the
        // window it was opened from.
        if (!other || other == window || !other->isVisible() || isWithin(window, other) || isWithin(other, window))
            continue;
        if (other->frameGeometry().intersects(area))
            return QStringLiteral("\"%1\" lies over the window of \"%2\"").arg(other->objectName(), widget->objectName());
    }
    return QString();
}

QList<QSize> Screenshots::screenSizes()
{
    // Upright and turned, each with the full screen and with the frame's strip taken off the
    // height. With a screen of 480 x 800 and a window height of 760, say, the strip is 40 and the
    // last size 800 x 440.
    return {QSize(ScreenWidth, ScreenHeight), QSize(ScreenWidth, WindowHeight), QSize(ScreenHeight, ScreenWidth),
            QSize(ScreenHeight, ScreenWidth - (ScreenHeight - WindowHeight))};
}

void Screenshots::fitUnderFrame(QWidget* window)
{
    // The search also finds menu bars in child windows such as dialogs; those are left alone.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (bar->window() == window)
            bar->hide();
    }
    // The fixed size stays on the window after the picture is taken.
    window->setFixedSize(ScreenWidth, WindowHeight);
    QApplication::processEvents();
}

bool Screenshots::showFramed(QWidget* window)
{
    window->resize(ScreenWidth, WindowHeight);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // After the show: some screens make their menu bar when they are first shown.
    fitUnderFrame(window);
    return true;
}

bool Screenshots::saveOver(const QWidget* popup, const QWidget* screen, const QString& fileName,
                           const QString& objectName)
{
    if (!popup || !screen)
        return report(fileName, QStringLiteral("no widget"));
    QWidget* window = const_cast<QWidget*>(screen)->window();
    fitUnderFrame(window);
    QImage picture = window->grab().toImage();
    const QPixmap over = const_cast<QWidget*>(popup)->grab();
    // A popup keeps its place relative to the window. Anything else is centred at the bottom: 400
    // x 300 on a picture of 480 x 760 goes to 40,460.
    QPoint at;
    if (popup->windowType() == Qt::Popup)
        at = popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
    else
        at = QPoint((picture.width() - over.width()) / 2, picture.height() - over.height());
    {
        // The block ends the painter before the picture is read and saved.
        QPainter painter(&picture);
        // A shaped window shows only its shape; the screen shows round it.
        if (!popup->mask().isEmpty())
            painter.setClipRegion(popup->mask().translated(at));
        painter.drawPixmap(at, over);
    }
    // The checks apply to the popup, so objectName is the popup's name and it has to be visible.
    return save(popup, picture, fileName, objectName);
}

int Screenshots::mostColourShare(const QImage& picture)
{
    // A null picture counts as one colour throughout, so isBlank() also catches a failed grab.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return 100;
    QHash<QRgb, int> counts;
    int samples = 0;
    // Samples a grid instead of each pixel: 480 x 800 gives steps of 7 and 12, hence 69 x 67 =
    // 4623 samples. Below 128 pixels a side is read in full.
    const int stepX = qMax(1, picture.width() / 64);
    const int stepY = qMax(1, picture.height() / 64);
    for (int y = 0; y < picture.height(); y += stepY) {
        for (int x = 0; x < picture.width(); x += stepX) {
            ++counts[picture.pixel(x, y)];
            ++samples;
        }
    }
    int most = 0;
    for (int count : qAsConst(counts))
        most = qMax(most, count);
    // The division rounds down: 4576 of 4623 samples give 98, just short of the 99 that isBlank()
    // asks for.
    return most * 100 / samples;
}

bool Screenshots::isBlank(const QImage& picture)
{
    // A picture whose samples are nearly all of one colour shows nothing.
    return mostColourShare(picture) >= 99;
}

bool Screenshots::save(const QWidget* widget, const QString& fileName, const QString& objectName)
{
    if (!widget)
        return report(fileName, QStringLiteral("no widget"));
    QApplication::processEvents();
    return save(widget, const_cast<QWidget*>(widget)->grab().toImage(), fileName, objectName);
}

bool Screenshots::save(const QWidget* widget, const QImage& picture, const QString& fileName,
                       const QString& objectName)
{
    const QString problem = problemWith(widget, objectName);
    if (!problem.isEmpty())
        return report(fileName, problem);
    if (isBlank(picture))
        return report(fileName, QStringLiteral("the picture is blank"));
    // path() runs only after the checks, so a refused picture creates no folder.
    return picture.save(path(fileName)) || report(fileName, QStringLiteral("cannot write the file"));
}

bool Screenshots::save(const XDriver& x, const QString& window, const QString& title, const QString& fileName)
{
    if (window.isEmpty() || !x.shownWindows().contains(window))
        return report(fileName, QStringLiteral("window %1 is not shown").arg(window));
    const QString shownTitle = x.xdotool({QStringLiteral("getwindowname"), window});
    // An empty title skips this comparison; otherwise it must match in full, which guards against
    // an id that belongs to another window.
    if (!title.isEmpty() && shownTitle != title)
        return report(fileName, QStringLiteral("window %1 is \"%2\", meant \"%3\"").arg(window, shownTitle, title));
    const QImage picture = x.grab(window);
    if (isBlank(picture))
        return report(fileName, QStringLiteral("the picture is blank"));
    return picture.save(path(fileName)) || report(fileName, QStringLiteral("cannot write the file"));
}
