/*
 * Filters the native window's events and decides at each press whether the whole gesture gets
 * through. The timer shown runs from the moment the window is exposed and is invalid while it is
 * hidden; passing carries the press's verdict on to its moves and release.
 */
#include "EarlyTapGuard.h"

#include <QMouseEvent>
#include <QWindow>

EarlyTapGuard::EarlyTapGuard(QObject* parent)
    : QObject(parent)
{
}

void EarlyTapGuard::watch(QWindow* newWindow)
{
    if (window == newWindow)
        return;
    if (window)
        window->removeEventFilter(this);
    window = newWindow;
    if (window)
        window->installEventFilter(this);
}

void EarlyTapGuard::restart()
{
    // A window not on the screen yet starts its quiet time once it is.
    if (window && window->isExposed())
        shown.start();
    else
        shown.invalidate();
    passing = false;
}

bool EarlyTapGuard::isQuiet() const
{
    // An invalid timer counts as quiet. A press at 499 ms is held back, one at 500 ms passes.
    return !shown.isValid() || shown.elapsed() < QuietMs;
}

bool EarlyTapGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window)
        return false;
    switch (event->type()) {
    case QEvent::Expose:
        // Unmapped and mapped again is shown anew.
        if (window->isExposed() && !shown.isValid()) {
            shown.start();
            passing = false;
        }
        return false;
    case QEvent::Hide:
        shown.invalidate();
        passing = false;
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        // Decided once per press: one at 400 ms released at 600 ms is swallowed whole, though the
        // quiet time ended in between.
        passing = !isQuiet();
        return !passing;
    case QEvent::MouseMove:
        // Hovering without a button is no tap.
        return !passing && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // Read before passing is reset, so the last release shares its press's fate.
        const bool swallowed = !passing;
        if (event->type() == QEvent::TouchEnd
            || (event->type() == QEvent::MouseButtonRelease
                && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton))
            passing = false;
        return swallowed;
    }
    default:
        return false;
    }
}
