/*
 * Checks how GraphicsWindow places pages in a QGraphicsView: which windows share a view, how pages
 * slide, turn with the view, paint, hand over their menu bar and are deleted. Each test starts
 * from a shown native home window with a calendar window below it, both made in init(). cleanup()
 * deletes the home window alone and then requires that no top-level window is left, so everything
 * a test creates must belong to that tree or be deleted by the test itself.
 */
#include "GraphicsWindow.h"
#include "NativeWindow.h"
#include "WindowPrivate.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

#include <memory>

namespace {

// The object name set here is the one that the view, scene and proxy names expected below end
// with.
class CalendarWidget : public QWidget
{
public:
    explicit CalendarWidget(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName("CalendarWidget");
        new QVBoxLayout(this);
    }
};

// A page that paints itself whole, in one colour, or nothing at all.
class RedPage : public QWidget
{
public:
    explicit RedPage(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("RedPage"); }

    // The attributes have to agree with paintEvent(). WA_OpaquePaintEvent promises that the page
    // covers its whole rectangle, which holds only while it paints. When it doesn't,
    // WA_NoSystemBackground keeps Qt from filling the page, so the view behind stays visible.
    void setPainting(bool painting)
    {
        m_painting = painting;
        setAttribute(Qt::WA_OpaquePaintEvent, painting);
        setAttribute(Qt::WA_NoSystemBackground, !painting);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_painting)
            QPainter(this).fillRect(rect(), Qt::red);
    }

private:
    bool m_painting = true;
};

// Its size, 800 by 424, is where the view and page sizes expected in the tests come from.
class Home : public QWidget
{
public:
    explicit Home(QWidget* parent = nullptr) : QWidget(parent) { resize(800, 424); }
};

// Reaches into the build of a slide: the step at index 4 of the sequence moves both pages at once,
// the leaving one at 0 and the arriving one at 1. It returns null if the animation is built
// otherwise, so a step added before that one means changing the index here.
QPropertyAnimation* slideOf(QAbstractAnimation* slide, int which)
{
    auto* group = qobject_cast<QSequentialAnimationGroup*>(slide);
    auto* parallel = group ? qobject_cast<QParallelAnimationGroup*>(group->animationAt(4)) : nullptr;
    return parallel ? qobject_cast<QPropertyAnimation*>(parallel->animationAt(which)) : nullptr;
}

// Counts the events of the given types a widget receives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, QList<QEvent::Type> types) : m_types(std::move(types))
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returns false so that each event still reaches the widget; the filter counts and changes
    // nothing.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_types.contains(event->type()))
            ++count;
        return false;
    }

private:
    QList<QEvent::Type> m_types;
};

} // namespace

class GraphicsWindowTest : public QObject
{
    Q_OBJECT

    NativeWindow<Home>* home = nullptr;
    GraphicsWindow<CalendarWidget>* calendar = nullptr;

private slots:
    void init()
    {
        home = new NativeWindow<Home>(nullptr);
        calendar = new GraphicsWindow<CalendarWidget>(home);
        home->show();
    }

    void cleanup()
    {
        delete home;
        // Carries out the deletions queued with deleteLater() now. Otherwise windows still waiting
        // to be deleted could count as left over in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Window::topLevelWindows().isEmpty());
    }

