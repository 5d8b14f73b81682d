// The task editor window: its pages, the value tables, the dates and zone it writes into
// the task, and the options it opens.
#include "AlarmForm.h"
#include "BinaryPlayer.h"
#include "EventWatcher.h"
#include "FieldValueSource.h"
#include "FormViewFixture.h"
#include "LogCapture.h"
#include "PopupManager.h"
#include "QContact.h"
#include "RecurrenceForm.h"
#include "TextureButton.h"
#include "TimeZoneMenu.h"
#include "TimeZoneDialog.h"
#include "TodoOptions.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QUrl>

using namespace FormViewFixture;
using QtMobility::QContact;

namespace {

// Reads the table row by row, left to right, as one flat list: two rows of two columns give four
// strings. A cell without text gives an empty string, so a filler shows up in the result, and a
// model without rows gives an empty list.
QStringList cells(const QTableView* table)
{
    QStringList out;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            out << model->index(row, column).data().toString();
    }
    return out;
}

QTableView* actions()
{
    return child<QTableView>("actionsTableView");
}

QTableView* values()
{
    return child<QTableView>("whoTableView");
}

// Index of the page on show in the editor's stack; the tests meet 0 for actions, 1 for contacts
// and 2 for the date.
int page()
{
    return child<QStackedWidget>("stackedWidget")->currentIndex();
}

// Looks the line edit up anew on each call, so a test need not hold a pointer while the row
// changes.
LineEdit* field(int index)
{
    return editor()->entry()->lineEditAt(index);
}

QDateTime today(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// A contact of the address book with the phone number and e-mail address given.
QVariant contact(QtMobility::QContactLocalId id, const QString& label, const QString& number = QStringLiteral("555-0100"),
                 const QString& address = QString())
{
    QContact made(id, label);
    // The detail is added only for a text that is not empty. A contact without a phone therefore
    // has to be asked for with an empty number, since leaving the argument out gives it the
    // default one.
    if (!number.isEmpty()) {
        QtMobility::QContactPhoneNumber phone;
        phone.setNumber(number);
        made.saveDetail(phone);
    }
    if (!address.isEmpty()) {
        QtMobility::QContactEmailAddress email;
        email.setEmailAddress(address);
        made.saveDetail(email);
    }
    return QVariant::fromValue(made);
}

// A task of today at 10:00, with a deadline.
Task taskAtTen()
{
    Task task;
    task.start = today(10, 0);
    return task;
}

// Opens the editor on the task and makes it the active window, as after a tap.
Window* openActive(Tavix::Todo* todo)
{
    Window* window = open(todo);
    editor()->activateWindow();
    // A warning instead of QVERIFY, which returns without a value and so cannot stand in a
    // function that returns the window.
    if (!QTest::qWaitForWindowActive(editor()))
        qWarning("The task editor did not become active");
    return window;
}

// Selects the field of the task's 10:00 date, as a tap on it does: the time chooser shows.
void selectDateField(FormView* editor)
{
    // Finds the date by its text, so the task must start at 10:00, as the one from taskAtTen()
    // does. Without a match nothing is selected, which callers notice when they wait for the time
    // chooser to show.
    for (int index = 0; index < editor->entry()->lineEditCount(); ++index) {
        if (editor->entry()->lineEditAt(index)->text().contains(QLatin1String("10:00")))
            QMetaObject::invokeMethod(editor, "nthLineEditClicked", Q_ARG(int, index));
    }
}

// The editor's attachment player: a window of its own.
BinaryPlayer* attachmentPlayer()
{
    // Searches all widgets of the application and returns the first player, shown or not; null
    // means that none has been created yet.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* player = qobject_cast<BinaryPlayer*>(widget))
            return player;
    }
    return nullptr;
}

// Hiding the editor can raise a question, so the answer No is set first and no box waits for a
// user. The answerer stays in place until cleanup() or the test sets another.
void closeEditor(Window* window)
{
    Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::No)); });
    window->hide();
}

} // namespace

