/*
 * Shows a short text over the window in use and lets it delete itself. show() picks a host window,
 * retires the banners already on it, and builds the new one as that window's child. The
 * constructor hooks into the window's events, so that place() runs again at each resize.
 */
#include "NoteBanner.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace Tavix {

namespace {

QWidget* noteWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Without focus (for instance offscreen) the note goes to the top-most visible window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        // A banner without a host is itself a top-level widget; it is skipped, or a new note would
        // hang on one about to be deleted.
        if ((*it)->isVisible() && !qobject_cast<NoteBanner*>(*it))
            return *it;
    }
    return nullptr;
}

} // namespace

NoteBanner* NoteBanner::show(const QString& text)
{
    QWidget* window = noteWindow();
    if (window) {
        for (NoteBanner* old : window->findChildren<NoteBanner*>(QString(), Qt::FindDirectChildrenOnly))
            old->deleteLater();
    }
    auto* banner = new NoteBanner(text, window);
    // Qualified, since the static show(text) of this class hides the inherited one.
    banner->QLabel::show();
    banner->raise();
    // The banner is also the timer's context: if it is deleted sooner, the timer does nothing.
    QTimer::singleShot(ShowTimeMs, banner, &QObject::deleteLater);
    return banner;
}

NoteBanner::NoteBanner(const QString& text, QWidget* window)
    : QLabel(text, window)
{
    setObjectName(QStringLiteral("NoteBanner"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel#NoteBanner { background-color: rgba(24, 24, 24, 215);"
                                 " color: white; border-radius: 8px; }"));
    if (window) {
        window->installEventFilter(this);
    } else {
        // No window at all: a small frameless window at the top of the screen.
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    }
    place();
}

void NoteBanner::place()
{
    QWidget* window = parentWidget();
    const QRect area = window ? window->rect()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                  : QRect(0, 0, 800, 480));
    // Two thirds of the area, at least 240, but always 16 short of the full width: 800 gives 533,
    // and 300 gives 240.
    const int width = qMin(area.width() - 16, qMax(240, area.width() * 2 / 3));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(area.x() + (area.width() - width) / 2, area.y() + 8, width, height);
}

bool NoteBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only watched, so the window still gets it.
    return QLabel::eventFilter(watched, event);
}

} // namespace Tavix
