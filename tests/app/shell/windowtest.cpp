/*
 * Tests how windows arranged in a tree are shown, hidden, closed and deleted, and how they relate
 * to the widgets they wrap. Most navigation cases build a small tree, bring one window to the
 * front, attach a Journal and compare its list with the exact expected sequence. Page supplies
 * content that can refuse to close. The current window and the list of top-level windows are
 * global state, so cleanup() empties both after each case. Deletion and some signals are deferred,
 * which is why several cases run the event loop before checking.
 */
#include "NativeWindow.h"
#include "Window.h"

#include <QCloseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>
#include <QTest>

#include <new>

namespace {

// Records, in one list, the lifecycle signals of the watched windows, the notifier's
// repetitions, the close handler and the Show/Hide events of the watched contents.
class Journal : public QObject
{
public:
    QStringList entries;

    // Call this after the setup steps whose signals should stay out of the list. The map keeps
    // plain pointers that eventFilter() dereferences, so a watched window must stay alive as long
    // as watched contents can still receive events.
    void watch(Window* window, const QString& name)
    {
        const QList<QPair<const char*, void (Window::*)()>> signalList{
            {"closeRequested", &Window::closeRequested}, {"aboutToShow", &Window::aboutToShow},
            {"aboutToHide", &Window::aboutToHide},       {"aboutToClose", &Window::aboutToClose},
            {"shown", &Window::shown},                   {"hidden", &Window::hidden},
            {"closed", &Window::closed}};
        for (const auto& entry : signalList) {
            const QString text = name + ' ' + entry.first;
            connect(window, entry.second, this, [this, text] { entries << text; });
        }
        m_names.insert(window, name);
        if (window->contentWidget())
            window->contentWidget()->installEventFilter(this);
    }

    // The notifier speaks for all windows, so its entries carry the name looked up from the
    // sender. A window that was not passed to watch() appears as "?".
    void watchNotifier()
    {
        const QList<QPair<const char*, void (Window::Notifier::*)(Window*)>> signalList{
            {"closeRequested", &Window::Notifier::closeRequested}, {"aboutToShow", &Window::Notifier::aboutToShow},
            {"aboutToHide", &Window::Notifier::aboutToHide},       {"aboutToClose", &Window::Notifier::aboutToClose},
            {"shown", &Window::Notifier::shown},                   {"hidden", &Window::Notifier::hidden},
            {"closed", &Window::Notifier::closed}};
        for (const auto& entry : signalList) {
            const QString signal = entry.first;
            connect(Window::Notifier::instance(), entry.second, this,
                    [this, signal](Window* w) { entries << "notifier " + signal + ' ' + m_names.value(w, "?"); });
        }
    }

    // The entry is written before the widget handles the event itself. Returning false lets the
    // event continue, so watching does not alter the behaviour under test.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
            if (it.key()->contentWidget() != watched)
                continue;
            if (event->type() == QEvent::Show)
                entries << it.value() + " widget shown";
            else if (event->type() == QEvent::Hide)
                entries << it.value() + " widget hidden";
        }
        return false;
    }

private:
    QHash<Window*, QString> m_names;
};

