/*
 * Keeps the tree of stacked windows and moves the one current place through it. Show, hide and
 * close all end in Private::transition(), which walks the tree edge by edge; runStep() handles one
 * edge, emits the signals around it and runs the QRunnable that transitionAction() chose for the
 * change on screen. The registry maps content widgets to their windows and must lose an entry as
 * soon as its content or window dies. Signals can run code that deletes windows, so the walk holds
 * them in QPointers.
 */
#include "Window.h"

#include "WindowGraphicsProxy.h"
#include "WindowPrivate.h"
#include "WindowStacking.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QGraphicsView>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QRunnable>
#include <QScopedPointer>

namespace {

// Null when no window is shown. runStep() moves it one edge at a time, so during a walk it names
// the window reached so far.
Window* current = nullptr;

// Keyed by content widget, with one window for each: initContent() deletes the earlier window
// before it enters a new one.
QHash<QWidget*, Window*>& registry()
{
    static QHash<QWidget*, Window*> entries;
    return entries;
}

QList<Window*>& topLevelList()
{
    static QList<Window*> windows;
    return windows;
}

// Queued signal arguments and the render hints a page keeps in a property need these.
const int registeredTypes = [] {
    qRegisterMetaType<Window*>("Window*");
    qRegisterMetaType<QPainter::RenderHints>("QPainter::RenderHints");
    return 0;
}();

// Drops every registry entry that names the window: a freed content address may be
// reused by a new widget, which must never find a stale window.
void removeRegistryEntries(Window* window)
{
    auto& entries = registry();
    for (auto it = entries.begin(); it != entries.end();) {
        if (it.value() == window)
            it = entries.erase(it);
        else
            ++it;
    }
}

// The path from the root down to the window, both included; empty for null. Root first lets
// transition() strip the common start of two paths.
QList<QPointer<Window>> pathTo(Window* window)
{
    QList<QPointer<Window>> path;
    for (Window* w = window; w; w = w->parentWindow())
        path.prepend(w);
    return path;
}

// A logical window has no widget of its own, so showing it means calling the method named in its
// Private; without a receiver or a name nothing happens.
class ShowLogicalRunnable : public QRunnable
{
public:
    explicit ShowLogicalRunnable(Window* window) : m_window(window) {}
    void run() override
    {
        Window::Private* d = m_window->d_func();
        if (d->showReceiver && !d->showMethod.isEmpty())
            QMetaObject::invokeMethod(d->showReceiver, d->showMethod.constData());
    }

private:
    Window* m_window;
};

class HideLogicalRunnable : public QRunnable
{
public:
    explicit HideLogicalRunnable(Window* window) : m_window(window) {}
    void run() override
    {
        Window::Private* d = m_window->d_func();
        if (d->hideReceiver && !d->hideMethod.isEmpty())
            QMetaObject::invokeMethod(d->hideReceiver, d->hideMethod.constData());
    }

private:
    Window* m_window;
};

class ShowNativeRunnable : public QRunnable
{
public:
    explicit ShowNativeRunnable(Window* window) : m_window(window) {}
    void run() override
    {
        if (QWidget* screen = m_window ? m_window->topLevelWidget() : nullptr)
            screen->setVisible(true);
    }

private:
    Window* m_window;
};

class HideNativeRunnable : public QRunnable
{
public:
    explicit HideNativeRunnable(Window* window) : m_window(window) {}
    void run() override
    {
        if (QWidget* screen = m_window ? m_window->topLevelWidget() : nullptr)
            screen->setVisible(false);
    }

private:
    Window* m_window;
};

// Takes a window off the screen whatever its content answers. The content's fate depends on
// ownership and kind: deleted, closed, or kept for a later show.
class ForceCloseRunnable : public QRunnable
{
public:
    ForceCloseRunnable(Window* from, Window* to) : m_from(from), m_to(to) {}
    void run() override
    {
        Window::Private* d = m_from->d_func();
        QWidget* content = m_from->contentWidget();
        // With the content gone only the change of screens is left to do.
        if (!content) {
            QScopedPointer<QRunnable> inner(Window::Private::nativeOrGraphicsHide(m_from, m_to, Window::Private::Up));
            if (inner)
                inner->run();
            return;
        }
        // The screen changes first, while the content still exists. Deleting the content then
        // drops its registry entries and schedules the deletion of the window, through the
        // connections made in initContent().
        if ((d->deleteOnClose && d->ownsContent) || content->testAttribute(Qt::WA_DeleteOnClose)) {
            QScopedPointer<QRunnable> inner(Window::Private::nativeOrGraphicsHide(m_from, m_to, Window::Private::Up));
            if (inner)
                inner->run();
            delete content;
        } else if (d->kind & Window::NativeBit) {
            // close() returns false when the content ignores the close event; a forced close hides
            // it all the same.
            if (!content->close())
                content->setVisible(false);
        } else {
            content->close();
            if (QWidget* screen = m_from->topLevelWidget())
                screen->setVisible(false);
            // close() hid the content inside its screen. Its own visibility is set again, because
            // a later show only makes the screen visible and would otherwise bring it up without
            // the page.
            content->setVisible(true);
        }
    }

private:
    Window* m_from;
    Window* m_to;
};

const char* kindName(int kind)
{
    switch (kind) {
    case Window::Logical: return "Logical";
    case Window::Graphics: return "Graphics";
    case Window::Native: return "Native";
    case Window::DedicatedGraphics: return "DedicatedGraphics";
    default: return "Unknown";
    }
}

// Pads to at least eight hexadecimal digits: 0x1234 prints as 0x00001234.
QString address(const void* pointer)
{
    return QStringLiteral("0x%1").arg(quintptr(pointer), 8, 16, QLatin1Char('0'));
}

} // namespace

