/*
 * Checks how the help guide, a QML page in a QQuickWidget, is laid over the current screen, takes
 * or passes on input, and goes away again. Each test gets a fresh window with a DemoScreen, which
 * names its page and main scroll area through dynamic properties; the helpers then reach into the
 * loaded page by property and item shape. The overlay object and its view outlive single tests, so
 * cleanup hides the guide and runs pending deletions before the next one starts. Order matters for
 * the first test, which needs a process where no guide view exists yet.
 */
#include "DoNotDisturb.h"
#include "GestureSimulator.h"
#include "GraphicsWindow.h"
#include "GuideModule.h"
#include "HelpOverlay.h"
#include "LogCapture.h"
#include "NativeWindow.h"
#include "Startup.h"
#include "WindowGraphicsProxy.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A demo screen: a title, a list that scrolls kinetically, a plain scroll area as the
// main one and a button at the bottom.
class DemoScreen : public QWidget
{
public:
    // Only one of the two lists gets a kinetic scroller, so a single screen covers both ways the
    // overlay has to handle scrolling. The two dynamic properties at the end are the whole link
    // between a screen and its guide.
    explicit DemoScreen(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        resize(800, 424);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor("#dfe6ee"));
        setPalette(pal);
        auto* layout = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Things to do"), this);
        title->setStyleSheet(QStringLiteral("font-size: 28px; color: #1d4f85;"));
        layout->addWidget(title);
        list = new QListWidget(this);
        list->setStyleSheet(QStringLiteral("font-size: 24px;"));
        for (const char* item : {"Call Anna about the trip", "Mail to the landlord", "Meet with Tom",
                                 "Buy bread", "Pay the rent", "Water the plants", "Book the car",
                                 "Return the library books", "Fix the bicycle", "Plan the weekend"})
            list->addItem(QString::fromLatin1(item));
        // The scroller sits on the viewport, not on the list, so the press delay helpers must look
        // it up there too.
        QScroller::grabGesture(list->viewport(), QScroller::LeftMouseButtonGesture);
        layout->addWidget(list, 1);
        plain = new QListWidget(this);
        for (int i = 0; i < 40; ++i)
            plain->addItem(QStringLiteral("Row %1").arg(i));
        // Forty rows in 60 pixels give the scroll bar a real range; without it setValue(7) or
        // setValue(12) would be clamped and the scroll tests would prove nothing.
        plain->setFixedHeight(60);
        layout->addWidget(plain);
        button = new QPushButton(QStringLiteral("New task"), this);
        button->setMinimumHeight(60);
        layout->addWidget(button);
        setProperty("HelpOverlayQmlFile", QUrl(GuideModule::pageUrl(QStringLiteral("something_to_do2.qml"))));
        // The plain list is named as the main scroll area, so the tests can read the overlay's
        // scrolling straight from an ordinary scroll bar.
        setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(plain));
    }

    // The three widgets are children of the screen and die with it, so these pointers hold only as
    // long as the screen does.
    QListWidget* list;
    QListWidget* plain;
    QPushButton* button;
};

// Names a help page but no scroll area. It serves as the content of a GraphicsWindow, where the
// guide has to go into a scene.
class Calendar : public QWidget
{
public:
    explicit Calendar(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setProperty("HelpOverlayQmlFile", QUrl(GuideModule::pageUrl(QStringLiteral("calendar.qml"))));
    }
};

// Names no help page at all; it only stands in a second window that is shown and hidden while the
// guide is over the first.
class Other : public QWidget
{
public:
    explicit Other(QWidget* parent = nullptr) : QWidget(parent) { resize(800, 424); }
};

// QScroller::scroller() creates a scroller for a target that has none, so a call for such an area
// returns the default delay and leaves a scroller behind.
qreal pressDelay(QAbstractScrollArea* area)
{
    return QScroller::scroller(area->viewport())
        ->scrollerProperties()
        .scrollMetric(QScrollerProperties::MousePressEventDelay)
        .toReal();
}

// scrollerProperties() returns a copy, so the changed set has to be handed back to the scroller.
// The delay is stored as a float: 0.3f read back as qreal is about 0.30000001, which is why
// callers narrow to float before they compare.
void setPressDelay(QAbstractScrollArea* area, float delay)
{
    QScroller* scroller = QScroller::scroller(area->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, QVariant::fromValue(delay));
    scroller->setScrollerProperties(properties);
}

