#include "HelpOverlay.h"

#include "DoNotDisturb.h"
#include "GestureSimulator.h"
#include "GuideModule.h"
#include "GuideViewFactory.h"
#include "GuideViews.h"
#include "TavixLog.h"
#include "Window.h"
#include "WindowGraphicsProxy.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>


namespace {

// How long after a menu shows the guides' view is built: the menu paints first.
const int MenuPrepareDelayMs = 50;

struct OverlayState
{
    // A view of GuideViews.
    QPointer<QWidget> view;
    // Whether the view shows a guide now; between guides it is kept, hidden, with its
    // engine and the pages it compiled.
    bool shown = false;
    // The screen widget the guide was shown over. Hiding restores this screen even when
    // the current window changed meanwhile.
    QPointer<QWidget> target;
    // The screen whose page the view holds ready, never shown yet: its root object and
    // animation were built ahead for that screen as it was laid out then.
    QPointer<QWidget> readyFor;
    QUrl readyPage;
    // Where the screen's named widgets were when that page was built.
    QVariantMap readyRects;
    // The screen and page of the last guide shown, built ahead again once it is hidden.
    QPointer<QWidget> lastShownFor;
    QUrl lastShownPage;
    int savedHorizontal = 0;
    int savedVertical = 0;
    bool dialogOpen = false;
    // Whether a menu's opening has asked for the view to be built.
    bool prepareAsked = false;
    // A tap that put the guide away: its moves and release go nowhere either.
    bool swallowingTap = false;
};

OverlayState& state()
{
    static OverlayState s;
    return s;
}

QHash<QScroller*, qreal>& savedPressDelays()
{
    static QHash<QScroller*, qreal> delays;
    return delays;
}

// The part of each named widget of the screen that shows with every scroll area at its
// start (where the guide scrolls them), in the screen's coordinates, by object name.
QVariantMap namedRects(QWidget* content)
{
    QVariantMap rects;
    const QRect screen = content->rect();
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisibleTo(content))
            continue;
        QRect r(widget->mapTo(content, QPoint(0, 0)), widget->size());
        QRect shown = screen;
        for (QWidget* up = widget->parentWidget(); up && up != content; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            if (!area || !area->viewport()->isAncestorOf(widget))
                continue;
            r.translate(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
            shown &= QRect(area->viewport()->mapTo(content, QPoint(0, 0)), area->viewport()->size());
        }
        r &= shown;
        if (!r.isEmpty())
            rects.insert(widget->objectName(), r);
    }
    return rects;
}

// The screen that Help is for: the content of the current window's primary window.
QWidget* currentContent()
{
    Window* current = Window::currentWindow();
    Window* primary = current ? current->primaryWindow() : nullptr;
    return primary ? primary->contentWidget() : nullptr;
}

QObject* rootOf(QWidget* view)
{
    // A view exists only where the plug-in was loaded.
    return view ? GuideViews::factory()->rootObject(view) : nullptr;
}

void invokeOnRoot(QWidget* view, const char* method)
{
    if (QObject* root = rootOf(view))
        QMetaObject::invokeMethod(root, method);
}

// The kept view goes before the application takes Qt Quick and its windows down.
void deleteKeptView()
{
    delete state().view.data();
}

void warnNoScroller(QAbstractScrollArea* area, QWidget* target)
{
    tWarning() << "No QtScroller for scrollArea:" << area << "in" << target;
}

} // namespace

HelpOverlay* HelpOverlay::instance()
{
    static HelpOverlay* overlay = new HelpOverlay(QCoreApplication::instance());
    return overlay;
}

HelpOverlay::HelpOverlay(QObject* parent)
    : QObject(parent)
{
    GuideModule::initialise();
    qRegisterMetaType<QAbstractScrollArea*>("QAbstractScrollArea*");
    connect(this, &HelpOverlay::beginAnimation, this, &HelpOverlay::slotBeginAnimation);
    connect(this, &HelpOverlay::helpClosed, this, &HelpOverlay::slotHelpClosed);
    QCoreApplication::instance()->installEventFilter(this);
    connect(Window::Notifier::instance(), &WindowNotifier::hidden, this, &HelpOverlay::hide);
}

QWidget* HelpOverlay::view()
{
    const OverlayState& s = state();
    return s.shown ? s.view.data() : nullptr;
}

QWidget* HelpOverlay::targetWidget()
{
    return state().target.data();
}