// A screen that accepts or refuses to close and notes its close handler.
class Page : public QWidget
{
public:
    explicit Page(QWidget* parent = nullptr) : QWidget(parent) { resize(200, 120); }
    bool refuseClose = false;
    // Not owned. It points into a journal on the test's stack, so it must be reset to null before
    // that journal goes out of scope.
    QStringList* journal = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (journal)
            *journal << "close handler";
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// Deferred deletes are sent explicitly because processEvents() alone does not deliver those posted
// from the test function, outside any inner event loop.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Windows are created with plain new and mostly left undeleted by the cases, because cleanup()
// removes whatever remains in the trees.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Deleting the roots is enough, since a window deletes its child windows.
        qDeleteAll(Window::topLevelWindows());
        processDeferredDeletes();
        QVERIFY(!Window::currentWindow());
    }

    void shouldCloseInSignalOrderOrRefuse_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QStringList>("expected");
        // The parent is announced before the page's widget disappears and reported as shown after
        // it. There is no "home widget shown" entry because home stayed visible beneath the page.
        // The page's closed signal comes before its hidden signal.
        const QStringList accepted{"page closeRequested", "notifier closeRequested page",
                                   "close handler",
                                   "page aboutToClose", "notifier aboutToClose page",
                                   "page aboutToHide", "notifier aboutToHide page",
                                   "home aboutToShow", "notifier aboutToShow home",
                                   "page widget hidden",
                                   "home shown", "notifier shown home",
                                   "page closed", "notifier closed page",
                                   "page hidden", "notifier hidden page"};
        QTest::newRow("accepted") << false << false << accepted;
        QTest::newRow("refused") << true << false
                                 << QStringList{"page closeRequested", "notifier closeRequested page", "close handler"};
        // A forced close asks the content too, but hides it even when it refuses.
        QStringList forced = accepted;
        forced.removeOne("close handler");
        // The index is looked up after the removal, when "page widget hidden" stands at 8. The
        // handler therefore lands right after "notifier aboutToShow home": a forced close consults
        // the content only at the moment of hiding it.
        forced.insert(forced.indexOf("page widget hidden"), "close handler");
        QTest::newRow("forced, refused") << true << true << forced;
    }

    void shouldCloseInSignalOrderOrRefuse()
    {
        QFETCH(bool, refuse);
        QFETCH(bool, force);
        QFETCH(QStringList, expected);
        auto* home = new NativeWindow<Page>(nullptr);
        auto* page = new NativeWindow<Page>(new Page, home);
        page->show();
        QVERIFY(page->isCurrent());
        QVERIFY(page->contentWidget()->isVisible());

        // Created after page->show(), so the list starts with the close request and not with the
        // signals of opening.
        Journal journal;
        journal.watch(home, "home");
        journal.watch(page, "page");
        journal.watchNotifier();
        page->content()->journal = &journal.entries;
        page->content()->refuseClose = refuse;

        if (force) {
            page->forceClose();
        } else {
            QCOMPARE(page->close(), !refuse);
        }
        // The page outlives the local journal and is deleted in cleanup(), where a late close
        // event would otherwise write to a dead list.
        page->content()->journal = nullptr;
        QCOMPARE(journal.entries, expected);
        QCOMPARE(page->isCurrent(), refuse && !force);
        QCOMPARE(page->contentWidget()->isVisible(), refuse && !force);
    }

    // Showing the current window again, or hiding or closing one that is not current, must emit
    // nothing. Such a close() still returns true, so callers cannot read true as proof that
    // something was closed.
    void shouldDoNothingForRequestsThatDoNotApply()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* page = new NativeWindow<Page>(new Page, home);
        home->show();
        Journal journal;
        journal.watch(home, "home");
        journal.watch(page, "page");
        home->show();
        page->hide();
        QVERIFY(page->close());
        QVERIFY(journal.entries.isEmpty());
        QVERIFY(home->isCurrent());
    }

    // Navigation goes up to the common parent and then down to the sibling. The parent emits its
    // show signals on the way, while the first window loses its widget without emitting any of the
    // watched signals.
    void shouldLeaveCurrentWindowSilentWhenShowingSibling()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* first = new NativeWindow<Page>(new Page, home);
        auto* second = new NativeWindow<Page>(new Page, home);
        first->show();
        Journal journal;
        journal.watch(home, "home");
        journal.watch(first, "first");
        journal.watch(second, "second");
        second->show();
        QCOMPARE(journal.entries, (QStringList{"home aboutToShow", "first widget hidden", "home shown",
                                               "second aboutToShow", "second widget shown", "second shown"}));
        QVERIFY(second->isCurrent());
    }

    // With no common ancestor the path climbs to rootA, leaves that tree, then enters rootB and
    // descends to leafB. Each window on the way down is shown completely before the next one
    // starts.
    void shouldStepUpToRootAndDownAcrossTrees()
    {
        auto* rootA = new NativeWindow<Page>(nullptr);
        auto* leafA = new NativeWindow<Page>(new Page, rootA);
        auto* rootB = new NativeWindow<Page>(nullptr);
        auto* leafB = new NativeWindow<Page>(new Page, rootB);
        leafA->show();
        Journal journal;
        journal.watch(rootA, "rootA");
        journal.watch(leafA, "leafA");
        journal.watch(rootB, "rootB");
        journal.watch(leafB, "leafB");
        QList<Window*> currentDuringShown;
        connect(rootA, &Window::shown, this, [&] { currentDuringShown << Window::currentWindow(); });
        leafB->show();
        QCOMPARE(journal.entries,
                 (QStringList{"rootA aboutToShow", "leafA widget hidden", "rootA shown", "rootA widget hidden",
                              "rootB aboutToShow", "rootB widget shown", "rootB shown", "leafB aboutToShow",
                              "leafB widget shown", "leafB shown"}));
        // While rootA is passed through it really is the current window, so a slot on its shown
        // signal sees rootA and not the final target.
        QCOMPARE(currentDuringShown, QList<Window*>{rootA});
        QVERIFY(leafB->isCurrent());
    }

    void shouldSendFullyShownOncePerShowingAfterFirstPaint()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* page = new NativeWindow<Page>(new Page, home);
        QSignalSpy fullyShown(page, &Window::fullyShown);
        QSignalSpy notified(Window::Notifier::instance(), &Window::Notifier::fullyShown);
        home->show();
        page->show();
        QVERIFY(fullyShown.isEmpty()); // queued: comes from the event loop after the paint
        QTRY_COMPARE(fullyShown.count(), 1);
        // The notifier reports for other windows too, so this looks for the page's entry instead
        // of counting.
        QTRY_VERIFY(notified.contains(QVariantList{QVariant::fromValue<Window*>(page)}));

        page->contentWidget()->repaint();
        page->contentWidget()->update();
        // Gives a wrongly repeated queued signal time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(fullyShown.count(), 1);

        // Hiding ends the showing, so the next paint after show() counts as a first one again.
        page->hide();
        page->show();
        QTRY_COMPARE(fullyShown.count(), 2);
    }

    // The earlier window created its own content and would normally delete it. Wrapping that
    // content again must end the earlier window at once but leave the widget alive, now belonging
    // to the new wrapper.
    void shouldReplaceEarlierWindowWhenContentIsWrappedAgain()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* owning = new NativeWindow<Page>(home);
        QPointer<Page> content = owning->content();
        QPointer<Window> earlier = owning;
        home->show();

        auto* wrapper = new NativeWindow<Page>(content, home);
        QVERIFY(earlier.isNull());
        // Owned content is deleted through the event loop, so a deletion still pending would go
        // unnoticed without this call.
        processDeferredDeletes();
        QVERIFY(!content.isNull());
        QCOMPARE(Window::fromWidget(content), wrapper);
        QCOMPARE(home->childWindows(), QList<Window*>{wrapper});
        QVERIFY(!content->isVisible());
    }

    void shouldForceCloseCurrentEarlierWindowWhenWrappingAgain()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* page = new NativeWindow<Page>(new Page, home);
        page->show();
        QSignalSpy closed(page, &Window::closed);
        // Fetched now because the page is gone once its content has been wrapped again.
        Page* content = page->content();
        auto* wrapper = new NativeWindow<Page>(content, home);
        QCOMPARE(closed.count(), 1);
        QVERIFY(home->isCurrent());
        QCOMPARE(Window::fromWidget(content), wrapper);
    }

    void shouldDeleteWindowWhenContentIsDeletedAndForgetTheAddress()
    {
        // A new widget built at the freed address of an old content must not find the old
        // window (which would then be deleted twice).
        alignas(Page) unsigned char storage[sizeof(Page)];
        // Building both pages in the same storage guarantees equal addresses without relying on
        // the heap to reuse a block.
        Page* content = new (storage) Page;
        auto* home = new NativeWindow<Page>(nullptr);
        QPointer<Window> window = new NativeWindow<Page>(content, nullptr);
        home->show();
        content->~Page();
        QVERIFY(!window.isNull()); // goes on the next pass of the event loop

        Page* reused = new (storage) Page;
        // The old window still exists here, waiting for its deletion, so the lookup must already
        // have dropped the address.
        QCOMPARE(Window::fromWidget(reused), nullptr);
        auto* next = new NativeWindow<Page>(reused, home);
        processDeferredDeletes();
        QVERIFY(window.isNull());
        QCOMPARE(Window::fromWidget(reused), next);
        // The widget lives on the stack but has become a child of home's content. It must be
        // destroyed by hand before cleanup() deletes home, or its parent would call delete on
        // memory that did not come from the heap.
        delete next;
        reused->~Page();
    }

    void shouldDeleteOwnedContentWithWindow()
    {
        auto* window = new NativeWindow<Page>(nullptr);
        QPointer<Page> content = window->content();
        delete window;
        // The content survives the window until deferred deletes are processed, so code still
        // running inside the widget can finish.
        QVERIFY(!content.isNull());
        processDeferredDeletes();
        QVERIFY(content.isNull());
    }

    // QObject emits destroyed before it deletes its own children, which would put "home" first.
    // The expected order therefore requires the window to delete its child windows earlier, in its
    // own destructor.
    void shouldDeleteChildWindowsFirstInCreationOrder()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* first = new NativeWindow<Page>(new Page, home);
        auto* second = new NativeWindow<Page>(new Page, home);
        QStringList order;
        connect(first, &QObject::destroyed, this, [&] { order << "first"; });
        connect(second, &QObject::destroyed, this, [&] { order << "second"; });
        connect(home, &QObject::destroyed, this, [&] { order << "home"; });
        delete home;
        QCOMPARE(order, (QStringList{"first", "second", "home"}));
        QVERIFY(Window::topLevelWindows().isEmpty());
    }

    // Deleting the list also takes the current editor below it. The current window must move to
    // the nearest surviving ancestor, here home.
    void shouldLeaveNoDanglingCurrentWhenAncestorIsDeleted()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* list = new NativeWindow<Page>(new Page, home);
        auto* editor = new NativeWindow<Page>(new Page, list);
        editor->show();
        delete list;
        QCOMPARE(Window::currentWindow(), home);
    }

    // The lookup climbs the parent chain, here two levels up to the content. A chain without any
    // window's content, or a null widget, gives null.
    void shouldFindWindowFromAnyWidgetOfItsContent()
    {
        auto* window = new NativeWindow<Page>(nullptr);
        auto* inner = new QWidget(new QWidget(window->content()));
        QCOMPARE(Window::fromWidget(inner), window);
        QWidget stranger;
        QCOMPARE(Window::fromWidget(new QWidget(&stranger)), nullptr);
        QCOMPARE(Window::fromWidget(nullptr), nullptr);
    }

    // A close coming from the platform window must act as a close of the page and lead back to its
    // parent, instead of just hiding the widget.
    void shouldTurnWindowManagerCloseIntoNavigation()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* page = new NativeWindow<Page>(new Page, home);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page->contentWidget()));
        QSignalSpy closed(page, &Window::closed);
        page->contentWidget()->windowHandle()->close();
        QVERIFY(closed.isEmpty()); // the request is queued
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(home->isCurrent());

        // A close request on a window that is not current is swallowed.
        QSignalSpy homeClosed(home, &Window::closed);
        // A closed window object stays usable and can be shown again.
        page->show();
        home->contentWidget()->windowHandle()->close();
        // The request is queued, so the loop has to run before the absence of a reaction means
        // anything.
        QTest::qWait(20);
        QVERIFY(homeClosed.isEmpty());
        QVERIFY(page->isCurrent());
        QVERIFY(home->contentWidget()->isVisible());
    }

    // Wrapping a widget that is already visible hides it and makes it a child of the parent
    // window's content, yet it remains a top-level window of its own.
    void shouldMakeStackedTopLevelContentUnderParentScreen()
    {
        auto* home = new NativeWindow<Page>(nullptr);
        auto* content = new Page;
        content->show();
        auto* page = new NativeWindow<Page>(content, home);
        QCOMPARE(content->parentWidget(), home->contentWidget());
        QVERIFY(content->isWindow());
        QVERIFY(!content->isVisible());
        QCOMPARE(page->kind(), int(Window::Native));
        QCOMPARE(page->topLevelWidget(), content);
        QCOMPARE(page->primaryWindow(), page);
    }

    void shouldPrintWindowForDiagnostics()
    {
        QString text;
        QDebug(&text) << static_cast<Window*>(nullptr);
        QCOMPARE(text.trimmed(), QStringLiteral("Window(NULL)"));
        auto* window = new NativeWindow<Page>(nullptr);
        window->setObjectName("Home");
        window->contentWidget()->setObjectName("HomeContent");
        // QDebug appends to the string, and the anchored pattern below would fail on leftover
        // text. The output is trimmed because QDebug adds a trailing space.
        text.clear();
        QDebug(&text) << static_cast<Window*>(window);
        QVERIFY2(text.trimmed().contains(QRegularExpression("^Window\\(0x[0-9a-f]{8,} Native Home, contents: 0x[0-9a-f]{8,} HomeContent\\)$")),
                 qPrintable(text));
    }
};

QTEST_MAIN(WindowTest)
#include "windowtest.moc"
