/*
 * Sends synthetic mouse and key events into a shown window and checks how EventWatcher blocks and
 * logs them. The events enter through the QWindow, so they take Qt's normal route to the child
 * under the point or to the focused widget. What arrives is read from a signal spy on the button,
 * from a recorder installed as an event filter, or from captured log lines. EventWatcher keeps its
 * state outside the test object, so each test gets a fresh window and the teardown undoes blocks,
 * logging and the timeout.
 */
#include "EventWatcher.h"
#include "LogCapture.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

namespace {

// Notes which mouse events reach a widget (after the application filter).
class Recorder : public QObject
{
public:
    // Kept in order of arrival, so a test can compare a whole press and release sequence at once.
    QList<QEvent::Type> seen;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Paint, focus and other events pass through here too; recording them would make an exact
        // comparison of the list impossible.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            seen << event->type();
        // Returning false lets the event go on to the widget, so recording does not change whether
        // a click happens.
        return false;
    }
};

} // namespace

class EventWatcherTest : public QObject
{
    Q_OBJECT

    QWidget* screen = nullptr;
    QPushButton* button = nullptr;
    QListWidget* list = nullptr;

    // The handle exists only once the widget has a native window, which is why init() shows the
    // screen before any test calls this.
    QWindow* window() const { return screen->windowHandle(); }
    // The result is in the coordinates of the top-level widget, which is what the QTest calls on
    // its window expect. The widget must be a descendant of the screen.
    QPoint at(QWidget* widget) const { return widget->mapTo(screen, widget->rect().center()); }

private slots:
    void init()
    {
        // Has no parent, so cleanup() must delete it. The layout makes the button and the list its
        // children, and they go with it.
        screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        button = new QPushButton("Open");
        list = new QListWidget;
        list->addItems({"one", "two"});
        layout->addWidget(button);
        layout->addWidget(list);
        screen->resize(400, 300);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
    }

    void cleanup()
    {
        // Blocks are counted, and a failed check leaves a test early with its blocks still held,
        // so one call might not be enough.
        while (EventWatcher::isBlocking())
            EventWatcher::unblockInputEvents();
        EventWatcher::stopLogging();
        // One test lowers the limit to 100 ms; left like that, later blocks could be released in
        // the middle of a test.
        EventWatcher::setBlockingTimeout(3000);
        delete screen;
    }

    void shouldSwallowPressButLetReleasePassSoNoClick()
    {
        Recorder recorder;
        button->installEventFilter(&recorder);
        QSignalSpy clicked(button, &QPushButton::clicked);
        EventWatcher::blockInputEvents();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        // The recorder sits on the button itself, so an event missing here was stopped before the
        // button's own filters ran. A release without its press does not click a QPushButton.
        QCOMPARE(recorder.seen, QList<QEvent::Type>{QEvent::MouseButtonRelease});
        QCOMPARE(clicked.count(), 0);
    }