// The guide's view as the QML view it is.
QQuickWidget* guideView()
{
    // Null while no guide shows, which many tests use as the sign that the guide is gone.
    return qobject_cast<QQuickWidget*>(HelpOverlay::view());
}

// Null without a view, and also when the view has no page loaded.
QQuickItem* root()
{
    return guideView() ? guideView()->rootObject() : nullptr;
}

// The guides' view while no guide shows.
QQuickWidget* keptView()
{
    // Between guides the view has no parent and HelpOverlay::view() does not report it, so it is
    // searched by object name among all widgets of the application. While a guide shows, the same
    // view is found here too.
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->objectName() == QLatin1String("HelpOverlayView"))
            return qobject_cast<QQuickWidget*>(widget);
    }
    return nullptr;
}

// The guide's pointer: the item with a "pressed" fade of its own.
QQuickItem* pointerOf(QQuickItem* page)
{
    // The type check matters because a "pressed" property is a bool on ordinary QML buttons; only
    // an item where it is a double, and so can fade, is taken. The page itself is not searched,
    // only its descendants. The callers use the result without a null check.
    const QList<QQuickItem*> items = page->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        if (item->metaObject()->indexOfProperty("pressed") >= 0
            && item->property("pressed").userType() == QMetaType::Double)
            return item;
    }
    return nullptr;
}

// The guide's caption panel: the item that queues the next caption.
QQuickItem* captionOf(QQuickItem* page)
{
    // Recognised by its "queuedText" property, so the helper does not depend on object names in
    // the page.
    const QList<QQuickItem*> items = page->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        if (item->metaObject()->indexOfProperty("queuedText") >= 0)
            return item;
    }
    return nullptr;
}

// The click goes to the native window and not to the widget, so it takes the usual delivery route,
// on which the guide can catch it before the widget does. The widget's window must have been
// shown, or it has no window handle.
void clickThroughWindow(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    const QPoint point = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
}

// Taps a button of the guide's end dialog through the window, as a finger would.
void clickGuideButton(const QString& text)
{
    // A failed check in here leaves only this helper; the calling test runs on and has to check
    // the outcome itself.
    QQuickWidget* view = guideView();
    auto* dialog = view->rootObject()->property("dialogLayer").value<QQuickItem*>();
    QVERIFY(dialog);
    // Waits until the dialog has faded in fully, so the tap does not land in the middle of the
    // transition.
    QTRY_COMPARE(dialog->opacity(), 1.0);
    const QList<QQuickItem*> items = view->rootObject()->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        // The text alone is not enough, since a label inside the button can carry the same text.
        // Requiring a "background" property picks the button control.
        if (item->property("text").toString() != text || !item->property("background").isValid())
            continue;
        // Two mappings are needed: from the item to the page's scene, which matches the view's own
        // coordinates, and then from the view to the window that receives the click.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          view->mapTo(view->window(), centre.toPoint()));
        return;
    }
    QFAIL("no such button");
}

} // namespace

// The window and screen are rebuilt for every test, while the overlay singleton and the view it
// keeps are shared by the whole run.
class HelpOverlayTest : public QObject
{
    Q_OBJECT

    NativeWindow<DemoScreen>* home = nullptr;
    // The content widget of home, not owned separately. A test that replaces home must set this
    // pointer anew as well.
    DemoScreen* screen = nullptr;

private slots:
    // Creates the overlay before the first test. The first test then shows that its mere existence
    // does not build a view.
    void initTestCase()
    {
        Startup::prepareApplication();
        HelpOverlay::instance();
    }

    // Waits for the window to be exposed, since the tests grab its picture and click through its
    // native window.
    void init()
    {
        home = new NativeWindow<DemoScreen>(nullptr);
        screen = static_cast<DemoScreen*>(home->contentWidget());
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // A start position other than 0 lets the tests tell a screen scrolled to its origin (0)
        // from one put back where it was (7).
        screen->plain->verticalScrollBar()->setValue(7);
    }

    // The guide is hidden before the window is deleted, because a shown view is a child of the
    // screen and would be destroyed with it. Pending deleteLater() calls are then run at once, so
    // nothing from this test reaches into the next.
    void cleanup()
    {
        HelpOverlay::instance()->hide();
        delete home;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(guideView(), nullptr);
    }