// --- Window::Private --------------------------------------------------------------

bool Window::Private::renderingSnapshot = false;

// Enters the window in its parent's children or, without a parent, in the top-level list. The
// destructor relies on finding it in exactly one of them.
void Window::Private::init(Window* window, Window* parent, int kind)
{
    Private* d = window->d;
    d->kind = quint32(kind);
    d->parent = parent;
    d->deleteOnClose = false;
    d->handOver = nullptr;
    if (parent)
        parent->d->children.append(window);
    else
        topLevelList().append(window);
}

void Window::Private::initContent(Private* d, Window* window, Window* parent, int kind, QWidget* content)
{
    init(window, parent, kind);
    // A content belongs to one window at a time, so wrapping it again replaces the window that had
    // it.
    Window* previous = registry().value(content);
    if (previous && previous != window) {
        // When both are pages on the same scene the old window is told its successor. This must
        // precede the delete, whose destructor calls releaseProxy().
        if ((kind & GraphicsBit) && parent && (previous->d->kind & GraphicsBit) && parent->graphicsScene()
            && parent->graphicsScene() == previous->d->scene)
            previous->d->handOver = window;
        // adoptContent() may have tied the content's life to the old window. Without this
        // disconnect, deleting that window would also schedule the deletion of the content that
        // the new one is taking over.
        QObject::disconnect(previous, &QObject::destroyed, content, &QObject::deleteLater);
        delete previous;
    }
    d->content = content;
    d->ownsContent = false;
    d->fullyShownSent = false;
    // The shown signal of whichever window arms fullyShown again, so a page that returns to view
    // announces its next paint.
    QObject::connect(Notifier::instance(), &Notifier::shown, window, &Window::resetFullyShown);
    registry().insert(content, window);
    QObject::connect(content, &QObject::destroyed, window, &QObject::deleteLater);
    // The window itself goes only when the event loop runs its deleteLater; the registry entry has
    // to go at once, while the content is being destroyed.
    QObject::connect(content, &QObject::destroyed, window, [window] { removeRegistryEntries(window); });
    content->installEventFilter(window);
}

void Window::Private::initNative(Private* d, Window* window, Window* parent, int kind, QWidget* content)
{
    initContent(d, window, parent, kind, content);
    if (parent)
        content->setParent(parent->topLevelWidget());
    Tavix::Platform::setStackedWindow(content);
    // setParent() clears the window flag and would leave the content embedded in the parent's
    // screen, so the flag is set after it.
    content->setWindowFlags(content->windowFlags() | Qt::Window);
}

// From here on the content dies with its window. ownsContent also lets a forced close delete it
// when the window is set to delete on close.
void Window::Private::adoptContent(Private* d, Window* window)
{
    if (QObject* content = d->content.data())
        QObject::connect(window, &QObject::destroyed, content, &QObject::deleteLater);
    d->ownsContent = true;
}

