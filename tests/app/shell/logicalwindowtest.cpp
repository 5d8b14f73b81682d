/*
 * Checks windows that have no widget of their own and instead call one named method when shown and
 * another when they go away. Each test gets a fresh real page, puts logical windows on it and
 * follows which window is current. The Mode object stands in for the receiver and counts the
 * calls, so a doubled or missing call shows as a wrong number. Closing a logical window must bring
 * back the page beneath it without closing that page.
 */
#include "LogicalWindow.h"
#include "NativeWindow.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// The methods are called by name, so they have to be slots known to the meta-object system; plain
// methods would not be found.
class Mode : public QObject
{
    Q_OBJECT
public:
    int opened = 0;
    int closedCount = 0;
public slots:
    void open() { ++opened; }
    void closeMode() { ++closedCount; }
};

} // namespace

class LogicalWindowTest : public QObject
{
    Q_OBJECT

    NativeWindow<QWidget>* page = nullptr;
    // It lives as long as the test object and so outlives the windows that call it; init sets its
    // counters back.
    Mode mode;

private slots:
    void init()
    {
        mode.opened = mode.closedCount = 0;
        page = new NativeWindow<QWidget>(nullptr);
        page->show();
    }

    void cleanup()
    {
        // Most tests leave their logical windows standing on the page. After the page is deleted
        // no window may be current, or the next test would start on a stale stack.
        delete page;
        QVERIFY(!Window::currentWindow());
    }

    void shouldInvokeTargetsOnceWhenShownAndHidden()
    {
        auto* logical = LogicalWindow::create(page, &mode, "open", &mode, "closeMode");
        logical->show();
        QCOMPARE(mode.opened, 1);
        QVERIFY(logical->isCurrent());
        QVERIFY(!page->contentWidget()->isHidden());
        logical->hide();
        QCOMPARE(mode.closedCount, 1);
        QCOMPARE(mode.opened, 1);
        QVERIFY(page->isCurrent());
    }

    void shouldCloseWithoutCloseEventAndNeverBeRefused_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("close") << false;
        QTest::newRow("force close") << true;
    }

    void shouldCloseWithoutCloseEventAndNeverBeRefused()
    {
        QFETCH(bool, force);
        // Mode has no slot of this name, and a call that cannot be made must not keep the window
        // from closing.
        auto* logical = LogicalWindow::create(page, &mode, "open", &mode, "noSuchSlot");
        logical->show();
        QSignalSpy closed(logical, &Window::closed);
        QSignalSpy hidden(logical, &Window::hidden);
        if (force)
            logical->forceClose();
        else
            QVERIFY(logical->close());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(hidden.count(), 1);
        QVERIFY(page->isCurrent());
        QVERIFY(page->contentWidget()->isVisible());
    }

    void shouldForceCloseCurrentLogicalWindowWhenDeleted()
    {
        auto* logical = LogicalWindow::create(page, &mode, "open", &mode, "closeMode");
        logical->show();
        QStringList seen;
        connect(logical, &Window::closed, this, [&] { seen << "closed"; });
        connect(logical, &Window::hidden, this, [&] { seen << "hidden"; });
        // Deleting a window that is showing counts as a close: its method is called and both
        // signals go out, closed before hidden.
        delete logical;
        QCOMPARE(mode.closedCount, 1);
        QCOMPARE(seen, (QStringList{"closed", "hidden"}));
        QVERIFY(page->isCurrent());
        QVERIFY(page->childWindows().isEmpty());

        auto* idle = LogicalWindow::create(page, &mode, "open", &mode, "closeMode");
        // This window was never shown, so its deletion calls nothing and the counter stays at 1.
        delete idle;
        QCOMPARE(mode.closedCount, 1);
    }

    void shouldSkipTargetsThatAreGone()
    {
        auto* gone = new Mode;
        QByteArray method("closeMode");
        auto* logical = LogicalWindow::create(page, &mode, "open", gone, method.constData());
        logical->show();
        delete gone;
        // The buffer with the method's name is overwritten after create, so the window must not
        // lean on the caller's memory. Its receiver is already deleted and has to be passed over.
        method.fill('x');
        QVERIFY(logical->close());
        QVERIFY(page->isCurrent());
        delete logical;
    }

    void shouldShowThroughNearestWindowWithContent()
    {
        auto* logical = LogicalWindow::create(page, &mode, "open", &mode, "closeMode");
        // Neither window here has a widget, so the search for one climbs two steps, from inner
        // through logical to the page.
        auto* inner = LogicalWindow::create(logical, &mode, "open", &mode, "closeMode");
        QCOMPARE(logical->kind(), int(Window::Logical));
        QCOMPARE(inner->contentWidget(), nullptr);
        QCOMPARE(inner->primaryWindow(), page);
        QCOMPARE(inner->topLevelWidget(), page->contentWidget());
        QCOMPARE(Window::fromWidget(page->contentWidget()), page);
    }

    void shouldStayInPlaceUnderPageOpenedFromIt()
    {
        auto* logical = LogicalWindow::create(page, &mode, "open", &mode, "closeMode");
        logical->show();
        auto* child = new NativeWindow<QWidget>(new QWidget, logical);
        child->show();
        // Opening a page on top does not end the mode, and coming back does not start it again, so
        // both counters stand still.
        QCOMPARE(mode.closedCount, 0);
        QVERIFY(child->contentWidget()->isVisible());
        QVERIFY(child->close());
        QVERIFY(logical->isCurrent());
        QCOMPARE(mode.opened, 1);
        QCOMPARE(mode.closedCount, 0);
    }

    void shouldCloseLogicalWindowOnWindowManagerCloseOfItsPage()
    {
        auto* logical = LogicalWindow::create(page, &mode, "open", &mode, "closeMode");
        logical->show();
        QVERIFY(QTest::qWaitForWindowExposed(page->contentWidget()));
        // This closes the native window the way a window manager would. The page owns that window,
        // yet the logical window on top is what has to go.
        page->contentWidget()->windowHandle()->close();
        QTRY_COMPARE(mode.closedCount, 1);
        QVERIFY(page->isCurrent());
        QVERIFY(page->contentWidget()->isVisible());
    }
};

QTEST_MAIN(LogicalWindowTest)
#include "logicalwindowtest.moc"
