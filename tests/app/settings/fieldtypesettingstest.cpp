/*
 * Drives the action settings screen through its list, line edit, buttons and menu actions, and
 * checks the result in the rows, in the running configuration and in the stored settings. An
 * action is a name in one list and, at the same index, an entry in another: a leading "0" followed
 * by field type ids, joined by dots. Opening a row hands both to an action editor, and hiding that
 * editor writes the fields back. Settings and screen are new for each test, but the field type
 * store and the notification service are shared, so types created in one test remain for those
 * after it.
 */
#include "ActionEditor.h"
#include "ActionListItemWidget.h"
#include "FakeDBusService.h"
#include "FieldType.h"
#include "FieldtypeSettings.h"
#include "FieldLabel.h"
#include "Pool.h"
#include "SettingsFixture.h"
#include "SqliteConnector.h"
#include "StoreLocker.h"
#include "NativeWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>

using namespace SettingsFixture;

namespace {

const QString FourNote = QStringLiteral("You can add only four field types to an action.");

// Starts the store on first use, so that the helpers can call this without caring whether it runs
// already.
Tavix::Pool* pool()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool->started)
        pool->start();
    return pool;
}

// A field type with a chosen id, written straight into the store and loaded.
void addFieldType(int id, const QString& name)
{
    {
        // The inner block gives the lock back before the pool reloads from the database below.
        Tavix::StoreLocker locker;
        QSqlQuery query(*pool()->connector->getQSqlDatabase());
        // REPLACE lets a fixed id be written even if a row with it exists, which keeps the ids in
        // the expected entries certain.
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO FIELD_TYPE (field_type_id, last_mod_date, name, is_deleted) "
                                     "VALUES (?, '2011-01-01 00:00:00.000', ?, 0)"));
        query.addBindValue(id);
        query.addBindValue(name);
        // QVERIFY returns from this helper only; the calling test function goes on after a
        // failure.
        QVERIFY(query.exec());
    }
    pool()->synchronizeFromDatabase();
}

// Counts in the database itself and not in the pool's list. A failed query gives -1, which cannot
// be mistaken for "no such type".
int fieldTypeCount(const QString& name)
{
    Tavix::StoreLocker locker;
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM FIELD_TYPE WHERE name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// A key that was not stored gives an empty list.
QStringList storedList(const char* key)
{
    return storedValue(QString::fromLatin1(key)).toStringList();
}

} // namespace

class FieldtypeSettingsTest : public QObject
{
    Q_OBJECT

    Config* config = Config::instance();
    // Started once and used by the tests together, so its calls add up from test to test.
    FakeDBusService* notes = nullptr;
    // Made by showScreen() and deleted in cleanup(); null in between.
    FieldtypeSettings* screen = nullptr;

    QListWidget* list() const { return screen->findChild<QListWidget*>(QStringLiteral("actionsListWidget")); }

