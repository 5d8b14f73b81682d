// Execute in the task popup on "Mail to" and "Call" tasks, with the program's own plug-ins:
// a mail is done only when the desktop's opener started it, every contact of the task is
// an addressee, and an address typed into the task is used as it stands.
#include "AddressBook.h"
#include "FakeOpener.h"
#include "FormatWords.h"
#include "EventWatcher.h"
#include "FormView.h"
#include "LineEdit.h"
#include "LogCapture.h"
#include "MultiFieldEntry.h"
#include "PopupFixture.h"
#include "PopupWindow.h"
#include "QContactDetail.h"

#include "Screenshots.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

using namespace PopupFixture;

namespace {

// Only a first name and an e-mail address are set, which is enough for the mail tests. The
// returned id is what task fields refer to.
QtMobility::QContactLocalId addContact(const QString& first, const QString& address)
{
    QtMobility::QContact contact;
    QtMobility::QContactName name;
    name.setFirstName(first);
    contact.saveDetail(name);
    QtMobility::QContactEmailAddress email;
    email.setEmailAddress(address);
    contact.saveDetail(email);
    return AddressBook::add(contact);
}

// A tap on the cell of the editor's quick actions that shows the text.
bool tapAction(FormView* editor, const QString& text)
{
    // A missing table or model gives false, so the caller's QVERIFY reports it instead of the test
    // crashing.
    auto* table = editor->findChild<QTableView*>(QStringLiteral("actionsTableView"));
    if (!table || !table->model())
        return false;
    // The search begins at the first cell, takes one hit, and wraps and goes into child items, so
    // the action is found wherever the model places it. The text has to match exactly.
    const QModelIndexList found = table->model()->match(table->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                        Qt::MatchExactly | Qt::MatchWrap | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    // Must come before the position is taken: visualRect() is relative to the visible part, and a
    // cell scrolled out of sight would put the click outside the table.
    table->scrollTo(found.first());
    QWidget* top = table->window();
    const QPoint at = table->viewport()->mapTo(top, table->visualRect(found.first()).center());
    // The click goes to the top window in its own coordinates, not straight to the table, so it is
    // delivered the way a real one is and whatever lies over the cell would receive it.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

} // namespace

// The tests store a task, open it in the popup, tap Execute and then compare what reached the
// opener or the log, which boxes were asked and what the row says. They share the plug-ins and the
// contacts set up once at the start.
class PopupContactActionsTest : public QObject
{
    Q_OBJECT

    // The field entries of storeTask, with "@pat" and "@kim" for the contacts of that name.
    QStringList withContacts(QStringList fields) const
    {
        // With an id of 7 for Pat, "1=@pat" becomes "1=@QCONTACTLOCALID:7". The list is taken by
        // value, so the caller's own copy keeps the placeholders.
        for (QString& field : fields) {
            field.replace(QLatin1String("@pat"), QStringLiteral("@QCONTACTLOCALID:%1").arg(pat));
            field.replace(QLatin1String("@kim"), QStringLiteral("@QCONTACTLOCALID:%1").arg(kim));
        }
        return fields;
    }

    // Ids are given out when the contacts are added, so they cannot be written into the data rows;
    // the rows use placeholders that withContacts() fills in.
    QtMobility::QContactLocalId pat = 0;
    QtMobility::QContactLocalId kim = 0;

private slots:
    void initTestCase()
    {
        pool();
        FormView::installAsTaskEditor();
        pat = addContact("Pat", "pat@example.org");
        kim = addContact("Kim", "kim@example.org");
        // The plug-ins as built for installing.
        Tavix::UnifiedPluginManager::instance()->loadPlugins();
        // A plug-in that was not loaded would make the later tests fail in misleading ways. A
        // failure here stops the run before any of them.
        QVERIFY(Tavix::UnifiedPluginManager::instance()->pluginId("libMailLauncher.so") >= 0);
        QVERIFY(Tavix::UnifiedPluginManager::instance()->pluginId("libDialLauncher.so") >= 0);
    }

    // Failing and missing openers lead to the same box but differ in the opened column: a failing
    // one was handed the address, a missing one was handed nothing. The typed name is refused
    // earlier, even though the opener would succeed.
    void shouldMarkAMailDoneOnlyWhenTheOpenerStartedIt_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("opener");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("asked");
        const QStringList both{"0=Mail to", "1=@pat", "1=@kim"};
        const QStringList typed{"0=Mail to", "1=landlord@example.org"};
        // Both contacts share one link, in the order of the task's fields and joined by a bare
        // comma. The box lists them with a comma and a space.
        const QString toBoth = "mailto:pat@example.org,kim@example.org";
        QTest::newRow("two contacts, opener fails")
            << both << int(FakeOpener::Fails) << false << QStringList{toBoth}
            << QStringList{"Unable to execute|No mail program could start the message to pat@example.org, kim@example.org."};
        QTest::newRow("two contacts, no opener")
            << both << int(FakeOpener::Missing) << false << QStringList()
            << QStringList{"Unable to execute|No mail program could start the message to pat@example.org, kim@example.org."};
        QTest::newRow("two contacts, opener succeeds")
            << both << int(FakeOpener::Succeeds) << true << QStringList{toBoth} << QStringList();
        QTest::newRow("typed address") << typed << int(FakeOpener::Succeeds) << true
                                       << QStringList{"mailto:landlord@example.org"} << QStringList();
        QTest::newRow("typed address, opener fails")
            << typed << int(FakeOpener::Fails) << false << QStringList{"mailto:landlord@example.org"}
            << QStringList{"Unable to execute|No mail program could start the message to landlord@example.org."};
        QTest::newRow("typed name") << QStringList{"0=Mail to", "1=Landlord"} << int(FakeOpener::Succeeds) << false
                                    << QStringList()
                                    << QStringList{"Error while executing task \n|This task has no e-mail address to write to."};
    }

    void shouldMarkAMailDoneOnlyWhenTheOpenerStartedIt()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, opener);
        QFETCH(bool, done);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, asked);
        // The format has one place for field 1, yet the rows with two contacts give two entries
        // numbered 1; both have to come out as addressees.
        Tavix::Todo* task = storeTask("%0% %1%", withContacts(fields));
        // Has to exist before the tap, since it decides how the opening ends and records the links
        // it was given.
        FakeOpener desktop{FakeOpener::Behaviour(opener)};
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));

        stage.tap("executeButton");

        QVERIFY(stage.closed());
        QCOMPARE(desktop.opened(), opened);
        QCOMPARE(answers.asked(), asked);
        QCOMPARE(task->is_done, done);
        QCOMPARE(stored(task, "is_done").toInt(), done ? 1 : 0);
    }

    // A slow opener of the mail program: the popup stays up and alive, Execute off and the
    // pointer busy, until the opener answers; its failure is told on the popup of the task,
    // and a popup closed or a task deleted meanwhile is left as it is.
    void shouldWaitForASlowOpenerWithoutBlocking_data()
    {
        // The meanwhile column is what the user does while the opener still works: nothing,
        // closing the popup, or deleting the task. An empty told means that no failure box may
        // appear.
        QTest::addColumn<int>("opener");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("done");
        const QString failure = "Unable to execute|No mail program could start the message to landlord@example.org.";
        QTest::newRow("fails while the popup shows") << int(FakeOpener::FailsLate) << "" << failure << false;
        QTest::newRow("fails after the popup was closed") << int(FakeOpener::FailsLate) << "close" << failure << false;
        QTest::newRow("starts while the popup shows") << int(FakeOpener::SucceedsLate) << "" << "" << true;
        QTest::newRow("starts after the task was deleted") << int(FakeOpener::SucceedsLate) << "delete" << "" << false;
    }

    void shouldWaitForASlowOpenerWithoutBlocking()
    {
        QFETCH(int, opener);
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        QFETCH(bool, done);
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Mail to", "1=landlord@example.org"});
        // Needed after the task may have been deleted, when the pointer can no longer be used to
        // name the row.
        const int taskId = task->todo_id;
        FakeOpener desktop{FakeOpener::Behaviour(opener)};
        Stage stage;
        QVERIFY(stage.open(task, false));
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        auto* execute = popup->findChild<QWidget*>(QStringLiteral("executeButton"));
        LogCapture log;
        // Delete asks first: Yes.
        Answers answers({QMessageBox::Yes});

        stage.tap("executeButton");

        // The tap is over while the opener still works: the popup shows that it waits.
        QVERIFY(!log.contains("The mail opener has ended"));
        QVERIFY(popup->isVisible());
        // With Execute switched off, a second tap cannot start the same mail again while the first
        // is pending.
        QVERIFY(!execute->isEnabled());
        QCOMPARE(popup->cursor().shape(), Qt::BusyCursor);
        QVERIFY(answers.asked().isEmpty());
        // The screen lives meanwhile: timers fire and the popup paints.
        int ticks = 0;
        // Declared after ticks and so destroyed before it, which keeps the handler from counting
        // into a variable that is gone.
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
        clock.start(50);
        // Three ticks at 50 ms need about 150 ms of running event loop. If Execute were holding up
        // the loop, the timer could not fire.
        QTRY_VERIFY(ticks >= 3);
        QCOMPARE(desktop.opened(), QStringList{"mailto:landlord@example.org"});
        if (meanwhile.isEmpty() && opener == FakeOpener::FailsLate) {
            QWidget* backdrop = popup->parentWidget();
            // Waits until the backdrop is fully opaque, so the picture does not catch the popup
            // half faded in.
            QTRY_COMPARE(backdrop->property("opacity").toDouble(), 1.0);
            QVERIFY(Screenshots::save(stage.screen, QStringLiteral("MailPopupBusy.png")));
        }
        if (meanwhile == "close")
            PopupManager::instance()->closePopup();
        else if (meanwhile == "delete")
            stage.tap("deleteButton");

        // The end of the opener is known from its log line. The limit of 10 seconds leaves a slow
        // opener more room than the usual 5 of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("The mail opener has ended"), 10000);
        // Lets events that are still queued when the line is logged be handled before the boxes
        // and the row are checked.
        QCoreApplication::processEvents();
        QVERIFY(stage.closed());
        QStringList failures;
        QList<QWidget*> parents;
        // Goes through the recorded requests because the parent of each box matters here too. The
        // delete question is skipped, as it belongs to the test's own tap and is not a failure.
        for (const Dialogs::Request& box : Dialogs::requests()) {
            if (box.title != "Task delete confirmation") {
                failures << box.title + QLatin1Char('|') + box.text;
                parents << box.parent.data();
            }
        }
        // Compares the full list, so a failure told twice fails just like one not told. It also
        // makes sure that a parent exists before the first one is read below.
        QCOMPARE(failures, told.isEmpty() ? QStringList() : QStringList{told});
        // On the task's popup while it shows; else on the window on top.
        if (!told.isEmpty())
            QCOMPARE(parents.first(), meanwhile.isEmpty() ? static_cast<QWidget*>(popup) : stage.screen->window());
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE todo_id = %1").arg(taskId)).value(0).toInt(),
                 meanwhile == "delete" ? 0 : 1);
        // After a delete there is no row to read and the pointer must not be used, so the done
        // column has no effect in that row.
        if (meanwhile != "delete")
            QCOMPARE(stored(task, "is_done").toInt(), done ? 1 : 0);
        // The busy pointer has to be given back in each case, including those where the popup was
        // closed or its task deleted while waiting.
        QCOMPARE(popup->cursor().shape(), Qt::ArrowCursor);
    }

    // What the task's words or its contact field hold decides what is dialled: only a
    // number a person dials, never a name, a year, a date, a time, an amount or a version.
    // Without a display the page cannot show: what matters is what the plug-in was handed.
    void shouldDialOnlyWhatReadsAsANumber_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("dialled");
        // Most rows give only the action as a field and put the number or date into the words of
        // the format; the rows about the contact field pass it as field 1 instead.
        const QStringList call{"0=Call"};
        QTest::newRow("a year") << "%0% about invoice 2024" << call << "";
        QTest::newRow("a dotted date") << "%0% on 12.05.2027" << call << "";
        QTest::newRow("a dashed date") << "%0% on 2027-05-12" << call << "";
        QTest::newRow("a slashed date") << "%0% before 12/05/2027" << call << "";
        QTest::newRow("a span of years") << "%0% about 2024-2025" << call << "";
        QTest::newRow("a time") << "%0% at 10:30" << call << "";
        QTest::newRow("an amount") << "%0% about 1250.00 owed" << call << "";
        QTest::newRow("a version") << "%0% about release 10.2.1" << call << "";
        QTest::newRow("a service code") << "%0% *100#" << call << "";
        QTest::newRow("a date in the contact field") << "%0% %1%" << QStringList{"0=Call", "1=12.05.2027"} << "";
        QTest::newRow("a year in the contact field") << "%0% %1%" << QStringList{"0=Call", "1=2024"} << "";
        QTest::newRow("an international number") << "%0% back on +49 30 1234567" << call << "+49 30 1234567";
        QTest::newRow("an area code in brackets") << "%0% (030) 123-4567 today" << call << "(030) 123-4567";
        // Both a number and a date stand in the words: the number is taken without the date behind
        // it. The next row shows that a slash alone does not turn a number into a date.
        QTest::newRow("a number before a date") << "%0% 0301234567 on 12/05/2027" << call << "0301234567";
        QTest::newRow("a number with slashes") << "%0% 030/1234567" << call << "030/1234567";
        QTest::newRow("a name in the contact field") << "%0% %1%" << QStringList{"0=Call", "1=Landlord"} << "";
        QTest::newRow("a number in the contact field")
            << "%0% %1%" << QStringList{"0=Call", "1=+49 30 1234567"} << "+49 30 1234567";
    }

    void shouldDialOnlyWhatReadsAsANumber()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, fields);
        QFETCH(QString, dialled);
        Tavix::Todo* task = storeTask(format, fields);
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));
        LogCapture log;

        stage.tap("executeButton");

        QVERIFY(stage.closed());
        const QString lines = log.plainLines().join('\n');
        if (dialled.isEmpty()) {
            // An empty dialled means that the plug-in was handed no number, so the log line must
            // be missing and the box must say why.
            QVERIFY2(!lines.contains("Phone number typed:"), qPrintable(lines));
            QCOMPARE(answers.asked(), QStringList{"Error while executing task \n|This task has no phone number to call."});
        } else {
            // The number is expected exactly as it was typed, with its spaces, brackets and
            // slashes, not reduced to digits.
            QVERIFY2(log.contains(QStringLiteral("Phone number typed: \"%1\"").arg(dialled)), qPrintable(lines));
        }
        // Holds for the accepted numbers as well: handing one over does not by itself make the
        // task done.
        QCOMPARE(stored(task, "is_done").toInt(), 0);
    }

    // The road of a user whose addressee is no contact: a new task, the action tapped,
    // the address or number typed where the contact goes, Save; then Execute.
    void shouldReachAnAddressTypedInTheEditor_data()
    {
        // The logged column shows what the plug-in was handed, the opened column what went on to
        // the desktop. The call row opens nothing, so its opener value plays no part.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("opener");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("done");
        const QString mailed = "E-mail address typed: \"landlord@example.org\"";
        QTest::newRow("mail, opener starts it") << "Mail to" << "landlord@example.org" << int(FakeOpener::Succeeds)
                                                << QStringList{"mailto:landlord@example.org"} << mailed << true;
        QTest::newRow("mail, opener fails") << "Mail to" << "landlord@example.org" << int(FakeOpener::Fails)
                                            << QStringList{"mailto:landlord@example.org"} << mailed << false;
        // Without a display the page cannot show: what matters is what the plug-in was handed.
        QTest::newRow("call") << "Call" << "+1 555 123 4567" << int(FakeOpener::Succeeds) << QStringList()
                              << "Phone number typed: \"+1 555 123 4567\"" << false;
    }

    void shouldReachAnAddressTypedInTheEditor()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(int, opener);
        QFETCH(QStringList, opened);
        QFETCH(QString, logged);
        QFETCH(bool, done);
        Answers answers;
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(stage.screen));
        // The task is made through the chooser and the editor instead of storeTask(), so the
        // stored format and fields are those that the editor itself writes.
        PopupWindow* chooser = PopupWindow::instance();
        chooser->setForToday(false);
        chooser->show();
        chooser->findChild<QAbstractButton*>(QStringLiteral("todoButton"))->click();
        FormView* editor = FormView::get();
        QTRY_VERIFY(editor->isVisible());
        QWidget* top = editor->window();
        QApplication::setActiveWindow(top);
        // Typed keys depend on the editor's window being the active one, so the test waits for
        // that before going on.
        QVERIFY(QTest::qWaitForWindowActive(top));
        // Taps and keys count once the editor has painted.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        // Taken while the editor is open, because the checks after saving and the popup below both
        // need this same task.
        Tavix::Todo* task = editor->todo();
        QVERIFY(task);
        QVERIFY(tapAction(editor, action));
        MultiFieldEntry* row = editor->entry();
        // The tap on the action has to leave the selection on a field of type 1. Waiting for that
        // makes sure the keys go into the contact's place and not into another field.
        QTRY_COMPARE(row->fieldTypeAt(row->selectedIndex()), 1);
        QTest::keyClicks(row->lineEditAt(row->selectedIndex()), typed);
        editor->findChild<QAbstractButton*>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(!editor->isVisible());
        // Stored as typed words: no contact was chosen.
        QVERIFY2(stored(task, "format_string").toString().contains(Tavix::FormatWords::escape(typed)),
                 qPrintable(stored(task, "format_string").toString()));
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM FIELD WHERE todo_id = %1 AND field_type_id = 1")
                         .arg(task->todo_id))
                     .value(0)
                     .toInt(),
                 0);

        // Put in place only for the popup part, so what it records comes from Execute and not from
        // the work in the editor.
        FakeOpener desktop{FakeOpener::Behaviour(opener)};
        QVERIFY(stage.open(task, false));
        LogCapture log;
        stage.tap("executeButton");

        QVERIFY(stage.closed());
        QVERIFY2(log.contains(logged), qPrintable(log.plainLines().join('\n')));
        QCOMPARE(desktop.opened(), opened);
        // A failing opener or a page that cannot show may still bring a box. What must not come is
        // the one saying that the task has no address or number.
        QVERIFY2(!answers.asked().join('\n').contains("This task has no"), qPrintable(answers.asked().join('\n')));
        QCOMPARE(stored(task, "is_done").toInt(), done ? 1 : 0);
    }
};

QTEST_MAIN(PopupContactActionsTest)
#include "popupcontactactionstest.moc"