    void shouldCompleteClickPressedBeforeBlocking()
    {
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        // The button is already down when the block starts. Its release still gets through, so the
        // button does not stay pressed and the click completes.
        EventWatcher::blockInputEvents();
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 1);
    }

    void shouldSwallowPressAndReleaseOnScrollAreaViewport()
    {
        Recorder recorder;
        list->viewport()->installEventFilter(&recorder);
        EventWatcher::blockInputEvents();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at(list->viewport()));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at(list->viewport()));
        // Unlike on the button, the release is swallowed here as well.
        QVERIFY(recorder.seen.isEmpty());
        EventWatcher::unblockInputEvents();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at(list->viewport()));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at(list->viewport()));
        // The same pair of events now arrives, which shows that the empty list above came from the
        // block and not from a wrong position.
        QCOMPARE(recorder.seen, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    }

    void shouldSwallowKeyPressesWhileBlocked()
    {
        // Key events sent to the window go to the focused widget; without focus the count of 0
        // would prove nothing.
        button->setFocus();
        QSignalSpy clicked(button, &QPushButton::clicked);
        EventWatcher::blockInputEvents();
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(clicked.count(), 0);
        EventWatcher::unblockInputEvents();
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

    void shouldKeepBlockingUntilEveryBlockIsReleased()
    {
        QSignalSpy clicked(button, &QPushButton::clicked);
        EventWatcher::blockInputEvents();
        EventWatcher::blockInputEvents();
        // Two blocks less one release leaves one, so input must still be blocked.
        EventWatcher::unblockInputEvents();
        QVERIFY(EventWatcher::isBlocking());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 0);
        EventWatcher::unblockInputEvents();
        QVERIFY(!EventWatcher::isBlocking());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 1);
        EventWatcher::unblockInputEvents(); // one too many: nothing to release
        QVERIFY(!EventWatcher::isBlocking());
    }

    void shouldUnblockLaterOnce()
    {
        EventWatcher::blockInputEvents();
        EventWatcher::unblockInputEventsLater();
        EventWatcher::unblockInputEventsLater();
        EventWatcher::unblockInputEventsLater();
        // Three requests are pending against one block, yet it still holds here: the release waits
        // for the event loop, which the next line runs. That wait of 2000 ms is shorter than the
        // 3000 ms limit set by cleanup().
        QVERIFY(EventWatcher::isBlocking());
        QTRY_VERIFY_WITH_TIMEOUT(!EventWatcher::isBlocking(), 2000);
    }

    void shouldReleaseForgottenBlockAfterSafetyTimeout()
    {
        LogCapture log;
        // Set before blocking, so that this block is held to the short limit; the same number
        // appears in the expected warning.
        EventWatcher::setBlockingTimeout(100);
        EventWatcher::blockInputEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!EventWatcher::isBlocking(), 2000);
        QVERIFY(log.contains("[WARNING ] Input stayed blocked for 100 ms; releasing it"));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 1);
    }

    void shouldLogOnlyInputEventsWhenAsked()
    {
        LogCapture log;
        EventWatcher::startLogging(EventWatcher::InputEvents);
        // Unlike update(), repaint() paints at once, so a logged paint event would already be in
        // the capture on the next line.
        button->repaint();
        QVERIFY(!log.plainLines().join('\n').contains("QPaintEvent"));
        QEvent grab(QEvent::GrabMouse);
        QCoreApplication::sendEvent(button, &grab);
        QVERIFY(log.plainLines().join('\n').contains("event = QEvent(GrabMouse"));

        // A real key press, through the window: logged once, for the widget that gets it.
        list->setFocus();
        // Drops what the focus change and the earlier events logged, so the three lines counted
        // below belong to the key press alone.
        log.clear();
        QTest::keyPress(window(), Qt::Key_A);
        const QStringList lines = log.plainLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith("[EVENT QEvent(0x"));
        QVERIFY(lines.at(0).contains("event = QKeyEvent(KeyPress"));
        QVERIFY(lines.at(1).contains("receiver = QListWidget("));
        QVERIFY(lines.at(2).contains("parent = QWidget("));
        QTest::keyRelease(window(), Qt::Key_A);
    }

    void shouldLogAKeyPressBeforeTheBlockSwallowsIt()
    {
        LogCapture log;
        button->setFocus();
        QSignalSpy clicked(button, &QPushButton::clicked);
        EventWatcher::startLogging(EventWatcher::InputEvents);
        EventWatcher::blockInputEvents();
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(clicked.count(), 0);
        const QString text = log.plainLines().join('\n');
        // The press is in the log although the button never clicked, so logging comes before
        // swallowing.
        QVERIFY2(text.contains("event = QKeyEvent(KeyPress"), qPrintable(text));
        QVERIFY(text.contains("receiver = QPushButton("));
    }

    void shouldLogEverythingAndSwallowControlClicks()
    {
        LogCapture log;
        EventWatcher::startLogging();
        button->repaint();
        QVERIFY(log.plainLines().join('\n').contains("QPaintEvent"));

        QSignalSpy clicked(button, &QPushButton::clicked);
        // No block is held in this test: logging alone makes the watcher swallow a click with
        // Control, while the plain click below goes through.
        QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, at(button));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(log.plainLines().join('\n').contains("globalPos = QPoint("));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 1);
    }

    void shouldKeepFilterForBlockWhenLoggingStops()
    {
        EventWatcher::startLogging(EventWatcher::InputEvents);
        EventWatcher::blockInputEvents();
        // Blocking and logging are independent users of the watcher; ending one must not end the
        // other.
        EventWatcher::stopLogging();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 0);
        EventWatcher::unblockInputEvents();
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(button));
        QCOMPARE(clicked.count(), 1);
    }

    void shouldNotTreatNullReceiverAsViewport()
    {
        LogCapture log;
        EventWatcher::startLogging(EventWatcher::InputEvents);
        EventWatcher::blockInputEvents();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at(list->viewport()));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        log.clear();
        // Called directly because Qt would not deliver an event to a null receiver. The preceding
        // press went to a viewport, where a release is swallowed too, but without a receiver the
        // result must be false and no parent may be logged.
        QVERIFY(!EventWatcher::instance()->eventFilter(nullptr, &release));
        QVERIFY(!log.plainLines().join('\n').contains("parent ="));
    }
};

QTEST_MAIN(EventWatcherTest)
#include "eventwatchertest.moc"