    // A row counts only if it carries an ActionListItemWidget. Otherwise a fixed text takes its
    // place, so that a comparison fails visibly.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << (qobject_cast<ActionListItemWidget*>(list()->itemWidget(list()->item(i)))
                          ? list()->item(i)->data(Qt::AccessibleTextRole).toString()
                          : QStringLiteral("a plain text row"));
        return texts;
    }

    // Null until an action has been opened. A hidden editor is still found, so tests that need it
    // on screen check isVisible() too.
    ActionEditor* editor() const { return screen->findChild<ActionEditor*>(); }

    void showScreen()
    {
        // As the hub shows it: a stacked window of its own.
        screen = new FieldtypeSettings;
        // The window must be made first, because fromWidget() looks it up from the widget on the
        // next line.
        new NativeWindow<FieldtypeSettings>(screen, nullptr);
        Window::fromWidget(screen)->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
    }

    // The row is scrolled into view, since its rectangle is in viewport coordinates. Callers that
    // expect an editor then wait for it and for the end of blocking before they go on.
    void tapRow(int row)
    {
        QListWidget* widget = list();
        widget->scrollToItem(widget->item(row));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
    }

    void addNamed(const QString& name)
    {
        auto* edit = screen->findChild<QLineEdit*>(QStringLiteral("newActionEdit"));
        edit->setText(name);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("addActionButton")), Qt::LeftButton);
    }

    void trigger(const char* action)
    {
        screen->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
        // Ids 1 to 3 are contact, when and place, so the added types follow as 4 to 6. The type
        // named "0" looks like the leading element of an entry, and id 7 stays free for the entry
        // with an unknown id.
        addFieldType(4, QStringLiteral("<time>"));
        addFieldType(5, QStringLiteral("<room>"));
        addFieldType(6, QStringLiteral("0"));
        notes = FakeDBusService::notifications(this);
        QVERIFY(notes->start());
    }

    void init()
    {
        freshSettings();
    }

    // The editor is a child of the screen and goes with it. Deleting a null pointer does nothing,
    // so a test that stopped before showScreen() is no problem.
    void cleanup()
    {
        delete screen;
        screen = nullptr;
    }

    void shouldListTheDefaultActions()
    {
        showScreen();
        QCOMPARE(list()->count(), 10);
        QCOMPARE(rows().first(), QStringLiteral("Call contact when"));
        QCOMPARE(rows().at(5), QStringLiteral("Go to place contact"));
        QCOMPARE(screen->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/new_action.qml"));
        // The type name is compared because the property must hold the base class pointer; a
        // variant made from a QListWidget pointer would have another type.
        QCOMPARE(screen->property("scrollArea").typeName(), "QAbstractScrollArea*");
    }

    void shouldReadTheFieldEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("kept");
        // No type has id 7: it is missing from the row and is also taken out of the configuration,
        // so "0.7.2" becomes "0.2".
        QTest::newRow("unknown id") << "Visit" << "0.7.2" << "Visit when" << "0.2";
        // An empty element between two dots shows up as the word "action", and the entry stays as
        // it was.
        QTest::newRow("empty element") << "Visit" << "0..1" << "Visit action contact" << "0..1";
        // Type 6 is named "0" and adds no word to the row, yet its id is kept.
        QTest::newRow("type named 0") << "Visit" << "0.6.3" << "Visit place" << "0.6.3";
        // 40 letters and " room" make 45 characters, which is too long: the first 42, ending in "
        // r", are kept and three dots follow.
        QTest::newRow("45 characters") << QString(40, QLatin1Char('x')) << "0.5" << QString(40, QLatin1Char('x')) + " r..."
                                       << "0.5";
        // 39 letters and " room" make 44 characters, the longest text shown here without a cut.
        QTest::newRow("44 characters") << QString(39, QLatin1Char('x')) << "0.5" << QString(39, QLatin1Char('x')) + " room"
                                       << "0.5";
    }

    void shouldReadTheFieldEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(QString, row);
        QFETCH(QString, kept);
        // The lists are changed before the screen is made, which reads them and may write
        // corrected entries back.
        config->actionsList[0] = name;
        config->fieldsList[0] = entry;
        showScreen();
        QCOMPARE(rows().first(), row);
        QCOMPARE(config->fieldsList.first(), kept);
    }

    // Each row names its field types as the action editor's chooser offers them.
    void shouldShowTheFieldTypesByTheNamesTheChooserOffers_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("contact and when") << "0.1.2" << QStringList{"Visit", "contact", "when"};
        QTest::newRow("place") << "0.3" << QStringList{"Visit", "place"};
        // The order of the ids counts, not their size: 5 before 4 gives "room" before "time". The
        // angle brackets of the stored names are not shown.
        QTest::newRow("a type of the user") << "0.5.4" << QStringList{"Visit", "room", "time"};
        QTest::newRow("no field types") << "0" << QStringList{"Visit"};
    }

    void shouldShowTheFieldTypesByTheNamesTheChooserOffers()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, labels);
        config->actionsList[0] = QStringLiteral("Visit");
        config->fieldsList[0] = entry;
        showScreen();
        auto* row = qobject_cast<ActionListItemWidget*>(list()->itemWidget(list()->item(0)));
        QVERIFY(row);
        QStringList shown;
        auto* layout = row->findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout"));
        // Labels are read in layout order. A spacer has no widget, and qobject_cast of null is
        // null, so it is passed over.
        for (int i = 0; i < layout->count(); ++i) {
            if (auto* label = qobject_cast<QLabel*>(layout->itemAt(i)->widget()))
                shown << label->text();
        }
        QCOMPARE(shown, labels);
    }

    void shouldShowEveryEntryWhenTheListsDiffer()
    {
        // Ten names and eleven entries: the longer list decides the number of rows. The last row
        // has an empty name, which leaves " contact" with its leading blank.
        config->fieldsList << QStringLiteral("0.1");
        showScreen();
        QCOMPARE(list()->count(), 11);
        QCOMPARE(rows().last(), QStringLiteral(" contact"));
        tapRow(10);
        QTRY_VERIFY(editor() && !EventWatcher::isBlocking());
        QCOMPARE(editor()->actionName(), QString());
        QCOMPARE(editor()->fields(), QStringList{"<contact>"});
    }

    void shouldOpenANewActionAndListItWhenTheEditorIsLeft()
    {
        showScreen();
        addNamed(QStringLiteral("Read"));
        QVERIFY(editor());
        QTRY_VERIFY(editor()->isVisible());
        QCOMPARE(editor()->actionName(), QStringLiteral("Read"));
        QCOMPARE(editor()->fields(), QStringList());
        // The ten default actions have indexes 0 to 9, so the new one gets 10.
        QCOMPARE(editor()->actionIndex(), 10);
        // The name is stored as soon as the editor opens, while the list on the screen still has
        // ten rows.
        QCOMPARE(storedList("ActionsList").last(), QStringLiteral("Read"));
        QCOMPARE(list()->count(), 10);
        QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("newActionEdit"))->text().isEmpty());

        // Hiding the editor ends the entry: only now is a "0" for "no field types" added and the
        // row listed, so both lists have eleven elements again.
        editor()->hide();
        QCOMPARE(config->fieldsList.size(), 11);
        QCOMPARE(config->fieldsList.last(), QStringLiteral("0"));
        QCOMPARE(rows().last(), QStringLiteral("Read"));
        QCOMPARE(storedList("FieldsList").last(), QStringLiteral("0"));
    }

    void shouldAddTheSameNameTwice()
    {
        showScreen();
        addNamed(QStringLiteral("Read"));
        editor()->hide();
        addNamed(QStringLiteral("Read"));
        editor()->hide();
        // Names need not be unique, because an action is known by its index. Opening the editor
        // twice still leaves only one under the screen.
        QCOMPARE(config->actionsList.mid(10), QStringList({"Read", "Read"}));
        QCOMPARE(rows().mid(10), QStringList({"Read", "Read"}));
        QCOMPARE(screen->findChildren<ActionEditor*>().size(), 1);
    }

    void shouldIgnoreAnEmptyName()
    {
        showScreen();
        addNamed(QString());
        QVERIFY(!editor());
        QCOMPARE(config->actionsList.size(), 10);
    }

    void shouldWriteTheEditedFieldsOfAnAction()
    {
        showScreen();
        tapRow(1);
        QTRY_VERIFY(editor() && editor()->isVisible() && !EventWatcher::isBlocking());
        QCOMPARE(editor()->actionName(), QStringLiteral("Meet with"));
        QCOMPARE(editor()->fields(), QStringList({"<contact>", "<when>", "<place>"}));
        editor()->addField(QStringLiteral("<unknown>"));
        editor()->addField(QStringLiteral("<room>"));
        editor()->hide();
        QCOMPARE(config->fieldsList.at(1), QStringLiteral("0.1.2.3"));
        QCOMPARE(storedList("FieldsList").at(1), QStringLiteral("0.1.2.3"));
    }

    void shouldGiveTheEditorFourFieldTypesAtMost()
    {
        // Five types after the leading "0", one more than the editor takes.
        config->fieldsList[0] = QStringLiteral("0.1.2.3.4.5");
        showScreen();
        tapRow(0);
        QTRY_VERIFY(editor() && !EventWatcher::isBlocking());
        QCOMPARE(editor()->fields(), QStringList({"<contact>", "<when>", "<place>", "<time>"}));
        QVERIFY(notes->waitForCalls(1));
        // The last call is checked, since earlier tests may have left calls in the shared service.
        QCOMPARE(notes->calls().last().arguments, QStringList{FourNote});
        editor()->hide();
        // Opening and leaving is enough to shorten the entry: id 5 is lost although nothing was
        // edited.
        QCOMPARE(config->fieldsList.first(), QStringLiteral("0.1.2.3.4"));
    }

    void shouldCreateANewFieldTypeOnce()
    {
        showScreen();
        tapRow(0);
        QTRY_VERIFY(editor() && !EventWatcher::isBlocking());
        const int before = pool()->field_types->size();
        // Emitting the signal by hand takes the place of the user's input in the editor, and the
        // screen's handler runs before the next line.
        emit editor()->newFieldTypeCreated(QStringLiteral("<pet>"));
        QCOMPARE(pool()->field_types->size(), before + 1);
        const Tavix::FieldType* created = pool()->field_types->last();
        QCOMPARE(created->name, QStringLiteral("<pet>"));
        // The new id lies above those in use. It may be 7, so the test of the unknown id has to
        // stay before this one, as QtTest runs the functions in the order of declaration.
        QVERIFY(created->field_type_id > 6);
        QCOMPARE(fieldTypeCount(QStringLiteral("<pet>")), 1);
        // A name that exists already, whether just created or there from the start, adds neither a
        // pool element nor a database row.
        emit editor()->newFieldTypeCreated(QStringLiteral("<pet>"));
        emit editor()->newFieldTypeCreated(QStringLiteral("<contact>"));
        QCOMPARE(pool()->field_types->size(), before + 1);
        QCOMPARE(fieldTypeCount(QStringLiteral("<pet>")), 1);

        editor()->addField(QStringLiteral("<pet>"));
        editor()->hide();
        // The first default action has contact and when, "0.1.2", and the new id is put at its
        // end.
        QCOMPARE(config->fieldsList.first(), QStringLiteral("0.1.2.%1").arg(created->field_type_id));
    }

    void shouldDeleteTheSelectedActions()
    {
        showScreen();
        trigger("deleteAction");
        QCOMPARE(screen->mode(), FieldtypeSettings::DeleteMode);
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("deleteActionsButton"))->isVisible());
        QVERIFY(!screen->findChild<QLineEdit*>(QStringLiteral("newActionEdit"))->isVisible());
        QCOMPARE(screen->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/new_action_delete.qml"));
        // In this mode a tap selects the row and opens no editor.
        tapRow(0);
        tapRow(2);
        QVERIFY(!editor());
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("deleteActionsButton")), Qt::LeftButton);
        // Old rows 1 and 3 now come first. Both positions mean the list before the deletion:
        // taking index 2 after row 0 had gone would remove "Mail to" instead. Names and entries
        // must lose the same indexes, or actions would get the fields of others.
        QCOMPARE(config->actionsList.mid(0, 2), QStringList({"Meet with", "Mail to"}));
        QCOMPARE(config->fieldsList.mid(0, 2), QStringList({"0.1.2.3", "0.1"}));
        QCOMPARE(storedList("ActionsList").size(), 8);
        QCOMPARE(list()->count(), 8);
    }

    void shouldClearTheSelectionWhenLeavingDeleteMode()
    {
        showScreen();
        trigger("deleteAction");
        tapRow(1);
        tapRow(3);
        QCOMPARE(list()->selectedItems().size(), 2);
        // Leaving the mode has to drop the selection, and a tap on a row that was selected must
        // open the editor again.
        trigger("addAction");
        QCOMPARE(screen->mode(), FieldtypeSettings::AddOrModifyMode);
        QVERIFY(list()->selectedItems().isEmpty());
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("deleteActionsButton"))->isVisible());
        tapRow(1);
        QTRY_VERIFY(editor() && !EventWatcher::isBlocking());
    }

    void shouldRetranslateItsTexts()
    {
        showScreen();
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers the event at once, so the texts can be checked straight away.
        QApplication::sendEvent(screen, &change);
        QCOMPARE(screen->windowTitle(), QStringLiteral("Action Settings"));
        QCOMPARE(screen->findChild<QPushButton*>(QStringLiteral("deleteActionsButton"))->text(),
                 QStringLiteral("Delete selected actions"));
    }
};

QTEST_MAIN(FieldtypeSettingsTest)
#include "fieldtypesettingstest.moc"
