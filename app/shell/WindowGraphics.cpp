// The graphics part of the window module: pages inside one graphics view, the slide
// between them, rotation, and the view dressed as the current page.
#include "Window.h"

#include "SlotAnimation.h"
#include "WindowGraphicsProxy.h"
#include "WindowGraphicsView.h"
#include "WindowPrivate.h"
#include "WindowStacking.h"

#include <QChildEvent>
#include <QCursor>
#include <QDynamicPropertyChangeEvent>
#include <QLabel>
#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRunnable>
#include <QSequentialAnimationGroup>

namespace {

const int SlideDuration = 300;
// Set on a slide once it has finished. A slide still waiting its turn is in the Stopped state just
// like a finished one, so the animation state alone could not tell the two apart.
const char SlideDoneProperty[] = "_tavix_slideDone";
const QPainter::RenderHints defaultRenderHints = QPainter::TextAntialiasing;

// Holds the slide made last. The guarded pointer turns null when that animation is deleted, so
// callers must expect null between slides.
QPointer<QAbstractAnimation>& lastSlideRef()
{
    static QPointer<QAbstractAnimation> slide;
    return slide;
}

const QList<QByteArray>& mirroredProperties()
{
    static const QList<QByteArray> names{"HelpOverlayQmlFile", "scrollArea"};
    return names;
}

void mirrorProperties(QWidget* content, QWidget* view)
{
    for (const QByteArray& name : mirroredProperties())
        view->setProperty(name.constData(), content->property(name.constData()));
}

// Wraps the snapshot in a label with a proxy of its own, so that it can move in the scene while
// the real page stays put. The page must already have a widget, a scene and a filled snapshot. The
// picture starts transparent and below the pages; buildSlide() arranges its deletion.
WindowGraphicsProxy* makePicture(WindowGraphicsProxy* proxy)
{
    const QSize size = proxy->widget()->size();
    auto* label = new QLabel;
    label->setFixedSize(size);
    label->setPixmap(proxy->snapshot);
    auto* picture = new WindowGraphicsProxy;
    picture->setWidget(label);
    proxy->scene()->addItem(picture);
    picture->setGeometry(QRectF(0, 0, size.width(), size.height()));
    picture->setZValue(-1);
    picture->setOpacity(0);
    return picture;
}

// Builds the whole switch as one sequence, which the caller must start and delete. The sign sets
// the travel: with a width of 800, Down moves the old page from 0 to -800 and the new one from 800
// to 0; Up moves the old page to 800 and brings the new one in from -800.
QAbstractAnimation* buildSlide(WindowGraphicsProxy* from, WindowGraphicsProxy* to, Window::Private::Direction direction)
{
    auto* group = new QSequentialAnimationGroup;
    WindowGraphicsProxy* pictureFrom = makePicture(from);
    WindowGraphicsProxy* pictureTo = makePicture(to);
    const qreal width = pictureFrom->size().width();
    const qreal sign = direction == Window::Private::Down ? 1 : -1;

    auto* slide = new QParallelAnimationGroup;
    auto* out = new QPropertyAnimation(pictureFrom, "x", slide);
    out->setDuration(SlideDuration);
    out->setStartValue(qreal(0));
    out->setEndValue(-sign * width);
    auto* in = new QPropertyAnimation(pictureTo, "x", slide);
    in->setDuration(SlideDuration);
    in->setStartValue(sign * width);
    in->setEndValue(qreal(0));

    // The steps run in order. The pictures come up before the real pages fade out, and at the end
    // the real target returns before the pictures go, so the view is not left empty in between.
    // The page being left stays transparent.
    group->addAnimation(new SlotAnimation(pictureFrom, "makeVisible", group));
    group->addAnimation(new SlotAnimation(pictureTo, "makeVisible", group));
    group->addAnimation(new SlotAnimation(from, "makeInvisible", group));
    group->addAnimation(new SlotAnimation(to, "makeInvisible", group));
    group->addAnimation(slide);
    group->addAnimation(new SlotAnimation(to, "makeVisible", group));
    group->addAnimation(new SlotAnimation(pictureFrom, "makeInvisible", group));
    group->addAnimation(new SlotAnimation(pictureTo, "makeInvisible", group));
    QObject::connect(group, SIGNAL(finished()), pictureFrom, SLOT(deleteLater()));
    QObject::connect(group, SIGNAL(finished()), pictureTo, SLOT(deleteLater()));
    return group;
}

void renderSnapshot(WindowGraphicsProxy* proxy)
{
    proxy->widget()->render(&proxy->snapshot, QPoint(), QRegion(),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

class GraphicsSwitchRunnable : public QRunnable
{
public:
    GraphicsSwitchRunnable(WindowGraphicsProxy* from, WindowGraphicsProxy* to, Window::Private::Direction direction)
        : m_from(from), m_to(to), m_direction(direction)
    {
    }

    // Takes both pictures, builds the slide and either starts it or queues it. The pages are
    // checked here because they may have gone since the runnable was made.
    void run() override
    {
        const bool fromReady = m_from && m_from->widget() && m_from->scene();
        const bool toReady = m_to && m_to->widget() && m_to->scene();
        if (!fromReady || !toReady) {
            switchWithoutSlide();
            return;
        }
        QWidget* fromContent = m_from->widget();
        QWidget* toContent = m_to->widget();
        // A new pixmap has undefined pixels, so it is filled first; black remains wherever the
        // content paints nothing.
        m_from->snapshot = QPixmap(fromContent->size());
        m_from->snapshot.fill(Qt::black);
        m_to->snapshot = QPixmap(toContent->size());
        m_to->snapshot.fill(Qt::black);
        // Going down, the target may still be hidden, as initGraphics() embeds pages of a shared
        // view that way. It is shown before its picture is taken.
        if (m_direction == Window::Private::Down) {
            m_to->setVisible(true);
            if (!toContent->isVisible())
                toContent->setVisible(true);
        }
        // The flag is shared by all windows and is raised only around these two renders, so it
        // must be lowered again before anything else runs.
        Window::Private::renderingSnapshot = true;
        renderSnapshot(m_to);
        renderSnapshot(m_from);
        Window::Private::renderingSnapshot = false;
        // Going up, the page being left is hidden only now, after its picture has been taken.
        if (m_direction == Window::Private::Up)
            m_from->setVisible(false);

        QAbstractAnimation* animation = buildSlide(m_from, m_to, m_direction);
        // The picture labels hold their own copies of the pixmaps, so dropping these lets the
        // memory go together with the labels.
        m_from->snapshot = QPixmap();
        m_to->snapshot = QPixmap();
        // The mark is set directly on finishing, while deletion waits for the event loop. In that
        // gap lastSlideRef() still returns the old slide, and without the mark a new one would
        // wait for a signal that has already been sent.
        QObject::connect(animation, &QAbstractAnimation::finished, animation, [animation] {
            animation->setProperty(SlideDoneProperty, true);
        });
        QObject::connect(animation, &QAbstractAnimation::finished, animation, &QObject::deleteLater);

        // Slides never overlap: each one waits for the one made before it, whether that
        // one is running or itself still waiting.
        QAbstractAnimation* previous = lastSlideRef().data();
        if (previous && !previous->property(SlideDoneProperty).toBool())
            QObject::connect(previous, SIGNAL(finished()), animation, SLOT(start()), Qt::QueuedConnection);
        else
            animation->start(QAbstractAnimation::KeepWhenStopped);
        lastSlideRef() = animation;
    }

private:
    // A page without its proxy or content cannot be pictured: switch at once.
    void switchWithoutSlide()
    {
        // Either page may be missing, so each is handled alone. As in the slide, the old page is
        // hidden outright only when going up; going down it just turns transparent.
        if (m_from) {
            m_from->makeInvisible();
            if (m_direction == Window::Private::Up)
                m_from->setVisible(false);
        }
        if (m_to) {
            m_to->setVisible(true);
            m_to->makeVisible();
            if (m_to->widget() && !m_to->widget()->isVisible())
                m_to->widget()->setVisible(true);
        }
    }

    // Guarded pointers, since a proxy can be deleted between the making of the runnable and its
    // run.
    QPointer<WindowGraphicsProxy> m_from;
    QPointer<WindowGraphicsProxy> m_to;
    Window::Private::Direction m_direction;
};

} // namespace

// --- Window::Private, graphics part -------------------------------------------------

QAbstractAnimation* Window::Private::lastSlide()
{
    return lastSlideRef().data();
}

// The proxies are looked up now, not when the runnable runs. A window without live graphics gives
// null, which leads to the switch without a slide.
QRunnable* Window::Private::graphicsSwitch(Window* from, Window* to, Direction direction)
{
    return new GraphicsSwitchRunnable(from->graphicsProxy(), to->graphicsProxy(), direction);
}

// Sets up a graphics page: finds or makes its view and scene, embeds the content in a proxy, and
// sizes both to the scene. initContent() comes first because the later steps use the window's
// data.
void Window::Private::initGraphics(Private* d, Window* window, Window* parent, int kind, QWidget* content)
{
    initContent(d, window, parent, kind, content);

    // A view is shared only between plain Graphics pages. A Graphics child (9) of a Graphics
    // parent (9) joins the parent's view, while a DedicatedGraphics child (25), or any child of a
    // DedicatedGraphics or Logical parent, gets its own.
    const bool ownView = !parent || (kind & OwnTopLevel) || (parent->kind() & OwnTopLevel)
        || !(parent->kind() & GraphicsBit) || !parent->graphicsView();
    if (!ownView) {
        d->view = parent->graphicsView();
        d->scene = parent->graphicsScene();
    } else {
        auto* view = new WindowGraphicsView;
        d->view = view;
        view->setObjectName(QStringLiteral("GraphicsView for ") + content->objectName());
        view->installEventFilter(window);
        // View and window take each other down, whichever goes first. Deferred deletion keeps
        // either from being deleted inside the other's destructor.
        QObject::connect(view, &QObject::destroyed, window, &QObject::deleteLater);
        QObject::connect(window, &QObject::destroyed, view, &QObject::deleteLater);
        if (parent)
            view->setParent(parent->topLevelWidget());
        Tavix::Platform::setStackedWindow(view);
        // Must follow setParent(), which clears the window flags; with Qt::Window set the view is
        // a top-level window even though it has a parent.
        view->setWindowFlags(view->windowFlags() | Qt::Window);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* scene = new QGraphicsScene(view);
        d->scene = scene;
        scene->setObjectName(QStringLiteral("GraphicsScene for ") + content->objectName());
        view->setPageScene(scene);
        scene->setSceneRect(0, 0, 800, 424);
        view->setGeometry(0, 0, 800, 424);
        view->setContentsMargins(0, 0, 0, 0);
        view->setFrameShape(QFrame::NoFrame);
    }

    // A proxy that is already set is kept, and the content is not embedded again.
    if (!d->proxy) {
        auto* proxy = new WindowGraphicsProxy;
        d->proxy = proxy;
        proxy->setObjectName(QStringLiteral("GraphicsProxy for ") + content->objectName());
        d->scene->addItem(proxy);
        if (ownView) {
            proxy->setWidget(content);
        } else {
            // Embedded hidden: the page appears only when navigation slides it in.
            const bool explicitShowHide = content->testAttribute(Qt::WA_WState_ExplicitShowHide);
            const bool hidden = content->testAttribute(Qt::WA_WState_Hidden);
            // setWidget() takes over the widget's visibility, so the content is marked as
            // explicitly hidden for the call. The saved values are then put back, so the content's
            // own record of being shown or hidden is unchanged.
            content->setAttribute(Qt::WA_WState_ExplicitShowHide, true);
            content->setAttribute(Qt::WA_WState_Hidden, true);
            proxy->setWidget(content);
            content->setAttribute(Qt::WA_WState_ExplicitShowHide, explicitShowHide);
            content->setAttribute(Qt::WA_WState_Hidden, hidden);
        }
    }

    QObject::connect(window, &Window::shown, window, &Window::graphicsWindowActiveChanged);
    QObject::connect(window, &Window::hidden, window, &Window::graphicsWindowActiveChanged);

    const QRectF rect = d->scene->sceneRect();
    // The size comes from the scene, not from constants: a page added to a shared view that has
    // been turned gets the turned size, such as 424 x 800.
    content->setGeometry(QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height())));
    d->proxy->setGeometry(rect);
}