// The widget test is what allows contentWidget() to cast the stored QObject to a QWidget.
bool Window::Private::contentIsLive(const Private* d)
{
    return (d->kind & HasContent) && d->content && d->content->isWidgetType();
}

bool Window::Private::isLiveGraphics(const Window* window)
{
    return window && (window->d->kind & (GraphicsBit | HasContent)) == (GraphicsBit | HasContent)
        && contentIsLive(window->d);
}

// Each signal goes out twice, first from the window and then from the Notifier with the window as
// argument. A null window is skipped, which covers the open end above a root and a window deleted
// by an earlier listener.
void Window::Private::emitSignal(Window* window, void (Window::*signal)(), void (Notifier::*repeat)(Window*))
{
    if (!window)
        return;
    emit (window->*signal)();
    emit (Notifier::instance()->*repeat)(window);
}

// Walks up from one window to the nearest common ancestor, then down to the other. With C under B
// under A and D also under A, going from C to D takes the steps C to B, B to A, A to D. False
// means that a step was refused or a window vanished; the steps already taken stay, and current
// remains where the walk stopped. A request with nothing to do returns true.
bool Window::Private::transition(Window* from, Window* to, Action action)
{
    if (from == to)
        return true;
    // Only the current window can be hidden or closed; for others this does nothing and still
    // counts as success.
    if (action != Show && from != current)
        return true;
    if (action == Show && to == current)
        return true;

    QList<QPointer<Window>> up = pathTo(from);
    QList<QPointer<Window>> down = pathTo(to);
    while (!up.isEmpty() && !down.isEmpty() && up.first() == down.first()) {
        up.removeFirst();
        down.removeFirst();
    }
    // Null when the two paths share no window, as between two top-level windows; the walk then
    // leaves through null and enters again from it.
    Window* common = !up.isEmpty() ? up.first()->d->parent : (!down.isEmpty() ? down.first()->d->parent : nullptr);

    // A listener may delete a window on the way; the walk stops there.
    auto vanished = [](const QPointer<Window>& w, bool wasSet) { return wasSet && w.isNull(); };
    if (!up.isEmpty()) {
        up.prepend(common);
        const bool commonSet = common != nullptr;
        for (int i = up.size() - 1; i > 0; --i) {
            // Index 0 holds the common ancestor, which may rightly be null. commonSet tells that
            // case from an ancestor that was deleted during the walk.
            if (vanished(up.at(i), true) || vanished(up.at(i - 1), i - 1 > 0 || commonSet))
                return false;
            if (!runStep(up.at(i), up.at(i - 1), Up, action))
                return false;
        }
    }
    if (!down.isEmpty()) {
        down.prepend(common);
        const bool commonSet = common != nullptr;
        for (int i = 0; i + 1 < down.size(); ++i) {
            if (vanished(down.at(i), i > 0 || commonSet) || vanished(down.at(i + 1), true))
                return false;
            if (!runStep(down.at(i), down.at(i + 1), Down, action))
                return false;
        }
    }
    return true;
}

// Acts only when the window is current or an ancestor of the current one. With C current under B,
// closing B force-closes C first, then B, and ends at B's parent.
void Window::Private::closeSubtree(Window* window)
{
    for (Window* w = current; w; w = w->d->parent) {
        if (w == window) {
            transition(current, window->d->parent, ForceClose);
            return;
        }
    }
}

// One edge of the walk. The signals frame the change: the aboutTo signals before it, shown, closed
// and hidden after it. With Show, the window being left gets none of them, even on a step upwards.
bool Window::Private::runStep(Window* from, Window* to, Direction direction, Action action)
{
    QPointer<Window> a = from;
    QPointer<Window> b = to;
    const bool closing = action == Close || action == ForceClose;
    if (closing)
        emitSignal(a, &Window::closeRequested, &Notifier::closeRequested);

    // For Close this is where the content is asked, so closeRequested has gone out even when the
    // answer is no. No strategy means refusal, and nothing has changed on screen yet.
    QScopedPointer<QRunnable> strategy(transitionAction(a, b, direction, action));
    if (!strategy)
        return false;

    if (action != Show) {
        if (closing)
            emitSignal(a, &Window::aboutToClose, &Notifier::aboutToClose);
        emitSignal(a, &Window::aboutToHide, &Notifier::aboutToHide);
    }
    emitSignal(b, &Window::aboutToShow, &Notifier::aboutToShow);
    strategy->run();
    // Set before shown goes out, so that its listeners already find the new window current.
    current = b;
    strategy.reset();
    emitSignal(b, &Window::shown, &Notifier::shown);
    if (action != Show) {
        if (closing)
            emitSignal(a, &Window::closed, &Notifier::closed);
        emitSignal(a, &Window::hidden, &Notifier::hidden);
    }
    return true;
}