QAbstractScrollArea* HelpOverlay::targetScrollArea()
{
    QWidget* target = targetWidget();
    if (!target)
        return nullptr;
    return qvariant_cast<QAbstractScrollArea*>(target->property("scrollArea"));
}

QScroller* HelpOverlay::targetScroller()
{
    QAbstractScrollArea* area = targetScrollArea();
    if (!area || !QScroller::hasScroller(area->viewport()))
        return nullptr;
    return QScroller::scroller(area->viewport());
}

void HelpOverlay::show()
{
    showOverlay();
}

void HelpOverlay::prepare()
{
    OverlayState& s = state();
    if (s.shown)
        return;
    // The guides' shared parts compile with the first page; the current screen's page
    // (the home's) is the one asked for first.
    QWidget* content = currentContent();
    const QUrl page = content ? content->property("HelpOverlayQmlFile").toUrl() : QUrl();
    if (s.view && (page.isEmpty() || (s.readyFor == content && s.readyPage == page)))
        return;
    GuideViewFactory* views = GuideViews::factory();
    if (!views)
        return;
    if (!s.view)
        s.view = createView(views);
    if (page.isEmpty())
        loadAhead(nullptr, GuideModule::pageUrl(QStringLiteral("main-lite.qml")));
    else
        loadAhead(content, page);
}