// Compares the shape of the view with that of the content and acts only when they differ, so
// repeated calls change nothing. A 424 x 800 view (ratio 0.53) over 800 x 424 content (1.89) turns
// the scene to 424 x 800. A square counts as portrait.
void Window::Private::orientationChanged(Window* window)
{
    Window* primary = window->primaryWindow();
    QGraphicsView* view = primary->d->view;
    QWidget* content = primary->contentWidget();
    if (view->height() <= 0 || content->height() <= 0 || !primary->d->scene)
        return;
    const bool viewLandscape = double(view->width()) / view->height() > 1;
    const bool contentLandscape = double(content->width()) / content->height() > 1;
    if (viewLandscape == contentLandscape)
        return;
    // scale() multiplies into the current transform, so without the reset the factors would pile
    // up with every turn.
    view->resetTransform();
    if (viewLandscape)
        view->scale(0.8, 0.84705883);
    else
        view->scale(0.84705883, 0.8);
    const QRectF rect = primary->d->scene->sceneRect();
    const QSizeF swapped(rect.height(), rect.width());
    primary->d->scene->setSceneRect(QRectF(rect.topLeft(), swapped));
    Window::resizeContents(swapped, window);
}

void Window::Private::polishView(Window* window)
{
    Window* primary = window->primaryWindow();
    Private* d = primary->d;
    QWidget* content = primary->contentWidget();
    content->ensurePolished();
    dressView(d, content);
}