// Two windows on the same top-level widget are switched inside it. On separate screens a step down
// shows the new one over the old, and a step up hides the upper one, leaving the lower as it was.
QRunnable* Window::Private::nativeOrGraphicsHide(Window* from, Window* to, Direction direction)
{
    QWidget* fromScreen = from ? from->topLevelWidget() : nullptr;
    if (fromScreen && to && fromScreen == to->topLevelWidget())
        return graphicsSwitch(from, to, direction);
    if (direction == Down)
        return new ShowNativeRunnable(to);
    return new HideNativeRunnable(from);
}

// Returns the change for one step, owned by the caller, or null to refuse it. The logical kinds
// come first because even a forced close of such a window only calls its hide method.
QRunnable* Window::Private::transitionAction(Window* from, Window* to, Direction direction, Action action)
{
    if (direction == Down && to && (to->d->kind & LogicalBit))
        return new ShowLogicalRunnable(to);
    if (direction == Up && from && (from->d->kind & LogicalBit))
        return new HideLogicalRunnable(from);
    if (action == ForceClose)
        return from ? new ForceCloseRunnable(from, to) : nullptr;
    if (action == Close) {
        if (!QCoreApplication::instance() || !from)
            return nullptr;
        if (QWidget* content = from->contentWidget()) {
            // The event starts out accepted, so content that does not handle it agrees. Sending it
            // only asks: unlike QWidget::close(), it hides nothing, and the returned runnable does
            // that.
            QCloseEvent event;
            QCoreApplication::sendEvent(content, &event);
            if (!event.isAccepted())
                return nullptr;
        }
        return nativeOrGraphicsHide(from, to, Up);
    }
    return nativeOrGraphicsHide(from, to, direction);
}

// --- Window -----------------------------------------------------------------------

Window::Window(Private* d) : QObject(nullptr), d(d)
{
}

Window::~Window()
{
    // Each child is taken off the list before its deletion; its destructor still reaches this
    // window's d through its parent, so d must outlive the loop.
    while (!d->children.isEmpty())
        delete d->children.takeFirst();
    removeRegistryEntries(this);
    if (d->parent)
        d->parent->d->children.removeAll(this);
    else
        topLevelList().removeAll(this);
    if (!(d->kind & LogicalBit))
        Private::releaseProxy(this);
    // Every window type leaves the current place by force-closing first; should one still
    // be current here, nothing may point at it afterwards.
    if (current == this)
        current = nullptr;
    delete d;
}

Window* Window::currentWindow()
{
    return current;
}

bool Window::isCurrent() const
{
    return current == this;
}

Window* Window::fromWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Looks up the widget's top-level widget, since only contents are registered. A widget inside
    // a page finds the page's window; one in an unregistered dialog finds null.
    return registry().value(widget->window());
}

QList<Window*> Window::topLevelWindows()
{
    return topLevelList();
}

QList<Window*> Window::childWindows() const
{
    return d->children;
}

Window* Window::parentWindow() const
{
    return d->parent;
}

int Window::kind() const
{
    return int(d->kind);
}

QWidget* Window::contentWidget() const
{
    if (!Private::contentIsLive(d))
        return nullptr;
    return static_cast<QWidget*>(d->content.data());
}

// The nearest window with content, starting with this one: a logical window borrows the screen of
// its ancestors.
Window* Window::primaryWindow() const
{
    for (const Window* w = this; w; w = w->d->parent) {
        if (w->d->kind & HasContent)
            return const_cast<Window*>(w);
    }
    return nullptr;
}