    // The guides' engine does not come up with the program: it comes up, with the page of
    // the screen in sight, when a menu (where Help is) opens. Runs first, before any test
    // has built the view that the program keeps.
    void shouldBuildTheViewWhenAMenuOpens()
    {
        // Checked before and after a round of events, so a build merely postponed to the event
        // loop would be noticed as well.
        QCOMPARE(keptView(), nullptr);
        QCoreApplication::processEvents();
        QCOMPARE(keptView(), nullptr);
        QMenu menu(screen);
        menu.addAction(QStringLiteral("Help"));
        menu.popup(screen->mapToGlobal(QPoint(10, 10)));
        // Polled, as the view and its page may need some turns of the event loop after the menu
        // has opened.
        QTRY_VERIFY(keptView());
        QTRY_VERIFY(keptView()->rootObject());
        QCOMPARE(keptView()->source(), screen->property("HelpOverlayQmlFile").toUrl());
        QVERIFY(!keptView()->isVisible());
        menu.close();
        // The guide shows over the screen as one built ahead does.
        HelpOverlay::instance()->show();
        QVERIFY(guideView());
        QCOMPARE(guideView(), keptView());
    }

    // The guides' view is built ahead of the first guide and kept between guides: each
    // guide shows the screen's own page over the screen, as a fresh view would, and the
    // page it shows was built before the guide was asked for.
    void shouldShowTheScreensPageInTheViewBuiltAhead_data()
    {
        // The second row makes the view used before the real check, which shows that nothing of an
        // earlier guide carries over.
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("never shown") << false;
        QTest::newRow("shown and hidden before") << true;
    }