// The view takes the page's menu bar, title and help properties while the page is current.
// A bar already in the view stays as it is: moving a widget restyles it and all it holds.
void Window::Private::dressView(Private* d, QWidget* content)
{
    // Searched for only until a bar is found. Once moved to the view, the bar is no longer below
    // the content and a new search would miss it.
    if (!d->adoptedMenuBar)
        d->adoptedMenuBar = content->findChild<QMenuBar*>();
    if (d->adoptedMenuBar && d->adoptedMenuBar->parentWidget() != d->view)
        d->adoptedMenuBar->setParent(d->view);
    d->view->setWindowTitle(content->windowTitle());
    mirrorProperties(content, d->view);
}

// Passes changes of the content on to the view, but title and properties only while this page is
// the current one's primary window. What changes on another page is picked up by dressView() when
// that page becomes current.
void Window::Private::pageEvent(Window* window, QEvent* event)
{
    Private* d = window->d;
    QWidget* content = window->contentWidget();
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        if (Window::currentWindow() && Window::currentWindow()->primaryWindow() == window)
            d->view->setWindowTitle(content->windowTitle());
        break;
    case QEvent::DynamicPropertyChange: {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (Window::currentWindow() && Window::currentWindow()->primaryWindow() == window && mirroredProperties().contains(name))
            d->view->setProperty(name.constData(), content->property(name.constData()));
        break;
    }
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (d->adoptedMenuBar || !child || !child->isWidgetType())
            break;
        // ChildAdded can arrive while the child is still being constructed, when a cast to
        // QMenuBar would fail. The children are collected and checkMenus() looks at them later;
        // only the first of a batch queues the call.
        if (d->pendingChildren.isEmpty())
            QMetaObject::invokeMethod(window, "checkMenus", Qt::QueuedConnection);
        d->pendingChildren.append(child);
        break;
    }
    default:
        break;
    }
}