    void shouldMakeOwnNamedViewUnderNativeParent()
    {
        QGraphicsView* view = calendar->graphicsView();
        QVERIFY(view);
        QCOMPARE(view->objectName(), QStringLiteral("GraphicsView for CalendarWidget"));
        QCOMPARE(calendar->graphicsScene()->objectName(), QStringLiteral("GraphicsScene for CalendarWidget"));
        QCOMPARE(calendar->graphicsProxy()->objectName(), QStringLiteral("GraphicsProxy for CalendarWidget"));
        QCOMPARE(view->size(), QSize(800, 424));
        QCOMPARE(calendar->graphicsScene()->sceneRect(), QRectF(0, 0, 800, 424));
        QCOMPARE(calendar->contentWidget()->geometry(), QRect(0, 0, 800, 424));
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view->frameShape(), QFrame::NoFrame);
        QCOMPARE(view->parentWidget(), home->contentWidget());
        // The view has a parent widget, which owns it, and is a window of its own all the same.
        QVERIFY(view->isWindow());
        QCOMPARE(calendar->topLevelWidget(), view);
        calendar->show();
        QVERIFY(view->isVisible());
    }

    void shouldShareParentViewAndRestoreAttributes()
    {
        auto* page = new GraphicsWindow<CalendarWidget>(calendar);
        QCOMPARE(page->graphicsView(), calendar->graphicsView());
        QCOMPARE(page->graphicsScene(), calendar->graphicsScene());
        QVERIFY(page->graphicsProxy() != calendar->graphicsProxy());
        // Qt sets this attribute once a widget is shown or hidden by an explicit call. Putting the
        // content into a shared view must leave it clear, as on a fresh widget.
        QVERIFY(!page->contentWidget()->testAttribute(Qt::WA_WState_ExplicitShowHide));
        QVERIFY(!page->graphicsProxy()->isVisible());

        // DedicatedGraphics gives a window its own view although its parent has one. A page below
        // such a window doesn't share that view either.
        auto* dedicated = new GraphicsWindow<CalendarWidget>(calendar, Window::DedicatedGraphics);
        auto* underDedicated = new GraphicsWindow<CalendarWidget>(dedicated);
        QVERIFY(dedicated->graphicsView() != calendar->graphicsView());
        QVERIFY(underDedicated->graphicsView() != dedicated->graphicsView());
    }

    void shouldSlideDownAndUpOneAfterAnother()
    {
        auto* page = new GraphicsWindow<CalendarWidget>(calendar);
        calendar->show();
        QSignalSpy fullyShown(page, &Window::fullyShown);
        page->show();
        // Held in QPointers because a slide is deleted when it is done: a null pointer is how the
        // wait below knows that it has ended.
        QPointer<QAbstractAnimation> down = Window::Private::lastSlide();
        QVERIFY(down);
        // With pages 800 wide, going down moves the calendar from 0 to -800 while the page comes
        // in from 800 to 0. Going up mirrors this: the page leaves to 800 and the calendar starts
        // at -800.
        QCOMPARE(slideOf(down, 0)->duration(), 300);
        QCOMPARE(slideOf(down, 0)->startValue().toReal(), 0.0);
        QCOMPARE(slideOf(down, 0)->endValue().toReal(), -800.0);
        QCOMPARE(slideOf(down, 1)->startValue().toReal(), 800.0);
        QCOMPARE(slideOf(down, 1)->endValue().toReal(), 0.0);

        calendar->show(); // Up
        QPointer<QAbstractAnimation> up = Window::Private::lastSlide();
        QCOMPARE(slideOf(up, 0)->endValue().toReal(), 800.0);
        QCOMPARE(slideOf(up, 1)->startValue().toReal(), -800.0);
        page->show(); // a third request while the second waits
        QPointer<QAbstractAnimation> third = Window::Private::lastSlide();
        QVERIFY(up != down && third != up);

        int running = 0;
        int maxRunning = 0;
        QStringList order;
        const QList<QPair<QString, QPointer<QAbstractAnimation>>> slides{{"down", down}, {"up", up}, {"third", third}};
        for (const auto& slide : slides) {
            if (!slide.second)
                continue;
            // A slide that is already running sent its stateChanged before anyone listened, so it
            // is counted and noted by hand.
            if (slide.second->state() == QAbstractAnimation::Running) {
                ++running;
                order << slide.first;
            }
            // The name is copied because the loop variable ends with each pass. The counters are
            // taken by reference, which holds because the test waits below until all three slides
            // are gone.
            connect(slide.second, &QAbstractAnimation::stateChanged, this,
                    [&, name = slide.first](QAbstractAnimation::State state) {
                        if (state == QAbstractAnimation::Running) {
                            order << name;
                            maxRunning = qMax(maxRunning, ++running);
                        } else {
                            --running;
                        }
                    });
        }
        // Takes in a slide counted by hand above, as the lambda raises the maximum only when
        // another one starts. Two slides overlapping at any time would make it 2.
        maxRunning = qMax(maxRunning, running);
        QTRY_VERIFY_WITH_TIMEOUT(down.isNull() && up.isNull() && third.isNull(), 5000);
        QCOMPARE(order, (QStringList{"down", "up", "third"}));
        QCOMPARE(maxRunning, 1);
        QVERIFY(page->isCurrent());
        QCOMPARE(page->graphicsProxy()->zValue(), 2.0);
        QCOMPARE(calendar->graphicsProxy()->opacity(), 0.0);
        QTRY_VERIFY(fullyShown.count() >= 1);
    }

    void shouldRotateSceneAndResizeItsPagesOnly()
    {
        auto* page = new GraphicsWindow<CalendarWidget>(calendar);
        // A native window below the calendar isn't part of the scene, so turning the view must
        // leave its size alone.
        auto* native = new NativeWindow<Home>(new Home, calendar);
        const QSize nativeSize = native->contentWidget()->size();
        QGraphicsView* view = calendar->graphicsView();
        calendar->show();
        view->resize(424, 800);
        // The scale goes with the length of a side, not with its axis: 424 has 0.847 and 800 has
        // 0.8, so turning the view swaps m11 and m22. The scene and its pages still take the
        // view's unscaled size.
        QCOMPARE(view->transform().m11(), 0.84705883);
        QCOMPARE(view->transform().m22(), 0.8);
        QCOMPARE(calendar->graphicsScene()->sceneRect(), QRectF(0, 0, 424, 800));
        QCOMPARE(calendar->contentWidget()->size(), QSize(424, 800));
        QCOMPARE(page->contentWidget()->size(), QSize(424, 800));
        QCOMPARE(native->contentWidget()->size(), nativeSize);
        view->resize(800, 424);
        QCOMPARE(view->transform().m11(), 0.8);
        QCOMPARE(view->transform().m22(), 0.84705883);
        QCOMPARE(calendar->contentWidget()->size(), QSize(800, 424));
    }

    // The view fills its background only where no opaque page paints: what it shows is the
    // page where the page lies and the viewport's colour elsewhere, whatever the page's
    // place, fading or the view's scale.
    void shouldShowTheViewsColourWhereNoPagePaints_data()
    {
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<QPoint>("pagePos");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<QSize>("viewSize");
        QTest::newRow("opaque page over the view") << true << QPoint(0, 0) << 1.0 << QSize(800, 424);
        QTest::newRow("opaque page half slid out") << true << QPoint(400, 0) << 1.0 << QSize(800, 424);
        QTest::newRow("opaque page fading") << true << QPoint(0, 0) << 0.5 << QSize(800, 424);
        QTest::newRow("opaque page in a turned view") << true << QPoint(0, 0) << 1.0 << QSize(424, 800);
        QTest::newRow("page that paints nothing") << false << QPoint(0, 0) << 1.0 << QSize(800, 424);
    }

    void shouldShowTheViewsColourWhereNoPagePaints()
    {
        QFETCH(bool, opaque);
        QFETCH(QPoint, pagePos);
        QFETCH(qreal, opacity);
        QFETCH(QSize, viewSize);
        // Has no parent, so deleting home wouldn't reach it. The unique_ptr deletes it on every
        // way out, a failed check included, before cleanup() looks for windows left over.
        auto* window = new GraphicsWindow<RedPage>(nullptr);
        std::unique_ptr<Window> owner(window);
        window->content()->setPainting(opaque);
        QGraphicsView* view = window->graphicsView();
        view->resize(viewSize);
        window->graphicsProxy()->setPos(pagePos);
        window->graphicsProxy()->setOpacity(opacity);
        window->show();
        QVERIFY(window->graphicsProxy()->isVisible());
        // Read from the viewport's palette, so the test holds under whatever colours the
        // platform's theme sets.
        const QColor background = view->viewport()->palette().color(view->viewport()->backgroundRole());
        const QImage shown = view->grab().toImage();
        // The page's colour where it lies (blended when it fades), the view's elsewhere.
        const QPolygon page = view->mapFromScene(window->graphicsProxy()->sceneBoundingRect());
        // Scaling can blend the page's border with what lies behind it. The inner rectangle is
        // therefore 2 px smaller on each side, and the loop skips points that lie on the page but
        // outside this rectangle.
        const QRect inside = page.boundingRect().adjusted(2, 2, -2, -2);
        const QRect outside = QRect(QPoint(0, 0), viewSize).adjusted(0, 0, -2, -2);
        // The colour a fading page should give, mixed by hand: at opacity 0.5 over white, red
        // stays at 1.0 while green and blue come to 0.5.
        const QColor red = opacity < 1.0 ? QColor::fromRgbF(opacity + (1 - opacity) * background.redF(),
                                                             (1 - opacity) * background.greenF(),
                                                             (1 - opacity) * background.blueF())
                                         : QColor(Qt::red);
        // Every seventh pixel both ways is enough to find a wrong area: a view of 800 by 424 gives
        // 115 columns and 61 rows.
        for (int y = 0; y < viewSize.height(); y += 7) {
            for (int x = 0; x < viewSize.width(); x += 7) {
                const QPoint point(x, y);
                if (!outside.contains(point) || (!inside.contains(point) && page.containsPoint(point, Qt::OddEvenFill)))
                    continue;
                const QColor want = inside.contains(point) && opaque ? red : background;
                const QColor got = shown.pixelColor(point);
                // Blending rounds each channel, so a difference of up to 2 out of 255 is allowed.
                QVERIFY2(qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2
                             && qAbs(got.blue() - want.blue()) <= 2,
                         qPrintable(QStringLiteral("(%1,%2): %3, not %4").arg(x).arg(y).arg(got.name(), want.name())));
            }
        }
    }

    void shouldDressViewAsCurrentPage()
    {
        CalendarWidget* content = calendar->content();
        auto* menuBar = new QMenuBar(content);
        menuBar->addAction("Today");
        content->setWindowTitle("Calendar");
        calendar->show();
        QCOMPARE(calendar->menuBar(), menuBar);
        // The bar was made as a child of the content; showing the window moves it into the view,
        // and menuBar() still finds it there.
        QCOMPARE(menuBar->parentWidget(), calendar->graphicsView());
        QCOMPARE(calendar->graphicsView()->windowTitle(), QStringLiteral("Calendar"));
        QCOMPARE(calendar->graphicsView()->renderHints(), QPainter::RenderHints(QPainter::TextAntialiasing));
        // Set while the window is shown, this property has to reach the view at once. The render
        // hints below are expected only after the window was hidden and shown again.
        content->setProperty("HelpOverlayQmlFile", "calendar.qml");
        QCOMPARE(calendar->graphicsView()->property("HelpOverlayQmlFile").toString(), QStringLiteral("calendar.qml"));
        content->setProperty("customRenderHints",
                             QVariant::fromValue(QPainter::RenderHints(QPainter::Antialiasing)));
        calendar->hide();
        calendar->show();
        QCOMPARE(calendar->graphicsView()->renderHints(), QPainter::RenderHints(QPainter::Antialiasing));
    }

    // A page that leaves with its view keeps the bar there, as it was, and finds it in place
    // when shown again: moving a bar restyles it and every menu it holds.
    void shouldKeepTheBarInTheViewWhileTheViewIsAway()
    {
        CalendarWidget* content = calendar->content();
        auto* menuBar = new QMenuBar(content);
        menuBar->setStyleSheet("QMenuBar { color: white; }");
        new QMenu("Calendar", menuBar);
        calendar->show();
        QGraphicsView* view = calendar->graphicsView();
        QCOMPARE(menuBar->parentWidget(), view);
        // Whether the bar is visible may depend on the platform, so its state is noted here and
        // compared later instead of being assumed.
        const bool shown = menuBar->isVisible();
        // Installed after the first show(), which has to move the bar. From here on a single
        // change of parent or style is a failure.
        EventCounter restyles(menuBar, {QEvent::ParentChange, QEvent::StyleChange});
        calendar->hide();
        QVERIFY(!view->isVisible());
        QCOMPARE(menuBar->parentWidget(), view);
        calendar->show();
        QCOMPARE(calendar->menuBar(), menuBar);
        QCOMPARE(menuBar->parentWidget(), view);
        QCOMPARE(menuBar->isVisible(), shown);
        QCOMPARE(restyles.count, 0);
    }

    // A page that leaves the view to another page takes its bar back, and the page shown
    // gets its own.
    void shouldHandTheViewsBarToThePageShown()
    {
        auto* calendarBar = new QMenuBar(calendar->content());
        auto* page = new GraphicsWindow<CalendarWidget>(calendar);
        auto* pageBar = new QMenuBar(page->content());
        calendar->show();
        page->show();
        QCOMPARE(pageBar->parentWidget(), calendar->graphicsView());
        // The view can hold the bar of just one page at a time, so both moves are checked: the
        // page's bar returns to its content and the calendar's bar takes its place.
        page->hide(); // back to the calendar, the view staying
        QCOMPARE(pageBar->parentWidget(), page->contentWidget());
        QCOMPARE(calendarBar->parentWidget(), calendar->graphicsView());
    }

    void shouldDeleteWindowWhenItsViewGoes()
    {
        QPointer<Window> window = calendar;
        // Deletes the view from outside, below its window. The window has to go as well, at once
        // or through deleteLater(), which is why the queued deletions are run before the check.
        // The calendar member must not be used after this.
        delete calendar->graphicsView();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }
};

QTEST_MAIN(GraphicsWindowTest)
#include "graphicswindowtest.moc"