void HelpOverlay::loadAhead(QWidget* content, const QUrl& page)
{
    OverlayState& s = state();
    s.readyFor = nullptr;
    s.readyPage = QUrl();
    GuideViewFactory* views = GuideViews::factory();
    QString errors;
    QObject* root = views ? views->load(s.view, page, &errors) : nullptr;
    if (!root) {
        tWarning().noquote() << "The guide could not be prepared:" << errors;
        return;
    }
    QMetaObject::invokeMethod(root, "stop");
    if (!content)
        return;
    // Laid out for the screen as it stands, with the animation compiled for it: a guide
    // shown over the screen unchanged only starts playing. The view is hidden, so its
    // resize (which sizes the page) is delivered here rather than when it shows.
    const QSize old = s.view->size();
    s.view->resize(content->size());
    if (s.view->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resized(s.view->size(), old);
        QCoreApplication::sendEvent(s.view, &resized);
        s.view->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    s.readyRects = namedRects(content);
    if (root->metaObject()->indexOfProperty("targetRects") >= 0)
        root->setProperty("targetRects", s.readyRects);
    QMetaObject::invokeMethod(root, "prepareAnimation");
    s.readyFor = content;
    s.readyPage = page;
}

void HelpOverlay::loadAheadAgain()
{
    OverlayState& s = state();
    // A guide shown meanwhile has its page; a screen that went takes its page along.
    if (s.shown || !s.view || !s.readyPage.isEmpty())
        return;
    if (s.lastShownFor)
        loadAhead(s.lastShownFor, s.lastShownPage);
}

QWidget* HelpOverlay::createView(GuideViewFactory* views)
{
    QWidget* view = views->createView(GuideModule::importPath());
    view->setObjectName(QStringLiteral("HelpOverlayView"));
    // Registered after Qt Quick's own clean-ups, so that it runs before them.
    static const bool deletedAtExit = [] {
        qAddPostRoutine(deleteKeptView);
        return true;
    }();
    Q_UNUSED(deletedAtExit)
    // The view goes with its screen when that is deleted while the guide shows: give
    // the scrollers and the window back then, as hiding would.
    connect(view, &QObject::destroyed, this, &HelpOverlay::viewLost);
    return view;
}

void HelpOverlay::hide()
{
    hideOverlay();
}

void HelpOverlay::showOverlay()
{
    OverlayState& s = state();
    Window* current = Window::currentWindow();
    QWidget* content = currentContent();
    if (!content) {
        tWarning() << "No screen to show help for";
        return;
    }
    const QUrl page = content->property("HelpOverlayQmlFile").toUrl();
    if (page.isEmpty()) {
        tWarning() << "No help page for" << content;
        return;
    }

    QWidget* target = nullptr;
    if (current->graphicsView()) {
        target = current->topLevelWidget();
    } else {
        Window* holder = Window::fromWidget(content);
        target = holder ? holder->topLevelWidget() : content->window();
    }
    // A guide that shows over another screen gives that screen back first.
    if (s.shown && s.view && s.target != target)
        hideOverlay();

    const bool wasShowing = s.shown && s.view;
    // The QML engine comes with the first guide shown; without its plug-in (logged) no
    // guide shows.
    GuideViewFactory* views = GuideViews::factory();
    if (!views)
        return;
    if (!s.view)
        s.view = createView(views);
    QWidget* view = s.view;
    QString errors;
    // The page built ahead for this screen is taken as it is; any other is loaded now.
    QObject* root = !wasShowing && s.readyFor == content && s.readyPage == page ? rootOf(view) : nullptr;
    const bool builtAhead = root;
    s.readyFor = nullptr;
    s.readyPage = QUrl();
    if (!root)
        root = views->load(view, page, &errors);
    if (!root) {
        tError().noquote() << "Help page" << page.toString() << "did not load:" << errors;
        if (wasShowing) {
            hideOverlay();
            return;
        }
        disconnect(view, &QObject::destroyed, this, nullptr);
        s.view = nullptr;
        if (QGraphicsProxyWidget* proxy = view->graphicsProxyWidget())
            proxy->deleteLater();
        view->deleteLater();
        return;
    }
    connect(root, SIGNAL(requestHide()), this, SLOT(hide()));
    connect(root, SIGNAL(dialogOpened()), this, SLOT(slotDialogOpened()));
    connect(root, SIGNAL(dialogClosed(bool)), this, SLOT(slotDialogClosed(bool)));

    if (current->graphicsView()) {
        QGraphicsProxyWidget* old = view->graphicsProxyWidget();
        if (old) {
            old->setWidget(nullptr);
            delete old;
        }
        view->setParent(nullptr);
        auto* proxy = new QGraphicsProxyWidget;
        current->graphicsScene()->addItem(proxy);
        proxy->setWidget(view);
        proxy->setZValue((current->graphicsProxy() ? current->graphicsProxy()->zValue() : 0) + 1);
        proxy->setAcceptedMouseButtons(Qt::NoButton);
    } else {
        if (QGraphicsProxyWidget* proxy = view->graphicsProxyWidget()) {
            proxy->setWidget(nullptr);
            delete proxy;
        }
        view->setParent(content);
    }
    s.target = target;
    s.lastShownFor = content;
    s.lastShownPage = page;
    view->setGeometry(0, 0, content->width(), content->height());
    root->setProperty("targetWidget", QVariant::fromValue<QObject*>(content));
    // Where the screen's named widgets are, so that a page points at them wherever the
    // layout put them. A page built ahead for the screen as it still stands keeps its
    // compiled demonstration, which then only starts playing.
    const QVariantMap rects = namedRects(content);
    if (root->metaObject()->indexOfProperty("targetRects") >= 0 && !(builtAhead && rects == s.readyRects))
        root->setProperty("targetRects", rects);

    if (QAbstractScrollArea* area = targetScrollArea()) {
        s.savedHorizontal = area->horizontalScrollBar()->value();
        s.savedVertical = area->verticalScrollBar()->value();
    }
    overridePressDelays(true);
    view->show();
    view->raise();
    s.shown = true;
    s.dialogOpen = false;
    emit beginAnimation();
    invokeOnRoot(view, "restart");
    invokeOnRoot(view, "onShown");
    // The guide's first frame goes out with the paint that follows this tap.
    views->renderFrame(view);
}

void HelpOverlay::hideOverlay()
{
    OverlayState& s = state();
    QWidget* view = s.view;
    if (!view || !s.shown)
        return;
    overridePressDelays(false);
    inhibitLocking(false);
    view->hide();
    invokeOnRoot(view, "stop");
    s.shown = false;
    s.dialogOpen = false;
    // The view is kept for the next guide, off every screen, so that no screen takes it
    // along when it goes.
    if (QGraphicsProxyWidget* proxy = view->graphicsProxyWidget()) {
        proxy->setWidget(nullptr);
        proxy->deleteLater();
    }
    view->setParent(nullptr);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The next guide starts from a page built afresh, once the events of the moment
    // that hid this one are through.
    QTimer::singleShot(0, this, &HelpOverlay::loadAheadAgain);
    emit hidden();
}

void HelpOverlay::viewLost()
{
    OverlayState& s = state();
    const bool wasShown = s.shown;
    s.readyFor = nullptr;
    s.readyPage = QUrl();
    if (!savedPressDelays().isEmpty())
        overridePressDelays(false);
    inhibitLocking(false);
    s.shown = false;
    s.dialogOpen = false;
    if (wasShown)
        emit hidden();
}

bool HelpOverlay::eventFilter(QObject* receiver, QEvent* event)
{
    OverlayState& s = state();
    // Help is an entry of the window's menu. The QML engine and its libraries are a good
    // part of the program's memory, so they come up while a menu opens, ahead of the
    // first guide, rather than with the program, which may never show one.
    if (event->type() == QEvent::Show && !s.view && !s.prepareAsked && qobject_cast<QMenu*>(receiver)) {
        s.prepareAsked = true;
        QTimer::singleShot(MenuPrepareDelayMs, this, [this] {
            state().prepareAsked = false;
            prepare();
        });
    }
    if (s.swallowingTap && !GestureSimulator::isSimulatedEvent(event)) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            s.swallowingTap = false;
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    QWidget* view = s.view;
    if (!view || !s.shown || !view->isVisible() || GestureSimulator::isSimulatedEvent(event))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!s.dialogOpen) {
            // The tap is the guide's: it puts the guide away and activates nothing below.
            hideOverlay();
            s.swallowingTap = true;
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::NonClientAreaMouseButtonPress:
        hideOverlay();
        break;
    default:
        break;
    }
    return false;
}