// The widget that is really on screen: the view for a live graphics page that has one, otherwise
// the content. Two windows that return the same widget share a screen.
QWidget* Window::topLevelWidget() const
{
    Window* primary = primaryWindow();
    if (!primary)
        return nullptr;
    if (Private::isLiveGraphics(primary) && primary->d->view)
        return primary->d->view;
    return primary->contentWidget();
}

QMenuBar* Window::menuBar() const
{
    Window* primary = primaryWindow();
    if (!primary)
        return nullptr;
    if (primary->d->kind & GraphicsBit)
        return primary->d->adoptedMenuBar.data();
    // Only direct children count, so a menu bar deeper inside the content is not taken for the
    // window's own.
    QWidget* content = primary->contentWidget();
    return content ? content->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void Window::setDeleteOnClose()
{
    // The unique connection keeps repeated calls from adding further ones. The flag is needed
    // besides, as a forced close reads it to decide about the content.
    connect(this, &Window::closed, this, &QObject::deleteLater, Qt::UniqueConnection);
    d->deleteOnClose = true;
}

void Window::show()
{
    // The walk starts at the current window, so ancestors of this one that are not yet shown are
    // shown on the way.
    Private::transition(current, this, Private::Show);
}

void Window::hide()
{
    Private::transition(this, d->parent, Private::Hide);
}

bool Window::close()
{
    // False when the content refuses; true also when this window was not current and nothing was
    // closed.
    return Private::transition(this, d->parent, Private::Close);
}

void Window::forceClose()
{
    Private::transition(this, d->parent, Private::ForceClose);
}

void Window::setActive(bool active)
{
    if (active)
        show();
    else
        hide();
}

void Window::resetFullyShown()
{
    if (Private::contentIsLive(d))
        d->fullyShownSent = false;
}

void Window::raiseNavigationButtons()
{
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched)
        return true;
    switch (event->type()) {
    case QEvent::Paint:
        // The first paint after a shown signal tells that the page has reached the screen.
        // Painting for a snapshot does not count, and the queued calls let the paint finish before
        // listeners run.
        if (Private::contentIsLive(d) && watched == d->content && !Private::renderingSnapshot && !d->fullyShownSent
            && isCurrent()) {
            QMetaObject::invokeMethod(this, "fullyShown", Qt::QueuedConnection);
            QMetaObject::invokeMethod(Notifier::instance(), "fullyShown", Qt::QueuedConnection,
                                      Q_ARG(Window*, this));
            d->fullyShownSent = true;
        }
        break;
    case QEvent::Resize: {
        Window* primary = primaryWindow();
        if (Private::isLiveGraphics(primary) && primary->d->view && watched == primary->d->view)
            Private::orientationChanged(this);
        break;
    }
    case QEvent::Polish: {
        Window* primary = primaryWindow();
        if (Private::isLiveGraphics(primary) && primary->d->view && watched == primary->d->view)
            Private::polishView(this);
        break;
    }
    case QEvent::WindowTitleChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::ChildAdded:
        if (watched == d->content && Private::isLiveGraphics(this) && d->view)
            Private::pageEvent(this, event);
        break;
    case QEvent::Close:
        // A close that comes from the window system is swallowed and turned into close() on the
        // current window of that screen, so the usual questions and signals apply. Closes made by
        // the program are not spontaneous and pass through.
        if (event->spontaneous() && watched == topLevelWidget()) {
            event->ignore();
            if (current && current->topLevelWidget() == watched)
                QMetaObject::invokeMethod(current, "close", Qt::QueuedConnection);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// --- Notifier and debug output ------------------------------------------------------

WindowNotifier* WindowNotifier::instance()
{
    // Never deleted, so windows that are destroyed late in the program's exit can still reach it.
    static WindowNotifier* notifier = new WindowNotifier;
    return notifier;
}

QDebug operator<<(QDebug stream, const Window* window)
{
    // Restores the caller's spacing and quoting on return, so the settings below affect this
    // window's text only.
    QDebugStateSaver saver(stream);
    stream.nospace().noquote();
    if (!window)
        return stream << "Window(NULL)";
    stream << "Window(" << address(window) << ' ' << kindName(window->kind());
    if (!window->objectName().isEmpty())
        stream << ' ' << window->objectName();
    if (QWidget* content = window->contentWidget()) {
        stream << ", contents: " << address(content);
        if (!content->objectName().isEmpty())
            stream << ' ' << content->objectName();
    }
    return stream << ')';
}
