/*
 * Keeps two marks on a widget as dynamic properties, whether it is stacked and which orientation
 * it wants, so no widget subclass or side table is needed. Stacking also turns the widget into a
 * window and gives it one event filter, which links the native windows at each show. The
 * orientation is only stored and read back here; nothing in this code rotates a window.
 */
#include "WindowStacking.h"

#include <QEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace Tavix {
namespace Platform {

namespace {

const char StackedProperty[] = "_tavix_stackedWindow";
const char OrientationProperty[] = "_tavix_orientation";
const char KeeperProperty[] = "_tavix_transientParentKept";

// Keeps a stacked window's native window above its parent's, also after re-parenting.
class TransientParentKeeper : public QObject
{
public:
    explicit TransientParentKeeper(QWidget* widget) : QObject(widget)
    {
        widget->setProperty(KeeperProperty, true);
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Native handles may not exist before the first show, so the link is made here, and
        // looking the parent up afresh each time picks up a changed one.
        if (event->type() == QEvent::Show) {
            QWidget* widget = static_cast<QWidget*>(watched);
            QWidget* above = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
            if (widget->windowHandle() && above && above->windowHandle())
                widget->windowHandle()->setTransientParent(above->windowHandle());
        }
        // False lets the widget still receive its own show event.
        return false;
    }
};

} // namespace

void setStackedWindow(QWidget* widget, bool stacked)
{
    if (!widget)
        return;
    widget->setProperty(StackedProperty, stacked);
    if (!stacked)
        return;
    // Changing the flags hides a visible widget, so callers have to show it again afterwards.
    if (!widget->isWindow())
        widget->setWindowFlags(widget->windowFlags() | Qt::Window);
    // Marked on the widget: the keeper has no meta-object of its own to be found by.
    if (!widget->property(KeeperProperty).toBool())
        new TransientParentKeeper(widget);
}

bool isStackedWindow(const QWidget* widget)
{
    return widget && widget->property(StackedProperty).toBool();
}

void setOrientation(QWidget* widget, Orientation orientation)
{
    if (widget)
        widget->setProperty(OrientationProperty, int(orientation));
}

Orientation orientation(const QWidget* widget)
{
    if (!widget)
        return Orientation::Unspecified;
    // An unset property converts to 0, which is Unspecified as long as that stays the first
    // enumerator.
    return Orientation(widget->property(OrientationProperty).toInt());
}

} // namespace Platform
} // namespace Tavix