    void shouldShowTheScreensPageInTheViewBuiltAhead()
    {
        QFETCH(bool, shownBefore);
        // Preparing builds the page but shows nothing, so HelpOverlay::view() still has to be null
        // afterwards.
        HelpOverlay::instance()->prepare();
        QCOMPARE(guideView(), nullptr);
        if (shownBefore) {
            HelpOverlay::instance()->show();
            // The guide plays a while: its pointer leaves its place.
            QPointer<QQuickItem> played = root();
            const QPointF start = pointerOf(played)->position();
            // Once the pointer has moved, this page differs from a fresh one; reusing it for the
            // next guide would make the position check further down fail.
            QTRY_VERIFY(pointerOf(played)->position() != start);
            HelpOverlay::instance()->hide();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(guideView(), nullptr);
            // The next page is built afresh once the guide is hidden.
            QTRY_VERIFY(!played);
        }
        QPointer<QQuickWidget> kept = keptView();
        QVERIFY(kept);
        QVERIFY(!kept->isVisible());
        QCOMPARE(kept->parentWidget(), nullptr);
        // The page is remembered now so that its identity can be compared after show(): the same
        // root object means that nothing was loaded again.
        QPointer<QQuickItem> built = kept->rootObject();
        QVERIFY(built);
        // A page built ahead has to stand still, or its demonstration would be partly over by the
        // time it is seen.
        QVERIFY(!built->property("running").toBool());
        const QPointF start = pointerOf(built)->position();

        HelpOverlay::instance()->show();
        QCOMPARE(guideView(), kept.data());
        QCOMPARE(root(), built.data());
        // No events are processed between show() and this line, so the pointer must still be at
        // its starting place although the page is already running.
        QCOMPARE(pointerOf(root())->position(), start);
        QCOMPARE(kept->source(), screen->property("HelpOverlayQmlFile").toUrl());
        QCOMPARE(kept->status(), QQuickWidget::Ready);
        QCOMPARE(kept->parentWidget(), screen);
        QCOMPARE(kept->geometry(), screen->rect());
        QVERIFY(kept->isVisible());
        // While the demonstration plays, the view lets mouse events through to the screen below.
        QVERIFY(kept->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(root()->property("targetWidget").value<QObject*>(), screen);
        QVERIFY(root()->property("running").toBool());
    }

    // The guide comes with the tap that asks for it: once show() returns, before any timer
    // or animation frame, its fade is under way, its caption is sliding in and already in
    // sight, and the frame the screen paints next shows it; the fade still ends at its own
    // opacity.
    void shouldStartTheFadeAndTheCaptionWithTheShow_data()
    {
        // Both rows expect the same result, so a page loaded only by show() must come up as
        // promptly as a prepared one.
        QTest::addColumn<bool>("builtAhead");
        QTest::newRow("built ahead") << true;
        QTest::newRow("loaded by the show") << false;
    }

    void shouldStartTheFadeAndTheCaptionWithTheShow()
    {
        QFETCH(bool, builtAhead);
        if (builtAhead)
            HelpOverlay::instance()->prepare();
        // The picture without the guide, to compare with the one taken after show().
        const QImage before = screen->grab().toImage();
        HelpOverlay::instance()->show();
        QVERIFY(root());
        // Read without returning to the event loop, so the opacity must have been raised by show()
        // itself and not by an animation tick.
        QVERIFY(root()->opacity() > 0);
        QQuickItem* caption = captionOf(root());
        QVERIFY(caption);
        QVERIFY(caption->property("animating").toBool());
        // The y axis points down, so a caption whose top lies above the page's lower edge is at
        // least partly in sight.
        QVERIFY(caption->y() < root()->height());
        // The view paints the frame it holds: the caption's edge over the screen.
        const QImage shown = screen->grab().toImage();
        // The strip from the caption's top down to the page's bottom. toAlignedRect() rounds
        // outwards, so a top at 400.5 on a page 424 high gives rows 400 to 423; the intersection
        // then cuts off whatever lies outside the screen.
        const QRect edge = QRectF(caption->x(), caption->y(), caption->width(), root()->height() - caption->y())
                               .toAlignedRect() & screen->rect();
        QVERIFY(!edge.isEmpty());
        QVERIFY(shown.copy(edge) != before.copy(edge));
        // The fade ends at 0.9, not 1.0, so the screen stays faintly visible through the guide.
        QTRY_COMPARE(root()->opacity(), 0.9);
    }

    // A page built ahead points where the screen's widgets are when the guide shows,
    // also where the layout moved them after the page was built.
    void shouldPointWhereTheScreenIsLaidOutWhenShown_data()
    {
        QTest::addColumn<bool>("movedAfterBuilding");
        QTest::newRow("as built") << false;
        QTest::newRow("moved after building") << true;
    }

    void shouldPointWhereTheScreenIsLaidOutWhenShown()
    {
        // The button is renamed and the page set before prepare(), because the page is built there
        // for the screen as it stands.
        QFETCH(bool, movedAfterBuilding);
        // The home's page: its first step points at the widget named "thingsButton".
        screen->button->setObjectName(QStringLiteral("thingsButton"));
        screen->setProperty("HelpOverlayQmlFile", QUrl(GuideModule::pageUrl(QStringLiteral("main-lite.qml"))));
        HelpOverlay::instance()->prepare();
        QPointer<QQuickItem> built = keptView()->rootObject();
        QVERIFY(built);
        const QRect before = screen->button->geometry();
        if (movedAfterBuilding) {
            // Doubles the minimum height from 60 to 120. Activating the layout applies it
            // immediately instead of at the next layout event, so the geometry is final before
            // show().
            screen->button->setMinimumHeight(120);
            screen->layout()->activate();
            QVERIFY(screen->button->geometry() != before);
        }
        const QRect button = screen->button->geometry();

        HelpOverlay::instance()->show();
        // The same root object shows that the page was not simply rebuilt, so the prepared page
        // itself must have taken up the new position.
        QCOMPARE(root(), built.data());
        // Computed from the full width and height, not with QRect::center(), which works with
        // inclusive edges: a button at y 100 with height 60 gives 130 here, but center() gives
        // 129.
        const QPointF centre(qRound(button.x() + button.width() * 0.5), qRound(button.y() + button.height() * 0.5));
        // Polled because the pointer travels to its target in an animation.
        QTRY_COMPARE(pointerOf(root())->position(), centre);
    }

    void shouldLayThePageOverANativeScreen()
    {
        LogCapture log;
        // Attached before show(), since the signal may be emitted during the call.
        QSignalSpy begin(HelpOverlay::instance(), &HelpOverlay::beginAnimation);
        HelpOverlay::instance()->show();
        QQuickWidget* view = guideView();
        QVERIFY(view);
        QCOMPARE(view->status(), QQuickWidget::Ready);
        QCOMPARE(view->parentWidget(), screen);
        QCOMPARE(view->geometry(), screen->rect());
        QVERIFY(view->isVisible());
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(begin.count(), 1);
        QCOMPARE(root()->property("targetWidget").value<QObject*>(), screen);
        QVERIFY(root()->property("running").toBool());
        // The screen is marked as not to be disturbed for as long as the demonstration runs.
        QVERIFY(Tavix::Platform::isDoNotDisturbSet(screen));
        // The main scroll area has no kinetic scroller: a warning, then the bars move.
        QCOMPARE(screen->plain->verticalScrollBar()->value(), 0);
        QVERIFY(log.contains(QStringLiteral("WARNING ] No QtScroller for scrollArea:")));
    }

    // Both lists get a scroller here, so each delay must be saved, set to zero and given back
    // separately. The list has a delay chosen by the test, while the plain one keeps whatever it
    // came with.
    void shouldZeroEveryPressDelayWhileShowing()
    {
        QScroller::grabGesture(screen->plain->viewport(), QScroller::LeftMouseButtonGesture);
        setPressDelay(screen->list, 0.3f);
        const qreal plainDelay = pressDelay(screen->plain);

        HelpOverlay::instance()->show();
        QCOMPARE(pressDelay(screen->list), 0.0);
        QCOMPARE(pressDelay(screen->plain), 0.0);

        LogCapture log;
        // Saving again at this point would record the zeros just set, and hide() would then
        // restore 0 instead of 0.3.
        HelpOverlay::instance()->show(); // again: the first saved delays stay
        QVERIFY(log.contains(QStringLiteral("WARNING ] doing nothing")));

        HelpOverlay::instance()->hide();
        // Compared as floats because the delay was stored as one; widened to qreal it is not equal
        // to the literal 0.3.
        QCOMPARE(float(pressDelay(screen->list)), 0.3f);
        QCOMPARE(float(pressDelay(screen->plain)), float(plainDelay));
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(screen));
    }