// Gives up the proxy, either to the window named in handOver, with the content still embedded, or
// by deleting it. The member is cleared first, so a second call returns at once.
void Window::Private::releaseProxy(Window* window)
{
    Private* d = window->d;
    if (!d->proxy || !(d->kind & GraphicsBit))
        return;
    WindowGraphicsProxy* proxy = d->proxy;
    d->proxy = nullptr;
    if (d->handOver) {
        d->handOver->d->proxy = proxy;
        return;
    }
    if (QWidget* content = window->contentWidget()) {
        // A proxy deletes the widget it holds, so the content is taken out first. That leaves it
        // without a parent, and hiding it keeps it from appearing as a window of its own.
        proxy->setWidget(nullptr);
        content->hide();
    }
    proxy->deleteLater();
}

// --- Window, graphics part ----------------------------------------------------------

QGraphicsScene* Window::graphicsScene() const
{
    // The answer comes from the primary window, here and in the two getters below, and is null
    // when that window is not live graphics.
    Window* primary = primaryWindow();
    return Private::isLiveGraphics(primary) ? primary->d->scene.data() : nullptr;
}

QGraphicsView* Window::graphicsView() const
{
    Window* primary = primaryWindow();
    return Private::isLiveGraphics(primary) ? primary->d->view.data() : nullptr;
}