// The tests share one editor: each stores a task, opens it, drives the editor through its signals
// and slots, and looks at the widgets, the task or the database. Slots are often invoked by name
// through the meta-object, which works for slots that are not public too. cleanup() puts the
// shared state back between tests.
class FormViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
        home();
    }

    // Runs after every test and data row, also after a failed check, which returns from the test
    // early and leaves the editor open. The window is closed first because closeEditor() sets an
    // answerer of its own, which the reset below then removes. The actions list goes back to its
    // default for the tests that rely on it.
    void cleanup()
    {
        if (editor()->isVisible())
            closeEditor(Window::fromWidget(editor()));
        FieldValueSource::setProvider(FieldValueSource::Provider());
        Dialogs::setAnswerer(Dialogs::Answerer());
        Config::instance()->actionsList = Config::defaultActionsList();
    }

    void shouldBeOneEditorLaidOutAsSpecified()
    {
        FormView* editor = FormViewFixture::editor();
        // The stack is moved away from page 0 first, so the check for page 0 below shows that
        // fetching the editor brings that page back.
        child<QStackedWidget>("stackedWidget")->setCurrentIndex(2);
        QCOMPARE(FormView::get(), editor);
        QCOMPARE(page(), 0);
        // Save and Cancel stand centred in a width of 800: 183 pixels are free left of Save, 420 +
        // 197 = 617 leaves 183 right of Cancel, and 40 lie between them. The menu button ends at
        // 724 + 76 = 800.
        QCOMPARE(child<QPushButton>("saveButton")->geometry(), QRect(183, 347, 197, 75));
        QCOMPARE(child<QPushButton>("cancelButton")->geometry(), QRect(420, 347, 197, 75));
        QCOMPARE(child<QWidget>("attachmentButton")->geometry(), QRect(0, 349, 76, 75));
        QCOMPARE(child<QWidget>("menuButton")->geometry(), QRect(724, 349, 76, 75));
        QCOMPARE(child<QPushButton>("saveButton")->text(), QStringLiteral("Save"));
        // Captions as large as the lists' words, and whole within their buttons' padding.
        for (const char* name : {"saveButton", "cancelButton"}) {
            auto* button = child<QPushButton>(name);
            QCOMPARE(button->font().pointSize(), 20);
            // The padding takes 52 of the button's 197 pixels, so a caption may be 145 wide at
            // most.
            QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->width() - 52);
        }

        // The Help menu keeps clear of the field row.
        const QMenuBar* menuBar = editor->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(menuBar);
        // The row is mapped into the editor's coordinates to be comparable with the menu bar,
        // whose position already is in them because it is a direct child.
        const QRect row(editor->entry()->mapTo(editor, QPoint()), editor->entry()->size());
        QVERIFY(!QRect(menuBar->pos(), menuBar->size()).intersects(row));
        QCOMPARE(menuBar->actions().value(0)->text(), QStringLiteral("Help"));
    }

    void shouldListActionsInCodeUnitOrder_data()
    {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<QStringList>("expected");
        // Plain code unit order puts capitals before small letters, so "Buy" and "Meet" come
        // before "call". Three actions in two columns leave a fourth cell, expected here as an
        // empty string.
        QTest::newRow("odd count ends in an empty cell") << QStringList{"call", "Meet", "Buy"}
                                                         << QStringList{"Buy", "Meet", "call", ""};
        QTest::newRow("even count") << QStringList{"b", "a"} << QStringList{"a", "b"};
        QTest::newRow("none") << QStringList() << QStringList();
    }

    void shouldListActionsInCodeUnitOrder()
    {
        QFETCH(QStringList, configured);
        QFETCH(QStringList, expected);
        // Set before the editor opens, since the table is expected to show this list as soon as
        // the window is up.
        Config::instance()->actionsList = configured;
        Window* window = open(store(Task()));
        QCOMPARE(cells(actions()), expected);
        const QStandardItemModel* model = qobject_cast<QStandardItemModel*>(actions()->model());
        if (expected.size() % 2 == 0 && !expected.isEmpty())
            QVERIFY(model->item(0, 1)->isEnabled());
        // With an odd count the last cell of the second column is a filler, and it must be
        // disabled so that it cannot be picked. Three actions make two rows, so the filler is the
        // item at row 1, column 1.
        if (configured.size() % 2 == 1)
            QVERIFY(!model->item(model->rowCount() - 1, 1)->isEnabled());
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(actions()->rowHeight(row), 62);
        // Half of the 800 pixels for each of the two columns; the width has to hold for an empty
        // list too.
        QCOMPARE(actions()->columnWidth(0), 400);
        closeEditor(window);
    }

    // index is the position in the row, not the field type. Place and free word both expect page
    // 0, like the action, but with the chooser as scroll area.
    void shouldShowThePageOfTheFieldType_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("scrollArea");
        QTest::newRow("action") << 0 << 0 << "new_form" << "actionsTableView";
        QTest::newRow("contact") << 1 << 1 << "between_newform_reports" << "whoTableView";
        QTest::newRow("when") << 2 << 2 << "reports" << "chooser";
        QTest::newRow("place") << 3 << 0 << "between_newform_reports" << "chooser";
        QTest::newRow("free word") << 4 << 0 << "between_newform_reports" << "chooser";
    }

    void shouldShowThePageOfTheFieldType()
    {
        QFETCH(int, index);
        QFETCH(int, expectedPage);
        QFETCH(QString, help);
        QFETCH(QString, scrollArea);
        Task task;
        // Five positions: action, contact, date, place, and the literal word "soon", which is no
        // field of the task but still has a line edit at index 4.
        task.format = QStringLiteral("%0% %1% %-1% %3% soon");
        task.fields << QStringLiteral("3=Office");
        task.start = today(10, 0);
        Window* window = open(store(task));
        FormView* editor = FormViewFixture::editor();
        editor->entry()->nthLineEditClicked(2); // the chooser's area is the last one shown
        editor->entry()->nthLineEditClicked(index);
        QCOMPARE(page(), expectedPage);
        QCOMPARE(editor->property("HelpOverlayQmlFile").toUrl(),
                 QUrl(QStringLiteral("qrc:/guide/screens/%1.qml").arg(help)));
        // The editor publishes the current scroll area as a property holding a pointer; it is
        // checked for null before its name is read.
        auto* area = editor->property("scrollArea").value<QAbstractScrollArea*>();
        QVERIFY(area);
        // The chooser's area is recognised by its pointer instead of an object name, and must be
        // the very one the time chooser contains.
        if (scrollArea == QLatin1String("chooser"))
            QCOMPARE(area, editor->timeChooser()->findChild<QAbstractScrollArea*>());
        else
            QCOMPARE(area->objectName(), scrollArea);
        // Place and free word offer no suggestions: they use the page of the actions with an empty
        // table, and the scroll area remains the chooser's from the first click.
        if (index >= 3)
            QCOMPARE(actions()->model()->rowCount(), 0);
        closeEditor(window);
    }

    void shouldNarrowActionsToTheTypedPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("flag");
        QTest::newRow("me") << "me" << QStringList{"Meet with", "Meeting at"} << true;
        QTest::newRow("upper case") << "MAIL" << QStringList{"Mail to", ""} << true;
        // As a regular expression "(" would be invalid and "." would match any letter. Taken
        // literally, neither begins an action, so the list is empty and the flag stays false.
        QTest::newRow("bracket is a letter") << "(" << QStringList() << false;
        QTest::newRow("dot is a letter") << "." << QStringList() << false;
    }

    void shouldNarrowActionsToTheTypedPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(bool, flag);
        Window* window = open(store(Task()));
        // Typed keys need an active window to arrive as a user's would, so the test waits for
        // activation before it types.
        editor()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor()));
        // Cleared first, so that the typed letters are the whole text and therefore the whole
        // prefix.
        field(0)->clear();
        QTest::keyClicks(field(0), typed);
        QCOMPARE(cells(actions()), expected);
        // In the data the flag goes with the list: true where at least one action begins with the
        // text, false where none does.
        QCOMPARE(field(0)->isTyped(), flag);
        closeEditor(window);
    }

    void shouldOfferProviderValuesSortedByLabel_data()
    {
        QTest::addColumn<QVariantList>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("holdsContacts");
        // Sorting goes by label with capitals first, as for the actions, and an odd count gets a
        // filler. A single plain text among the values is enough for the table not to count as one
        // of contacts.
        QTest::newRow("three texts: two rows and a filler")
            << QVariantList{"x", "y", "z"} << QStringList{"x", "y", "z", ""} << false;
        QTest::newRow("upper case first")
            << QVariantList{contact(1, "alice"), contact(2, "Bob")}
            << QStringList{"Bob", "alice"} << true;
        QTest::newRow("mixed list holds no contacts")
            << QVariantList{"Office", contact(3, "Carl")} << QStringList{"Carl", "Office"}
            << false;
    }

    void shouldOfferProviderValuesSortedByLabel()
    {
        QFETCH(QVariantList, given);
        QFETCH(QStringList, expected);
        QFETCH(bool, holdsContacts);
        // The list is captured by copy because the provider stays installed after the test
        // returns, until cleanup() replaces it. Other field types get nothing.
        FieldValueSource::setProvider([given](int type, const QString&) {
            return type == 1 ? given : QVariantList();
        });
        Window* window = open(store(Task()));
        editor()->entry()->nthLineEditClicked(1);
        QCOMPARE(page(), 1);
        QCOMPARE(cells(values()), expected);
        // The model carries an extra value under this role only when it holds contacts; the first
        // cell stands for the whole table.
        QCOMPARE(values()->model()->index(0, 0).data(Qt::UserRole + 10).isValid(), holdsContacts);
        closeEditor(window);
    }

    void shouldOfferOnlyTheContactsTheActionCanReach_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        // Calling needs a phone number and mailing an e-mail address. Cleo has both and appears in
        // both lists, Dora has neither and appears only for other actions. The action's name is
        // matched without regard to case.
        QTest::newRow("call: a number") << "Call" << QStringList{"Anna", "Cleo"};
        QTest::newRow("mail: an address") << "Mail to" << QStringList{"Ben", "Cleo"};
        QTest::newRow("mail, as typed") << "mail TO" << QStringList{"Ben", "Cleo"};
        QTest::newRow("another action: everyone") << "Visit" << QStringList{"Anna", "Ben", "Cleo", "Dora"};
    }

    void shouldOfferOnlyTheContactsTheActionCanReach()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        FieldValueSource::setProvider([](int type, const QString&) {
            if (type != 1)
                return QVariantList();
            // Ben and Dora get an explicitly empty number, as the helper's default would otherwise
            // make them reachable by phone.
            return QVariantList{contact(1, "Anna", "555-0101"), contact(2, "Ben", QString(), "ben@example.org"),
                                contact(3, "Cleo", "555-0103", "cleo@example.org"), contact(4, "Dora", QString())};
        });
        Task task;
        task.fields = QStringList{"0=" + action, "1=Anna"};
        Window* window = open(store(task));
        editor()->entry()->nthLineEditClicked(1);
        QCOMPARE(page(), 1);
        QStringList shown = cells(values());
        // Filler cells are taken out, so the expected lists name contacts alone, whatever their
        // count.
        shown.removeAll(QString());
        QCOMPARE(shown, expected);
        closeEditor(window);
    }

    void shouldStoreAPickedContactWithItsReference()
    {
        // Filters by the prefix without regard to case, so the list keeps offering what matches
        // the field's text when the editor asks again.
        FieldValueSource::setProvider([](int, const QString& prefix) {
            const QVariantList all{contact(42, "Anna Berg"), contact(7, "Ben")};
            QVariantList out;
            for (const QVariant& v : all) {
                if (v.value<QContact>().displayLabel().startsWith(prefix, Qt::CaseInsensitive))
                    out << v;
            }
            return out;
        });
        Tavix::Todo* todo = store(Task());
        Window* window = open(todo);
        editor()->entry()->nthLineEditClicked(1);
        // The first cell is Anna because the list is sorted by label; the provider's own order
        // does not matter.
        const QModelIndex anna = values()->model()->index(0, 0);
        QCOMPARE(anna.data().toString(), QStringLiteral("Anna Berg"));
        QMetaObject::invokeMethod(FormViewFixture::editor(), "setFieldText", Q_ARG(QModelIndex, anna));
        QCOMPARE(field(1)->text(), QStringLiteral("Anna Berg"));
        // Hiding the window is what writes the field here, with no press on Save, so the query has
        // to come after it.
        window->hide();
        // Value and reference are joined with a bar to compare them in one go. The stored
        // reference is a fixed prefix followed by the contact's id, here 42.
        QCOMPARE(text(QStringLiteral("SELECT value || '|' || contact_id FROM FIELD WHERE todo_id = %1 AND field_type_id = 1")
                          .arg(todo->todo_id)),
                 QStringLiteral("Anna Berg|QCONTACTLOCALID:42"));
    }

    void shouldSwitchBetweenStartAndEndOnSecondTaps()
    {
        Task task;
        task.start = today(10, 0);
        // The end is tomorrow at 12:00, so the readable date has two parts with " - " between
        // them.
        task.end = today(10, 0).addDays(1).addSecs(2 * 3600);
        Tavix::Todo* todo = store(task);
        Window* window = open(todo);
        FormView* editor = FormViewFixture::editor();
        editor->entry()->nthLineEditClicked(2);
        TimeChooser* chooser = editor->timeChooser();
        const QString when = todo->readableDate();
        const int separator = when.indexOf(QStringLiteral(" - "));
        // The positions below are counted from the separator, so a date without one has to stop
        // the test here.
        QVERIFY2(separator > 0, qPrintable(when));
        QCOMPARE(chooser->state(), TimeChooser::FromEditing);
        // The signal carries the cursor's position. The separator is three characters long, so the
        // end's text begins at separator + 3, and separator + 5 lies inside it.
        emit editor->entry()->repeatedlyWhenLineEditSelected(separator + 5);
        QCOMPARE(chooser->state(), TimeChooser::ToEditing);
        QCOMPARE(field(2)->selectedText(), when.mid(separator + 3));
        emit editor->entry()->repeatedlyWhenLineEditSelected(1);
        QCOMPARE(chooser->state(), TimeChooser::FromEditing);
        QCOMPARE(field(2)->selectedText(), when.left(separator));
        // Position separator + 1 is the dash itself, which belongs to neither part, so the chooser
        // stays with the start.
        emit editor->entry()->repeatedlyWhenLineEditSelected(separator + 1);
        QCOMPARE(chooser->state(), TimeChooser::FromEditing);
        closeEditor(window);
    }

    void shouldRemoveTheEndOrTheWholeDate_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("newEnd");
        // Midnight to 23:59 stands for whole days. Removing the end keeps the first day whole, so
        // the new end is Monday at 23:59 and not Monday at 0:00.
        const QDateTime monday(QDate(2027, 3, 1), QTime(0, 0));
        QTest::newRow("span shrinks to its start") << today(10, 0) << today(12, 0).addDays(1) << today(10, 0);
        QTest::newRow("whole days shrink to the first")
            << monday << monday.addDays(2).addSecs(23 * 3600 + 59 * 60) << monday.addSecs(23 * 3600 + 59 * 60);
        // Start and end are the same moment, so there is no end to take away and the date itself
        // goes. The invalid newEnd tells the test to expect a task without a date.
        QTest::newRow("single date goes") << today(10, 0) << today(10, 0) << QDateTime();
    }

    void shouldRemoveTheEndOrTheWholeDate()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, newEnd);
        Task task;
        task.start = start;
        task.end = end;
        Tavix::Todo* todo = store(task);
        Window* window = open(todo);
        editor()->entry()->nthLineEditClicked(2);
        // Emitted on the entry as its own request to remove the date, so the test covers the
        // editor's answer to it.
        emit editor()->entry()->removeDate();
        if (newEnd.isValid()) {
            QCOMPARE(todo->startDate(Tavix::Stored), start);
            QCOMPARE(todo->endDate(Tavix::Stored), newEnd);
            // The field must show the text the task itself gives for its shortened date, so the
            // two cannot drift apart.
            QCOMPARE(field(2)->text(), todo->readableDate());
        } else {
            QVERIFY(hasNoDate(todo));
            QCOMPARE(field(2)->text(), QString());
        }
        closeEditor(window);
    }

    void shouldKeepTheStartTextWhileTheEndIsEdited()
    {
        Task task;
        task.start = today(10, 0);
        task.end = today(11, 0);
        Window* window = open(store(task));
        FormView* editor = FormViewFixture::editor();
        editor->entry()->nthLineEditClicked(2);
        // First the start's text, then a switch to the end and its text. The order matters: the
        // same signal serves both, and the chooser's state decides which one is meant.
        emit editor->timeChooser()->timeStringChanged(QStringLiteral("Today 9:00"));
        editor->timeChooser()->switchEditing();
        emit editor->timeChooser()->timeStringChanged(QStringLiteral("Today 23:59"));
        // The alarm's deadline test reads the start's text: 23:59 never reached it.
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(); });
        // Had 23:59 replaced the start's text, the editor would ask for a deadline instead of
        // opening the alarm form, as an end of day does not count as one for an alarm.
        editor->alarmButtonClicked();
        QVERIFY(Dialogs::requests().isEmpty());
        QVERIFY(AlarmForm::instance()->isVisible());
        Window::fromWidget(AlarmForm::instance())->hide();
        closeEditor(window);
    }

    // pick is a piece of the menu entry to choose, and suffix is what the date must end with. For
    // UTC the date shows no offset at all. The zone +13:00 is not in the menu, so closing without
    // a pick must leave it alone instead of taking over the menu's current row.
    void shouldApplyOnlyAPickedZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("expectedZone");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("UTC picked") << "+02:00" << "(UTC) Western Europe Time, London" << "+00:00" << "";
        QTest::newRow("other zone picked") << "+00:00" << "+05:30" << "+05:30" << " +05:30";
        QTest::newRow("unlisted zone closed unpicked") << "+13:00" << "" << "+13:00" << "";
    }

    void shouldApplyOnlyAPickedZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, pick);
        QFETCH(QString, expectedZone);
        QFETCH(QString, suffix);
        Task task;
        task.zone = zone;
        task.start = today(10, 0);
        Tavix::Todo* todo = store(task);
        Window* window = open(todo);
        FormView* editor = FormViewFixture::editor();
        QMetaObject::invokeMethod(editor, "timeZoneButtonClicked");
        auto* dialog = editor->findChild<TimeZoneDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // A second press while the dialog is up changes nothing.
        QMetaObject::invokeMethod(editor, "timeZoneButtonClicked");
        // Counts the editor's dialogs after the second press: one means that neither a new dialog
        // was made nor the first one replaced by a pair.
        QCOMPARE(editor->findChildren<TimeZoneDialog*>().size(), 1);
        if (!pick.isEmpty()) {
            auto* menu = dialog->findChild<TimeZoneMenu*>();
            // indexOf() with a regular expression wants the whole entry to match, hence ".*" on
            // both sides. The escape is needed because "+" and "(" in the zone texts have a
            // meaning of their own in a pattern.
            const int row = menu->items().indexOf(QRegularExpression(".*" + QRegularExpression::escape(pick) + ".*"));
            QVERIFY2(row >= 0, qPrintable(pick));
            // What a pick in the menu's list does.
            menu->setCurrentIndex(row);
            emit static_cast<TextureButton*>(menu)->currentIndexChanged(row);
        }
        // Read before the dialog closes, so that for an unpicked zone the text can be compared
        // with itself across the closing.
        const QString before = field(2)->text();
        // Closed as rejected in each row, which shows that the pick decides about the zone and not
        // the dialog's result.
        dialog->done(QDialog::Rejected);
        QCOMPARE(todo->time_zone, expectedZone);
        // A new zone leaves the stored clock time as it is: the start is still 10:00 and is not
        // converted to the other offset.
        QCOMPARE(todo->startDate(Tavix::Stored), today(10, 0));
        const QString when = field(2)->text();
        // Three expectations: unpicked keeps the text, UTC has no offset such as " +05:30" at the
        // end, and another zone ends in exactly its own.
        if (pick.isEmpty())
            QCOMPARE(when, before);
        else if (suffix.isEmpty())
            QVERIFY2(!when.contains(QRegularExpression(" [+-][0-9]{2}:[0-9]{2}$")), qPrintable(when));
        else
            QVERIFY2(when.endsWith(suffix), qPrintable(when));
        closeEditor(window);
    }

    void shouldOpenOptionsOnlyForATaskWithADeadline_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("whenText");
        QTest::addColumn<bool>("alarmOpens");
        QTest::addColumn<bool>("recurrenceOpens");
        // The format has no date field, so an hour in the chooser's text does not count and
        // neither option opens.
        QTest::newRow("no when field") << "%0% %1%" << " 8h" << false << false;
        QTest::newRow("hour") << "%0% %-1%" << "Today 8h" << true << true;
        QTest::newRow("clock time") << "%0% %-1%" << "Today 8:05" << true << true;
        // A day without a clock time is no deadline for either option. The next row differs
        // between them: a range ending at 23:59 is enough for a recurrence but not for an alarm.
        QTest::newRow("a day alone") << "%0% %-1%" << "Tomorrow" << false << false;
        QTest::newRow("end of day") << "%0% %-1%" << "Today 10:00 - 23:59" << false << true;
    }

    void shouldOpenOptionsOnlyForATaskWithADeadline()
    {
        QFETCH(QString, format);
        QFETCH(QString, whenText);
        QFETCH(bool, alarmOpens);
        QFETCH(bool, recurrenceOpens);
        Task task;
        task.format = format;
        task.start = today(10, 0);
        Window* window = open(store(task));
        FormView* editor = FormViewFixture::editor();
        // Stands in for a choice in the time chooser; the editor judges the deadline by this text
        // although the stored task starts at 10:00 in all rows.
        emit editor->timeChooser()->timeStringChanged(whenText);
        answerWith(QMessageBox::Ok);

        editor->alarmButtonClicked();
        QCOMPARE(AlarmForm::instance()->isVisible(), alarmOpens);
        // Checks both sides: a form that opens comes without a question, and one that does not
        // open comes with exactly this message.
        QCOMPARE(askedTexts(), alarmOpens ? QStringList()
                                          : QStringList{"You must configure a deadline for the task before you can set an alarm."});
        if (alarmOpens)
            Window::fromWidget(AlarmForm::instance())->hide();

        // Set again for the second question. The comparison after it expects the recurrence
        // message alone, so the alarm's must no longer be on record by then.
        answerWith(QMessageBox::Ok);
        QMetaObject::invokeMethod(editor, "recurrenceButtonClicked");
        QCOMPARE(RecurrenceForm::instance()->isVisible(), recurrenceOpens);
        QCOMPARE(askedTexts(), recurrenceOpens
                     ? QStringList()
                     : QStringList{"You must configure a deadline for the task before you can set a recurrence."});
        // Each form is a shared instance, so one left visible would falsify the visibility check
        // of the next data row.
        if (recurrenceOpens)
            Window::fromWidget(RecurrenceForm::instance())->hide();
        closeEditor(window);
    }

    // The alarm set in the alarm editor goes into the task when that editor hides, and
    // into the store with the task: on Save, never on Cancel.
    void shouldStoreTheAlarmWithTheTask_data()
    {
        // stored is the number of alarm rows expected in the database after the button; the task
        // starts without an alarm, so Cancel must leave zero.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("stored");
        QTest::newRow("save") << "saveButton" << 1;
        QTest::newRow("cancel") << "cancelButton" << 0;
    }

    void shouldStoreTheAlarmWithTheTask()
    {
        QFETCH(QString, button);
        QFETCH(int, stored);
        Task task;
        task.start = today(10, 0).addDays(1);
        Tavix::Todo* todo = store(task);
        open(todo);
        FormView* editor = FormViewFixture::editor();
        // Gives the editor a deadline with a clock time, without which the alarm button would only
        // ask for one.
        emit editor->timeChooser()->timeStringChanged(QStringLiteral("Tomorrow 10:00"));
        editor->alarmButtonClicked();
        QCOMPARE(AlarmForm::instance()->todo(), todo);
        AlarmForm::instance()->findChild<QAbstractButton*>(QStringLiteral("alarmEnabled"))->click();
        Window::fromWidget(AlarmForm::instance())->hide();
        // Hiding the alarm form moves the alarm into the task in memory. The query further down
        // must still find no row, since nothing is written before the editor's own button.
        QCOMPARE(todo->alarms->size(), 1);
        QVERIFY(todo->alarms->first()->is_active);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ALARM WHERE todo_id = %1").arg(todo->todo_id);
        QCOMPARE(rows(count), 0);

        click(qPrintable(button));
        // Waits for the editor to go, because the row count is only settled once the button's work
        // is done.
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(rows(count), stored);
    }

    // The background service answered the alarm (a snooze) while the editor was open: Save
    // and Cancel keep that answer unless the user changed the alarm.
    void shouldKeepTheServicesAnswerUnlessTheUserChangedTheAlarm_data()
    {
        // An empty change skips the alarm form, "none" opens and closes it untouched, "remind"
        // picks another snooze interval and "before" another time for the first alarm. Only the
        // last replaces the service's answer, since it moves the alarm itself.
        QTest::addColumn<QString>("change"); // in the alarm editor; empty: not opened
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("kept");
        QTest::newRow("save, alarm editor not opened") << "" << "saveButton" << true;
        QTest::newRow("cancel, alarm editor not opened") << "" << "cancelButton" << true;
        QTest::newRow("save, alarm editor left as it was") << "none" << "saveButton" << true;
        QTest::newRow("cancel, alarm editor left as it was") << "none" << "cancelButton" << true;
        QTest::newRow("save, reminder changed") << "remind" << "saveButton" << true;
        QTest::newRow("save, first alarm changed") << "before" << "saveButton" << false;
    }

    void shouldKeepTheServicesAnswerUnlessTheUserChangedTheAlarm()
    {
        QFETCH(QString, change);
        QFETCH(QString, button);
        QFETCH(bool, kept);
        Task task;
        task.start = today(10, 0).addDays(1);
        Tavix::Todo* todo = store(task);
        Tavix::Alarm* alarm = addAlarm(todo, 15 * 60);
        // The ids are noted now, because the update and the reading back go by number and not
        // through the objects the editor works on.
        const int todoId = todo->todo_id;
        const int alarmId = alarm->alarm_id;
        open(todo);
        FormView* editor = FormViewFixture::editor();
        emit editor->timeChooser()->timeStringChanged(QStringLiteral("Tomorrow 10:00"));
        if (!change.isEmpty()) {
            editor->alarmButtonClicked();
            AlarmForm* form = AlarmForm::instance();
            QVERIFY(form->isVisible());
            const int before = form->findChild<TextureButton*>(QStringLiteral("beforeSelector"))->currentIndex();
            const int remind = form->findChild<TextureButton*>(QStringLiteral("snoozeIntervalSelector"))->currentIndex();
            // A value different from the current one is needed for a real change: index 1 becomes
            // 2, and any other index becomes 1.
            if (change == "remind")
                form->setSnoozeTime(remind == 1 ? 2 : 1);
            else if (change == "before")
                form->setAlarmBefore(before == 1 ? 2 : 1);
            Window::fromWidget(form)->hide();
        }
        // The service's answer as the program takes it: the row written, then the command.
        const QDateTime snoozed = alarm->alarmTime(Tavix::Utc).addSecs(10 * 60);
        pool()->updateTodoAlarm(todoId, alarmId, 0, 1, uint(snoozed.toSecsSinceEpoch()));
        pool()->synchronizeToDatabase();
        // Confirms that the answer is in the database before a button is pressed. The first 16
        // characters reach to the minutes, as in "2027-03-01 09:55", so seconds do not matter.
        QCOMPARE(text(QStringLiteral("SELECT alarm_time FROM ALARM WHERE alarm_id = %1").arg(alarmId)).left(16),
                 snoozed.toString(QStringLiteral("yyyy-MM-dd HH:mm")));

        click(qPrintable(button));
        QTRY_VERIFY(!editor->isVisible());
        // Read back from the store, so the checks see what was saved and not what the editor still
        // holds in memory.
        Tavix::Todo* saved = reload(todoId);
        QVERIFY(saved && saved->alarms->size() == 1);
        // One comparison serves both outcomes: the times must agree where the answer is kept and
        // must differ where the user moved the alarm.
        QCOMPARE(saved->alarms->first()->alarmTime(Tavix::Utc) == snoozed, kept);
        QVERIFY(saved->alarms->first()->is_active);
    }

    void shouldSayThereAreNoAttachments()
    {
        Window* window = open(store(Task()));
        // The answer is set before the slot runs, as the message is raised inside that call.
        answerWith(QMessageBox::Ok);
        QMetaObject::invokeMethod(FormViewFixture::editor(), "browseAttachments");
        QCOMPARE(askedTexts(), QStringList{"You have no attachments."});
        closeEditor(window);
    }

    void shouldKeepTheFieldAndPageWhenThePlayerOpens()
    {
        Tavix::Todo* todo = store(Task());
        addBinary(todo, QStringLiteral("Photo"));
        Window* window = open(todo);
        FormView* editor = FormViewFixture::editor();
        editor->entry()->nthLineEditClicked(1);
        QApplication::processEvents();
        const int selected = editor->entry()->selectedIndex();
        const int pageBefore = page();
        QCOMPARE(selected, 1);
        // The page must not be 0 at this point, otherwise a fall back to the first page could not
        // be seen afterwards.
        QVERIFY(pageBefore != 0);
        QMetaObject::invokeMethod(editor, "browseAttachments");
        BinaryPlayer* player = attachmentPlayer();
        QVERIFY(player);
        // The player takes the task's text from the entry as its title, so the text must be
        // complete when the player opens.
        QCOMPARE(player->windowTitle(), editor->entryText());
        QCOMPARE(editor->entry()->selectedIndex(), selected);
        QCOMPARE(page(), pageBefore);
        Window::fromWidget(player)->hide();
        closeEditor(window);
    }

    void shouldClickTheOptionsButtonsWhileTheDateFieldIsSelected()
    {
        Window* window = openActive(store(taskAtTen()));
        FormView* editor = FormViewFixture::editor();
        // The date field selected, as right after picking a date: the time chooser shows.
        selectDateField(editor);
        QTRY_VERIFY(editor->timeChooser()->isVisible());
        QMetaObject::invokeMethod(editor, "showTodoOptions");
        QAbstractButton* alarm = TodoOptions::instance()->findChild<QAbstractButton*>(QStringLiteral("alarmButton"));
        QVERIFY(alarm);
        QTRY_VERIFY(alarm->isVisible());
        // Taps reach the popup once it has shown.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        // The spy is on the popup's own signal, so it counts a completed click and not just a
        // press that reached the button.
        QSignalSpy clicked(TodoOptions::instance(), &TodoOptions::alarmButtonClicked);
        QTest::mousePress(alarm, Qt::LeftButton);
        // What repaints below the popup meanwhile (the selected field's pulse) leaves it be.
        editor->timeChooser()->repaint();
        QTest::mouseRelease(alarm, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // Popups can stand on one another, so they are closed one by one until none is current.
        while (PopupManager::currentPopupWindow())
            PopupManager::instance()->closePopup();
        // The task has a deadline, so the click may have opened the alarm form; it is shared and
        // has to go before the next test.
        if (AlarmForm::instance()->isVisible())
            Window::fromWidget(AlarmForm::instance())->hide();
        closeEditor(window);
    }

    void shouldOpenTheCornerPopupsWhileTheDateFieldIsSelected_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("popup");
        QTest::newRow("menu") << "menuButton" << "TodoOptions";
        QTest::newRow("attachments") << "attachmentButton" << "AttachmentPopup";
    }

    void shouldOpenTheCornerPopupsWhileTheDateFieldIsSelected()
    {
        QFETCH(QString, button);
        QFETCH(QString, popup);
        Window* window = openActive(store(taskAtTen()));
        FormView* editor = FormViewFixture::editor();
        // The date field selected, as right after picking an hour: the chooser shows and
        // its repaints hand the keyboard back to that field.
        selectDateField(editor);
        QTRY_VERIFY(editor->timeChooser()->isVisible());
        // A press while input is still blocked would be lost, so the test waits for the block to
        // lift.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        auto* corner = child<QAbstractButton>(button.toLatin1().constData());
        QSignalSpy clicked(corner, &QAbstractButton::clicked);
        // Press, repaint and release are kept apart on purpose. A button that loses the keyboard
        // focus while down goes up again, and the release then makes no click, so a repaint that
        // moves the focus would show as a count of 0.
        QTest::mousePress(corner, Qt::LeftButton);
        editor->timeChooser()->repaint();
        QTest::mouseRelease(corner, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(PopupManager::currentPopup());
        QCOMPARE(PopupManager::currentPopup()->objectName(), popup);
        while (PopupManager::currentPopupWindow())
            PopupManager::instance()->closePopup();
        closeEditor(window);
    }

    // slot is the editor's slot invoked by name, and popup the object name the popup on top must
    // then have.
    void shouldCoverTheEditorAndBlockInputUnderItsPopups_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("popup");
        QTest::newRow("task options") << "showTodoOptions" << "TodoOptions";
        QTest::newRow("attachments") << "showAttachmentPopup" << "AttachmentPopup";
    }

    void shouldCoverTheEditorAndBlockInputUnderItsPopups()
    {
        QFETCH(QString, slot);
        QFETCH(QString, popup);
        Window* window = openActive(store(taskAtTen()));
        FormView* editor = FormViewFixture::editor();
        QTRY_VERIFY(!EventWatcher::isBlocking());
        QWidget* overlay = child<QWidget>("overlay");
        const int selected = editor->entry()->selectedIndex();
        // A field other than the selected one, so that a tap that came through the cover would
        // change the selection and be noticed.
        const int other = selected == 0 ? 1 : 0;

        QMetaObject::invokeMethod(editor, slot.toLatin1().constData());

        // The popup stands over a cover of the whole editor, and taps wait until it shows.
        QVERIFY(PopupManager::currentPopup());
        QCOMPARE(PopupManager::currentPopup()->objectName(), popup);
        // Checked right after the slot returns: the block has to be there from the start and not
        // only when the popup has finished showing.
        QVERIFY(EventWatcher::isBlocking());
        QVERIFY(overlay->isVisible());
        QVERIFY(overlay->geometry().contains(editor->entry()->geometry()));
        // childAt() gives the topmost widget at the middle of the row. It must be neither the
        // entry nor one of its fields, which proves that the cover lies above them.
        QWidget* atField = editor->childAt(editor->entry()->mapTo(editor, editor->entry()->rect().center()));
        QVERIFY(atField != editor->entry() && !editor->entry()->isAncestorOf(atField));
        // The popup itself stays on top of the cover and takes its taps.
        QWidget* shown = PopupManager::currentPopup();
        QTRY_VERIFY(shown->isVisible());
        // Same look at the popup's middle: the widget on top there has to be the popup or
        // something inside it, so the cover is below it.
        QWidget* top = editor->childAt(shown->mapTo(editor, shown->rect().center()));
        QVERIFY(top == shown || shown->isAncestorOf(top));
        // A tap beside the popup lands on the cover, not on the field beneath it.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        LineEdit* beneath = field(other);
        // Sent to the window and not to the field, so that Qt chooses the receiver by position. A
        // click sent to the field directly would pass the cover by.
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          beneath->mapTo(editor, beneath->rect().center()));
        QCOMPARE(editor->entry()->selectedIndex(), selected);

        // Gone with the popup.
        while (PopupManager::currentPopupWindow())
            PopupManager::instance()->closePopup();
        QTRY_VERIFY(!overlay->isVisible());
        closeEditor(window);
    }

    // The options and the player both need the cover. When the options go while the player is
    // still up it has to stay, and it goes with the player.
    void shouldKeepTheCoverWhileTheAttachmentPlayerStands()
    {
        Task task;
        Tavix::Todo* todo = store(task);
        addBinary(todo, QStringLiteral("Shopping list"));
        Window* window = open(todo);
        FormView* editor = FormViewFixture::editor();
        QWidget* overlay = child<QWidget>("overlay");
        QMetaObject::invokeMethod(editor, "showTodoOptions");
        QVERIFY(overlay->isVisible());
        QMetaObject::invokeMethod(editor, "browseAttachments");
        BinaryPlayer* player = attachmentPlayer();
        QVERIFY(player);
        QTRY_VERIFY(player->isVisible());
        // Only the slot for the vanishing options is run here; a popup that is still open is
        // closed at the end of the test.
        QMetaObject::invokeMethod(editor, "hideTodoOptions");
        QVERIFY(overlay->isVisible());
        Window::fromWidget(player)->hide();
        QTRY_VERIFY(!overlay->isVisible());
        while (PopupManager::currentPopupWindow())
            PopupManager::instance()->closePopup();
        closeEditor(window);
    }

    void shouldTakeTapsAgainWhenTheRecurrenceEditorGoes()
    {
        Window* window = openActive(store(taskAtTen()));
        FormView* editor = FormViewFixture::editor();
        QTRY_VERIFY(!EventWatcher::isBlocking());
        QWidget* overlay = child<QWidget>("overlay");
        QMetaObject::invokeMethod(editor, "showTodoOptions");
        QVERIFY(overlay->isVisible());

        // Set Recurrence on the options: the form opens before the popup goes.
        QMetaObject::invokeMethod(editor, "recurrenceButtonClicked");
        QTRY_VERIFY(RecurrenceForm::instance()->isVisible());
        while (PopupManager::currentPopupWindow())
            PopupManager::instance()->closePopup();
        overlay->show(); // the cover as the options leave it over the form in the program
        // Hiding the form is the step under test: the editor must clear its cover and the input
        // block in answer to it, although the options popup has already gone.
        Window::fromWidget(RecurrenceForm::instance())->hide();

        // Back in the editor: no cover, no block, and Cancel closes it.
        QTRY_VERIFY(!overlay->isVisible());
        QTRY_VERIFY(!EventWatcher::isBlocking());
        QPushButton* cancel = child<QPushButton>("cancelButton");
        // Goes through the window like a real tap, so a cover or a block left behind would catch
        // it and the editor would stay open.
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          cancel->mapTo(editor, cancel->rect().center()));
        QTRY_VERIFY(!editor->isVisible());
        // Cancel has normally closed the window already; this is for the case that it is still the
        // current one.
        if (window->isCurrent())
            closeEditor(window);
    }

    void shouldHideTheCoverAndRefocusWhenTheOptionsGo()
    {
        Window* window = open(store(Task()));
        FormView* editor = FormViewFixture::editor();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QWidget* overlay = child<QWidget>("overlay");
        overlay->show();
        // Selection and focus are both taken away from the field first, so the selected text found
        // at the end can only come from the slot.
        field(0)->deselect();
        child<QPushButton>("saveButton")->setFocus();
        QMetaObject::invokeMethod(editor, "hideTodoOptions");
        QVERIFY(!overlay->isVisible());
        // The current field was selected again.
        QCOMPARE(field(0)->selectedText(), field(0)->text());
        closeEditor(window);
    }

    // Mouse, key and focus events count as input and are held back; a resize has to pass so that
    // the hidden editor keeps its layout.
    void shouldSwallowInputOnlyWhileHidden_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("press") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("key") << int(QEvent::KeyPress) << true;
        QTest::newRow("focus in") << int(QEvent::FocusIn) << true;
        QTest::newRow("resize") << int(QEvent::Resize) << false;
    }

    void shouldSwallowInputOnlyWhileHidden()
    {
        QFETCH(int, type);
        QFETCH(bool, swallowed);
        // The whole table is about the hidden state, which cleanup() ensures after a test that
        // left the editor open.
        QVERIFY(!editor()->isVisible());
        QEvent event{QEvent::Type(type)};
        // A bare QEvent carries nothing but its type, so the filter has to decide by the type
        // before it casts to a mouse or key event. The call goes through QObject, where
        // eventFilter() is public.
        QCOMPARE(static_cast<QObject*>(editor())->eventFilter(actions(), &event), swallowed);
    }

    // The occurrence lives on the stack of the test, so the editor must not keep a pointer to it.
    // It takes null instead and reports that with exactly one error line.
    void shouldTreatAComputedOccurrenceAsNoTask()
    {
        Tavix::Todo occurrence(nullptr);
        // Created before setTodo(), as it has to be listening when the error is logged.
        LogCapture log;
        editor()->setTodo(&occurrence);
        QCOMPARE(editor()->todo(), static_cast<Tavix::Todo*>(nullptr));
        QVERIFY(log.plainLines().filter(QStringLiteral("ERROR")).size() == 1);
    }
};

// Supplies main() with the QApplication that widgets need. The include after it brings in the
// meta-object code for a Q_OBJECT class that is declared in a .cpp file.
QTEST_MAIN(FormViewTest)
#include "formviewtest.moc"