    // The tap that dismisses the guide is swallowed whole: the button below neither clicks nor
    // stays pressed down. Only a second tap at the same place reaches it.
    void shouldHideOnARealTapThatActivatesNothingBelow()
    {
        QSignalSpy clicked(screen->button, &QPushButton::clicked);
        HelpOverlay::instance()->show();
        // Held in a QPointer so that the test can show later that the view survived being hidden.
        QPointer<QQuickWidget> view = guideView();
        clickThroughWindow(screen->button);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!screen->button->isDown());
        // The next tap is the user's again.
        clickThroughWindow(screen->button);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(guideView(), nullptr);
        QVERIFY(!view || !view->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The view is kept for the next guide, on no screen.
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), nullptr);
        // Hidden by a touch: the scroll position is not restored.
        QCOMPARE(screen->plain->verticalScrollBar()->value(), 0);
    }

    // The counterpart of the real tap: one made by GestureSimulator passes through to the button
    // and leaves the guide up, as a demonstration has to operate the screen without ending itself.
    void shouldNotHideOnASimulatedTap()
    {
        QSignalSpy clicked(screen->button, &QPushButton::clicked);
        HelpOverlay::instance()->show();
        GestureSimulator simulator;
        simulator.setTarget(screen);
        // The button is a direct child of the screen, so its geometry is already in the
        // coordinates of the simulator's target.
        const QPoint centre = screen->button->geometry().center();
        simulator.tap(centre.x(), centre.y());
        QTRY_COMPARE(clicked.count(), 1);
        QVERIFY(guideView());
        QVERIFY(guideView()->isVisible());
    }

    void shouldLetTheDialogTakeTapsButNotKeys()
    {
        QSignalSpy clicked(screen->button, &QPushButton::clicked);
        HelpOverlay::instance()->show();
        // Invoked by name, because the page is a QML object without a C++ type to call it through.
        QMetaObject::invokeMethod(root(), "dialogOpened");
        // The view now has to take mouse events itself, so that the dialog's buttons can be
        // tapped.
        QVERIFY(!guideView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(screen));
        clickThroughWindow(screen->button);
        // Unlike a tap during the demonstration, this one neither reaches the button nor closes
        // the guide. A key press still closes it.
        QCOMPARE(clicked.count(), 0);
        QVERIFY(guideView());
        QTest::keyClick(screen->window()->windowHandle(), Qt::Key_Space);
        QCOMPARE(guideView(), nullptr);
    }

    void shouldScrollBackToTheOriginOnWatchAgain()
    {
        HelpOverlay::instance()->show();
        QMetaObject::invokeMethod(root(), "dialogOpened");
        // Moves the list away from the origin while the dialog is open, so a return to 0 can be
        // seen.
        screen->plain->verticalScrollBar()->setValue(12);
        // Attached after the first show(), so it counts only the restart.
        QSignalSpy begin(HelpOverlay::instance(), &HelpOverlay::beginAnimation);
        // With false the dialog closes to play the guide again: the view lets taps through and the
        // screen is marked once more, as after show().
        QMetaObject::invokeMethod(root(), "dialogClosed", Q_ARG(bool, false));
        QCOMPARE(begin.count(), 1);
        QVERIFY(guideView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(Tavix::Platform::isDoNotDisturbSet(screen));
        QCOMPARE(screen->plain->verticalScrollBar()->value(), 0);
    }

    void shouldRestoreTheScrollPositionOnClose()
    {
        HelpOverlay::instance()->show();
        QCOMPARE(screen->plain->verticalScrollBar()->value(), 0);
        QMetaObject::invokeMethod(root(), "dialogOpened");
        QSignalSpy closed(HelpOverlay::instance(), &HelpOverlay::helpClosed);
        clickGuideButton(QStringLiteral("Close"));
        QCOMPARE(closed.count(), 1);
        // The position from init() is back right after the click, before the page has finished
        // fading. A guide ended by a touch on the screen leaves the list at 0 instead.
        QCOMPARE(screen->plain->verticalScrollBar()->value(), 7);
        // The page fades out and asks to be hidden.
        QTRY_COMPARE(guideView(), nullptr);
    }

    void shouldGoAwayWhenAWindowHidesAndRestoreItsOwnScreen()
    {
        // A child of home, so it is deleted along with it in cleanup().
        auto* other = new NativeWindow<Other>(home);
        HelpOverlay::instance()->show();
        QVERIFY(Tavix::Platform::isDoNotDisturbSet(screen));
        other->show();
        // Showing another window does not end the guide; hiding one does, even though it is not
        // the window under the guide.
        QVERIFY(guideView());
        other->hide();
        QCOMPARE(guideView(), nullptr);
        // The mark has to be taken from the screen the guide was opened on, whichever window was
        // in front when it closed.
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(screen));
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(other->contentWidget()));
    }

    // The two screens get different delays, 0.3 and 0.2, so a value restored to the wrong screen
    // would show up.
    void shouldGiveTheFirstScreenBackWhenTheGuideMovesToAnother()
    {
        setPressDelay(screen->list, 0.3f);
        HelpOverlay::instance()->show();
        auto* other = new NativeWindow<DemoScreen>(home);
        other->show();
        auto* next = static_cast<DemoScreen*>(other->contentWidget());
        setPressDelay(next->list, 0.2f);

        // A second show() with another window in front moves the guide there. The first screen
        // must get its delay back and lose its mark at that moment, not when the guide ends.
        HelpOverlay::instance()->show();
        QCOMPARE(guideView()->parentWidget(), next);
        QCOMPARE(float(pressDelay(screen->list)), 0.3f);
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(screen));
        QCOMPARE(pressDelay(next->list), 0.0);
        QVERIFY(Tavix::Platform::isDoNotDisturbSet(next));

        // The next page fails to load: the guide goes, and the screen gets its delay back.
        next->setProperty("HelpOverlayQmlFile", QUrl(GuideModule::pageUrl("no_such_page.qml")));
        // A failed load ends the guide that is already showing, with the same restoring as hide().
        HelpOverlay::instance()->show();
        QCOMPARE(guideView(), nullptr);
        QCOMPARE(float(pressDelay(next->list)), 0.2f);
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(next));
    }

    // Delays saved for a deleted screen must not turn up on its successor: the new list has to
    // come back with its own 0.25.
    void shouldForgetTheDelaysOfAScreenDeletedUnderTheGuide()
    {
        HelpOverlay::instance()->show();
        QPointer<QQuickWidget> view = guideView();
        delete screen; // the screen goes without hiding its window first
        // The view was a child of the screen, so it went with it, and the next show() has to build
        // another.
        QVERIFY(!view);
        home = new NativeWindow<DemoScreen>(nullptr);
        screen = static_cast<DemoScreen*>(home->contentWidget());
        home->show();
        setPressDelay(screen->list, 0.25f);

        HelpOverlay::instance()->show();
        QCOMPARE(pressDelay(screen->list), 0.0);
        HelpOverlay::instance()->hide();
        QCOMPARE(float(pressDelay(screen->list)), 0.25f);
    }

    void shouldPutThePageInAProxyAboveAGraphicsPage()
    {
        auto* calendar = new GraphicsWindow<Calendar>(home);
        calendar->show();
        // The guide goes over the current window, so the test waits until the calendar has become
        // that.
        QTRY_VERIFY(Window::currentWindow() == calendar);
        HelpOverlay::instance()->show();
        QQuickWidget* view = guideView();
        QVERIFY(view);
        QGraphicsProxyWidget* proxy = view->graphicsProxyWidget();
        QVERIFY(proxy);
        QCOMPARE(proxy->scene(), calendar->graphicsScene());
        // One step above the proxy of the calendar puts the guide directly in front of it in the
        // scene.
        QCOMPARE(proxy->zValue(), calendar->graphicsProxy()->zValue() + 1);
        // In a scene, accepting no buttons lets presses fall through to the items below, which is
        // how the demonstration stays out of the way here. An opened dialog makes the proxy accept
        // the left button.
        QCOMPARE(proxy->acceptedMouseButtons(), Qt::MouseButtons(Qt::NoButton));
        QCOMPARE(root()->property("targetWidget").value<QObject*>(), calendar->contentWidget());
        // The mark goes on the graphics view, not on the calendar widget embedded in its scene.
        QVERIFY(Tavix::Platform::isDoNotDisturbSet(calendar->graphicsView()));
        QMetaObject::invokeMethod(root(), "dialogOpened");
        QCOMPARE(proxy->acceptedMouseButtons(), Qt::MouseButtons(Qt::LeftButton));
        // Hiding must also get rid of the proxy. It may go through deleteLater(), hence the flush
        // before the check.
        QPointer<QGraphicsProxyWidget> guard(proxy);
        HelpOverlay::instance()->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // A page that cannot be loaded is logged as an error, a screen without a page only as a
    // warning.
    void shouldNotShowAPageThatFailsToLoad_data()
    {
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QVariant(QUrl(GuideModule::pageUrl("no_such_page.qml")))
                                      << "ERROR ] Help page";
        QTest::newRow("no page named") << QVariant() << "WARNING ] No help page for";
    }

    void shouldNotShowAPageThatFailsToLoad()
    {
        QFETCH(QVariant, page);
        QFETCH(QString, message);
        LogCapture log;
        // An invalid QVariant removes a dynamic property, so the second row leaves the screen as
        // if it had never named a page.
        screen->setProperty("HelpOverlayQmlFile", page);
        QSignalSpy begin(HelpOverlay::instance(), &HelpOverlay::beginAnimation);
        HelpOverlay::instance()->show();
        QCOMPARE(guideView(), nullptr);
        // No signal may announce a demonstration that does not start, and the screen must not be
        // left marked.
        QCOMPARE(begin.count(), 0);
        QVERIFY2(log.contains(message), qPrintable(log.plainLines().join('\n')));
        QVERIFY(!Tavix::Platform::isDoNotDisturbSet(screen));
    }

    void shouldSaveAScreenshotMidDemonstration()
    {
        LogCapture log;
        HelpOverlay::instance()->show();
        // The first step has moved the pointer in and is pressing on the task.
        QTest::qWait(1300);
        QVERIFY(guideView()->isVisible());
        const QImage shot = screen->grab().toImage();
        // The build directory comes from the environment, with the current directory as the
        // fallback.
        const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + "/screenshots";
        // QImage::save() does not create directories, so the folder has to exist first.
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + "/helpoverlay-task-list.png"));
        // Warnings of the QML engine name the .qml file they come from, so a log without "qml"
        // means the page ran without them. On failure the whole log is printed.
        QVERIFY2(!log.contains(QStringLiteral("qml")), qPrintable(log.plainLines().join('\n')));
    }
};

// Creates the QApplication that widgets need before any test runs. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(HelpOverlayTest)
#include "helpoverlaytest.moc"