Window::MyGraphicsProxyWidget* Window::graphicsProxy() const
{
    Window* primary = primaryWindow();
    return Private::isLiveGraphics(primary) ? primary->d->proxy.data() : nullptr;
}

QPoint Window::cursorPos()
{
    Window* primary = currentWindow() ? currentWindow()->primaryWindow() : nullptr;
    if (!Private::isLiveGraphics(primary) || !primary->d->view)
        return QCursor::pos();
    QGraphicsView* view = primary->d->view;
    // Goes from screen to view to scene, which undoes the view's scaling, and then into the
    // proxy's coordinates. Without a graphics page the plain screen position is returned.
    QPointF point = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    if (primary->d->proxy)
        point = primary->d->proxy->mapFromScene(point);
    return QPoint(qRound(point.x()), qRound(point.y()));
}

// Works down the tree and stops at a child that does not match: below a graphics page only
// children in the same view are resized, below other windows only non-graphics ones. A skipped
// child's own children are skipped too.
void Window::resizeContents(const QSizeF& size, Window* window)
{
    if (!window)
        return;
    if (QWidget* content = window->contentWidget()) {
        if (window->d->proxy) {
            // Both limits are set to the new size, since old ones would hold the proxy at its
            // former size after a turn.
            window->d->proxy->setMinimumSize(size);
            window->d->proxy->setMaximumSize(size);
        }
        content->setFixedSize(qRound(size.width()), qRound(size.height()));
        if (QLayout* layout = content->layout()) {
            layout->setGeometry(QRect(0, 0, qRound(size.width()), qRound(size.height())));
            layout->setContentsMargins(0, 0, 0, 0);
        }
    }
    Window* primary = window->primaryWindow();
    const bool graphics = Private::isLiveGraphics(primary);
    for (Window* child : window->d->children) {
        Window* childPrimary = child->primaryWindow();
        const bool childGraphics = Private::isLiveGraphics(childPrimary);
        if (graphics ? (childGraphics && childPrimary->d->view == primary->d->view) : !childGraphics)
            resizeContents(size, child);
    }
}

// Runs from the event loop after pageEvent() has collected new children. The first menu bar still
// directly under the content is adopted; entries deleted meanwhile are null and fail the cast.
// Clearing the list lets the next new child queue another call.
void Window::checkMenus()
{
    if (!Private::isLiveGraphics(this)) {
        d->pendingChildren.clear();
        return;
    }
    QWidget* content = contentWidget();
    for (const QPointer<QObject>& child : qAsConst(d->pendingChildren)) {
        auto* menuBar = qobject_cast<QMenuBar*>(child.data());
        if (menuBar && menuBar->parent() == content) {
            d->adoptedMenuBar = menuBar;
            // On a page that is not current the bar stays in the content until dressView() moves
            // it.
            if (isCurrent() && d->view)
                menuBar->setParent(d->view);
            break;
        }
    }
    d->pendingChildren.clear();
}

// Serves both the shown and the hidden signal; isCurrent() decides whether the page dresses the
// view or gives it up.
void Window::graphicsWindowActiveChanged()
{
    if (!Private::isLiveGraphics(this) || !d->view)
        return;
    QWidget* content = contentWidget();
    if (!isCurrent()) {
        // A page that leaves with its view keeps its bar there, unseen with the view, so
        // that showing it again finds the bar in place. A page that leaves the view to
        // another page takes its bar back.
        if (d->adoptedMenuBar && d->view->isVisible())
            d->adoptedMenuBar->setParent(content);
        return;
    }
    Private::dressView(d, content);
    // The property may hold real render hints or a number, such as 3 for Antialiasing and
    // TextAntialiasing. The default is set explicitly because pages share a view and would
    // otherwise inherit the hints of the page before.
    const QVariant hints = content->property("customRenderHints");
    if (hints.userType() == qMetaTypeId<QPainter::RenderHints>())
        d->view->setRenderHints(hints.value<QPainter::RenderHints>());
    else if (hints.isValid() && hints.canConvert<int>())
        d->view->setRenderHints(QPainter::RenderHints(hints.toInt()));
    else
        d->view->setRenderHints(defaultRenderHints);
}