void HelpOverlay::slotBeginAnimation()
{
    inhibitLocking(true);
    QAbstractScrollArea* area = targetScrollArea();
    if (!area)
        return;
    if (QScroller* scroller = targetScroller()) {
        scroller->scrollTo(QPointF(0, 0));
    } else {
        warnNoScroller(area, targetWidget());
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
}

void HelpOverlay::slotHelpClosed()
{
    QAbstractScrollArea* area = targetScrollArea();
    if (!area)
        return;
    const OverlayState& s = state();
    if (QScroller* scroller = targetScroller()) {
        qreal x = s.savedHorizontal;
        if (area->horizontalScrollBar()->value() < s.savedHorizontal)
            x += area->width();
        qreal y = s.savedVertical;
        if (area->verticalScrollBar()->value() < s.savedVertical)
            y += area->height();
        scroller->ensureVisible(QRectF(x, y, 1, 1), 0, 0);
    } else {
        warnNoScroller(area, targetWidget());
        area->horizontalScrollBar()->setValue(s.savedHorizontal);
        area->verticalScrollBar()->setValue(s.savedVertical);
    }
}

void HelpOverlay::slotDialogOpened()
{
    inhibitLocking(false);
    state().dialogOpen = true;
    if (QWidget* view = state().view) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        if (QGraphicsProxyWidget* proxy = view->graphicsProxyWidget())
            proxy->setAcceptedMouseButtons(Qt::LeftButton);
    }
}

void HelpOverlay::slotDialogClosed(bool result)
{
    state().dialogOpen = false;
    if (QWidget* view = state().view) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (QGraphicsProxyWidget* proxy = view->graphicsProxyWidget())
            proxy->setAcceptedMouseButtons(Qt::NoButton);
    }
    if (result)
        emit helpClosed();
    else
        emit beginAnimation();
}

void HelpOverlay::inhibitLocking(bool on)
{
    Tavix::Platform::setDoNotDisturb(targetWidget(), on);
}

void HelpOverlay::overridePressDelays(bool on)
{
    QHash<QScroller*, qreal>& saved = savedPressDelays();
    if (on == !saved.isEmpty()) {
        tWarning() << "doing nothing";
        return;
    }
    QList<QScroller*> scrollers;
    if (QWidget* target = targetWidget()) {
        const QList<QAbstractScrollArea*> areas = target->findChildren<QAbstractScrollArea*>();
        for (QAbstractScrollArea* area : areas) {
            if (QScroller::hasScroller(area->viewport()))
                scrollers.append(QScroller::scroller(area->viewport()));
        }
    }
    for (QScroller* scroller : qAsConst(scrollers)) {
        QScrollerProperties properties = scroller->scrollerProperties();
        if (on) {
            saved.insert(scroller,
                         properties.scrollMetric(QScrollerProperties::MousePressEventDelay).toReal());
            properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, QVariant::fromValue(0.0f));
            scroller->setScrollerProperties(properties);
        } else if (saved.contains(scroller)) {
            properties.setScrollMetric(QScrollerProperties::MousePressEventDelay,
                                       QVariant::fromValue(float(saved.value(scroller))));
            scroller->setScrollerProperties(properties);
        }
    }
    if (!on)
        saved.clear();
}
