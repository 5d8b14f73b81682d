/*
 * Drives a MultiFieldEntry row through loading, editing and writing the format string of a task.
 * The tests that use the store follow one path: store a task, open it in the row, change fields,
 * call writeFields, then compare the task fetched again by id. Others skip the task and work on
 * the row alone through loadFormatString, addField and formatString. The host and row are rebuilt
 * around each run of a test, while the pool with its field types is prepared once and shared, so a
 * test that changes the pool has to put it back.
 */
#include "Binary.h"
#include "EditorFixture.h"
#include "LogCapture.h"

#include <QSignalSpy>

using namespace EditorFixture;
using Tavix::Todo;

// Rules of the format string that the expectations rest on: a token %N% takes the next unused
// Field of type N in list order, %-1% is the when field and takes no Field, and other words become
// free text. Each written piece is followed by one blank, hence the trailing blank in the saved
// strings. Inside free text %% stands for a percent sign and %_ for a blank.
class FieldRowModelTest : public QObject
{
    Q_OBJECT

    RowHost* host = nullptr;
    // Points at the row of host and is not deleted on its own; it is valid only between init and
    // cleanup.
    MultiFieldEntry* row = nullptr;

    // Loads the stored task into the row as the editor does.
    Todo* open(int id)
    {
        Todo* todo = pool()->todoById(id);
        row->setTodo(todo);
        return todo;
    }

    LineEdit* field(int index) const { return row->lineEditAt(index); }

private slots:
    void initTestCase()
    {
        prepareProgram();
        // The expected lists of offered types, 1, 3 and 10, depend on this extra type, as does the
        // load and save case for type 10.
        addFieldType(10, QStringLiteral("<room>"));
    }

    void init()
    {
        host = new RowHost;
        row = host->row;
        // The window has to be active for the key clicks sent to its handle to reach a field. When
        // init fails, QtTest skips the test function.
        QVERIFY(host->showActive());
    }

    void cleanup()
    {
        delete host;
        // The saver is static and outlives the row. One test installs a lambda that refers to a
        // local list, so a later writeFields would touch a dead list if the saver were not reset
        // here.
        MultiFieldEntry::setAlarmSaver({});
    }

    void shouldKeepTheTaskThroughLoadAndSave_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("texts"); // "@" stands for the task's date text
        // Here -2 marks free text and 2 the when field, although the when token in the format
        // string is %-1%.
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("savedFields");

        QTest::newRow("empty") << "" << QStringList() << QStringList() << QList<int>() << "" << QStringList();
        // Three tokens but two Fields: the date comes from the task itself, so savedFields holds
        // only the action and the contact.
        QTest::newRow("action, contact, when")
            << "%0% %1% %-1%" << QStringList{"0=Call", "1=Anna Berg"} << QStringList{"Call", "Anna Berg", "@"}
            << QList<int>{0, 1, 2} << "%0% %1% %-1% " << QStringList{"0=Call", "1=Anna Berg"};
        QTest::newRow("runs of blanks") << "  buy  milk " << QStringList() << QStringList{"buy", "milk"}
                                        << QList<int>{-2, -2} << "buy milk " << QStringList();
        // Letters glued to a token are dropped: "at" and "home" vanish and only "%3% " is written
        // back.
        QTest::newRow("letters around a token")
            << "at%3%home" << QStringList{"3=Harbour"} << QStringList{"Harbour"} << QList<int>{3} << "%3% "
            << QStringList{"3=Harbour"};
        // The unmatched token shows as a word yet is written back unescaped, so it stays a token.
        // The same characters typed by a user are escaped instead, as the typed text test shows.
        QTest::newRow("type the store lacks") << "%12% ok" << QStringList() << QStringList{"%12%", "ok"}
                                              << QList<int>{-2, -2} << "%12% ok " << QStringList();
        QTest::newRow("two fields of a type in list order")
            << "%1% %1%" << QStringList{"1=Anna", "1=Ben"} << QStringList{"Anna", "Ben"} << QList<int>{1, 1}
            << "%1% %1% " << QStringList{"1=Anna", "1=Ben"};
        QTest::newRow("type 10 keeps its value")
            << "%0% %10%" << QStringList{"0=Meet with", "10=Room 4"} << QStringList{"Meet with", "Room 4"}
            << QList<int>{0, 10} << "%0% %10% " << QStringList{"0=Meet with", "10=Room 4"};
        QTest::newRow("a second token with no field left")
            << "%1% %1%" << QStringList{"1=Anna"} << QStringList{"Anna", "%1%"} << QList<int>{1, -2}
            << "%1% %1% " << QStringList{"1=Anna"};
        QTest::newRow("a placeholder no field fills")
            << "%-2% ok" << QStringList() << QStringList{"%-2%", "ok"} << QList<int>{-2, -2} << "%-2% ok "
            << QStringList();
        // Reading turns %% into a percent sign and %_ into a blank, so 5%%%_off is the single
        // field "5% off" and not two words.
        QTest::newRow("text written escaped")
            << "%0% 5%%%_off" << QStringList{"0=Call"} << QStringList{"Call", "5% off"} << QList<int>{0, -2}
            << "%0% 5%%%_off " << QStringList{"0=Call"};
        // A percent sign that starts no token or escape is read as itself, then written doubled:
        // 100% comes back as 100%%.
        QTest::newRow("a lone percent of an older string")
            << "%0% 100%" << QStringList{"0=Call"} << QStringList{"Call", "100%"} << QList<int>{0, -2}
            << "%0% 100%% " << QStringList{"0=Call"};
        QTest::newRow("two when tokens") << "%-1% x%-1%" << QStringList() << QStringList{"@", "@"}
                                         << QList<int>{2, 2} << "%-1% %-1% " << QStringList();
        QTest::newRow("two action tokens")
            << "%0% %0%" << QStringList{"0=Call", "0=Mail to"} << QStringList{"Call", "Mail to"}
            << QList<int>{0, 0} << "%0% %0% " << QStringList{"0=Call", "0=Mail to"};
    }

    void shouldKeepTheTaskThroughLoadAndSave()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, types);
        QFETCH(QString, saved);
        QFETCH(QStringList, savedFields);

        const int id = storeTodo(format, fields);
        Todo* todo = open(id);
        // The date text is known only once the task exists, so the marker is filled in here and
        // not in the data table.
        texts.replaceInStrings(QStringLiteral("@"), todo->readableDate());
        QCOMPARE(textsOf(*row), texts);
        QCOMPARE(typesOf(*row), types);
        // Loading leaves the last field selected. For the empty row both sides are -1, which means
        // no selection.
        QCOMPARE(row->selectedIndex(), row->lineEditCount() - 1);

        row->writeFields();
        todo = reload(id);
        QCOMPARE(todo->format_string, saved);
        QCOMPARE(fieldsOf(todo), savedFields);
        // The note is the readable form of the format string and has to be renewed with it on each
        // write.
        QCOMPARE(todo->note, todo->readableFormatString());

        // Opened again, the row shows the same.
        open(id);
        QCOMPARE(textsOf(*row), texts);
        QCOMPARE(typesOf(*row), types);
    }

    void shouldKeepTypedTextAsTyped_data()
    {
        QTest::addColumn<QStringList>("typed"); // one free-text field each
        QTest::addColumn<QString>("saved");
        // Percent signs in typed text are doubled. Without that, a typed %1% would be read back as
        // a contact token and %-1% as the date.
        QTest::newRow("placeholders typed as words")
            << QStringList{"Buy", "cake", "100%", "%1%", "%-1%"} << "%0% Buy cake 100%% %%1%% %%-1%% ";
        // Blanks inside one field are written as %_, since a plain blank would split the text into
        // several fields on the next load.
        QTest::newRow("one field of several words")
            << QStringList{"Buy cake 100% %1% %-1%"} << "%0% Buy%_cake%_100%%%_%%1%%%_%%-1%% ";
        // The percent sign is escaped even before an underscore: typed %_ becomes %%_, which reads
        // back as those two characters and not as a blank.
        QTest::newRow("escapes typed as words") << QStringList{"%%", "%_", "a%"} << "%0% %%%% %%_ a%% ";
        QTest::newRow("blanks around a word") << QStringList{" x "} << "%0% %_x%_ ";
    }

    void shouldKeepTypedTextAsTyped()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, saved);
        const int id = storeTodo(QStringLiteral("%0%"), {"0=Call"});
        Todo* todo = open(id);
        // Copied before the write to show that a typed %-1% leaves the task's date alone.
        const QDateTime start = todo->start_date;
        for (const QString& text : typed)
            row->addField(LineEdit::NoType)->setText(text);
        row->writeFields();

        todo = reload(id);
        QCOMPARE(todo->format_string, saved);
        // The note holds the text unescaped, with a blank after each field. For " x " that gives
        // "Call", two blanks, "x" and two blanks.
        QCOMPARE(todo->note, QStringLiteral("Call ") + typed.join(QLatin1Char(' ')) + QLatin1Char(' '));
        QCOMPARE(todo->start_date, start);
        QCOMPARE(fieldsOf(todo), QStringList{"0=Call"});

        open(id);
        QCOMPARE(textsOf(*row), QStringList{"Call"} + typed);
        QList<int> types{0};
        for (int i = 0; i < typed.size(); ++i)
            types << -2;
        QCOMPARE(typesOf(*row), types);
    }

    void shouldWriteATypeTheStoreLacksAsWordsAndSayWhy()
    {
        const int id = storeTodo(QStringLiteral("%0%"), {"0=Call"});
        open(id);
        row->addField(9)->setText(QStringLiteral("Zed"));
        // isTyped says that the field carries a type, not that someone entered text: an empty
        // action field is typed as well, and a NoType field is not.
        QVERIFY(field(1)->isTyped());

        // Started just before the write, so that only messages from writeFields are counted.
        LogCapture log;
        row->writeFields();
        const QStringList lines = log.plainLines().filter(QStringLiteral("Invalid field type"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("[ERROR")), qPrintable(lines.first()));
        Todo* todo = reload(id);
        QCOMPARE(todo->format_string, QStringLiteral("%0% Zed "));
        QCOMPARE(fieldsOf(todo), QStringList{"0=Call"});
        // The refused type must leave no Field behind waiting to be written.
        QVERIFY(pool()->unsynchronized->isEmpty());
    }

    void shouldWriteFormatStringOfKindsOfFields_data()
    {
        QTest::addColumn<QString>("whenText");
        QTest::addColumn<QString>("format");
        QTest::newRow("when field with a date") << "Today" << "%0% me %-1% ";
        // An empty when field leaves a lone blank, which reading skips.
        QTest::newRow("empty when field") << "" << "%0% me  ";
    }

    void shouldWriteFormatStringOfKindsOfFields()
    {
        QFETCH(QString, whenText);
        QFETCH(QString, format);
        row->loadFormatString(QString());
        row->addField(0)->setText(QStringLiteral("Call"));
        row->addField(LineEdit::NoType)->setText(QStringLiteral("me"));
        row->addField(2)->setText(whenText);
        // With an empty when field the pieces are "%0% ", "me " and a single blank, which explains
        // the two blanks at the end.
        QCOMPARE(row->formatString(), format);
        row->loadFormatString(format);
        QCOMPARE(row->lineEditCount(), whenText.isEmpty() ? 2 : 3);
    }

    void shouldWarnOfAnEmptyTypedField()
    {
        row->loadFormatString(QString());
        row->addField(0)->setText(QStringLiteral("Call"));
        row->addField(1);
        LogCapture log;
        // An empty contact adds neither token nor blank, unlike the empty when field, and is
        // reported in the log.
        QCOMPARE(row->formatString(), QStringLiteral("%0% "));
        const QStringList lines = log.plainLines().filter(QStringLiteral("Multi Field Entry warning! Empty field."));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("[WARNING")), qPrintable(lines.first()));
    }

    void shouldFillAnEmptyActionFromTheFirstAttachment_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QString>("value");
        // The fallback text for an action left empty when there is no attachment note to use.
        QTest::newRow("no attachment") << false << "Action";
        QTest::newRow("attachment") << true << "Buy a gift";
    }

    void shouldFillAnEmptyActionFromTheFirstAttachment()
    {
        QFETCH(bool, attached);
        QFETCH(QString, value);
        const int id = storeTodo(QString(), {});
        Todo* todo = pool()->todoById(id);
        if (attached) {
            Tavix::Binary* binary = pool()->newBinary();
            binary->note = QStringLiteral("Buy a gift");
            todo->addBinary(binary);
            todo = reload(id);
        }
        row->setTodo(todo);
        row->addNextField();

        // Reading the text shows the note an empty action would be filled with, and leaves
        // the field as it is.
        QCOMPARE(row->text(), (attached ? value : QString()) + QLatin1Char(' '));
        QVERIFY(field(0)->isTyped());
        QCOMPARE(field(0)->text(), QString());

        // Writing does fill the empty action, so the new Field holds the attachment's note or the
        // fallback.
        row->writeFields();
        todo = reload(id);
        QCOMPARE(todo->format_string, QStringLiteral("%0% "));
        QCOMPARE(fieldsOf(todo), QStringList{"0=" + value});
    }

    void shouldReplaceTheFieldOfARetypedValue()
    {
        const int id = storeTodo(QStringLiteral("%0% %1%"), {"0=Call", "1=Anna"});
        open(id);
        QAction* place = nullptr;
        // The field's menu actions carry the type id as their data, so the place type is found by
        // id 3 and not by its label.
        for (QAction* action : field(1)->actions()) {
            if (action->data().toInt() == 3)
                place = action;
        }
        QVERIFY(place);
        place->trigger();
        QCOMPARE(field(1)->label(), QStringLiteral("<place>"));
        // Retyping cuts the link to the old Field. The write then creates a new Field of type 3
        // and Anna's Field goes, instead of a contact being renamed to a place.
        QVERIFY(!field(1)->field());
        field(1)->setText(QStringLiteral("Harbour"));
        row->writeFields();
        Todo* todo = reload(id);
        QCOMPARE(todo->format_string, QStringLiteral("%0% %3% "));
        QCOMPARE(fieldsOf(todo), (QStringList{"0=Call", "3=Harbour"}));
    }

    void shouldMatchNewFieldsAfterOldOnesOfTheirType()
    {
        // [action, x retyped to type 1, y of type 1 with its Field]
        const int id = storeTodo(QStringLiteral("%0% x %1%"), {"0=Call", "1=Ben"});
        open(id);
        // x now has type 1 but no Field. It stands before Ben in the row, yet its new Field is
        // appended after Ben's. Since tokens of one type take Fields in list order, the reopened
        // row shows Ben first and x second.
        field(1)->setTypeId(1);
        field(1)->setTyped(true);
        row->writeFields();
        Todo* todo = reload(id);
        QCOMPARE(todo->format_string, QStringLiteral("%0% %1% %1% "));
        QCOMPARE(fieldsOf(todo), (QStringList{"0=Call", "1=Ben", "1=x"}));
        open(id);
        QCOMPARE(textsOf(*row), (QStringList{"Call", "Ben", "x"}));
    }

    void shouldKeepAChosenContactOnlyWithItsText()
    {
        const int id = storeTodo(QStringLiteral("%0%"), {"0=Call"});
        open(id);
        row->addNextField();
        QCOMPARE(row->selectedIndex(), 1);
        // Acts on the selected field, so addNextField must have moved the selection first. Key 0
        // holds the local contact id: 42 is stored as QCONTACTLOCALID:42. Setting the text through
        // setLineEditField afterwards keeps this value, while a key press drops it.
        row->setFieldValue(0, QVariant(42u));
        row->setLineEditField(QStringLiteral("Anna Berg"));
        row->writeFields();
        Todo* todo = reload(id);
        QCOMPARE(fieldsOf(todo), (QStringList{"0=Call", "1=Anna Berg"}));
        QCOMPARE(todo->fields->at(1)->contact_id, QStringLiteral("QCONTACTLOCALID:42"));

        // The user writes another name over it by hand.
        open(id);
        row->selectLineEdit(1);
        // Moves the cursor to the end so that the x lands after the name. Real key events are used
        // because editing by hand is what has to drop the contact id.
        QTest::keyClick(host->windowHandle(), Qt::Key_End);
        QTest::keyClick(host->windowHandle(), 'x');
        QCOMPARE(field(1)->text(), QStringLiteral("Anna Bergx"));
        QVERIFY(!row->fieldValue(field(1), 0).isValid());
        row->writeFields();
        todo = reload(id);
        QCOMPARE(fieldsOf(todo), (QStringList{"0=Call", "1=Anna Bergx"}));
        QCOMPARE(todo->fields->at(1)->contact_id, QString());
    }

    void shouldRunTheAlarmSaverOnlyForATaskWithAlarms()
    {
        QList<Todo*> saved;
        MultiFieldEntry::setAlarmSaver([&](Todo* todo) { saved << todo; });
        const int id = storeTodo(QStringLiteral("%0%"), {"0=Call"});
        Todo* todo = open(id);
        row->writeFields();
        QCOMPARE(saved, QList<Todo*>{todo});

        // This was the task's only alarm, so the second write skips the saver and the count stays
        // at 1. The change is made on the very task the row holds, without a reload.
        todo->removeAlarm(todo->alarms->first());
        row->writeFields();
        QCOMPARE(saved.size(), 1);
    }

    void shouldAddTheFieldsTheActionAsksFor_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("Call") << "Call" << QList<int>{0, 1, 2};
        QTest::newRow("Go to") << "Go to" << QList<int>{0, 3, 1};
        // Not a quick action: the first type the row lacks.
        QTest::newRow("unknown action") << "Juggle" << QList<int>{0, 1, 1};
    }

    void shouldAddTheFieldsTheActionAsksFor()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, types);
        row->loadFormatString(QString());
        // Created after the row is emptied, so it records only the changes made below.
        QSignalSpy text(row, &MultiFieldEntry::textChanged);
        row->addNextField();
        QCOMPARE(text.last().first().toString(), QString());
        // The action's text decides which types the following addNextField calls choose, so it has
        // to be set before them.
        field(0)->setText(action);
        QCOMPARE(text.last().first().toString(), action); // every field's change comes through
        row->addNextField();
        field(1)->setText(QStringLiteral("x"));
        row->addNextField();
        QCOMPARE(typesOf(*row), types);
        QCOMPARE(row->selectedIndex(), 2);
    }

    void shouldOfferTheTypesTheRowLacks()
    {
        row->loadFormatString(QStringLiteral("%-1%"));
        // The when field was loaded first, so the action field sits at index 1. The row now has
        // types 2 and 0, which leaves 1, 3 and 10 to offer.
        row->addField(0);
        QList<int> offered;
        for (const Tavix::FieldType* type : row->availableFieldTypes())
            offered << type->field_type_id;
        QCOMPARE(offered, (QList<int>{1, 3, 10}));
        QCOMPARE(field(1)->actions().size(), 3);
        QCOMPARE(field(1)->actions().first()->text(), QStringLiteral("contact"));
    }

    void shouldAddAFreeFieldWhenNoTypeIsLeft()
    {
        // The user deleted every type but the action and the when type in the settings.
        for (int id : {1, 3, 10})
            pool()->deleteFieldType(pool()->fieldTypeById(id));
        row->loadFormatString(QStringLiteral("%-1% %3%"));
        row->addField(0);
        // With type 3 deleted, %3% is no longer a token and loads as free text.
        QCOMPARE(typesOf(*row), (QList<int>{2, -2, 0}));
        QCOMPARE(field(1)->text(), QStringLiteral("%3%"));
        LineEdit* added = row->addField(-1);
        QCOMPARE(added->typeId(), LineEdit::NoType);
        QVERIFY(!added->isTyped());
        QCOMPARE(row->fieldTypeAt(3), -2);
        QVERIFY(row->availableFieldTypes().isEmpty());
        // Brings types 1, 3 and 10 back into the shared pool for the tests that follow.
        pool()->synchronizeFromDatabase(); // the deletions were never written
    }

    void shouldAnswerBadIndexesAndAnEmptySelection()
    {
        row->loadFormatString(QStringLiteral("%0%"));
        QCOMPARE(row->fieldTypeAt(-1), -2);
        QCOMPARE(row->fieldTypeAt(1), -2);
        QVERIFY(!row->lineEditAt(1));
        // Selecting an index past the end or a null field is ignored, so the selection stays at 0.
        row->selectLineEdit(7);
        row->selectLineEdit(nullptr);
        QCOMPARE(row->selectedIndex(), 0);

        // No selection: nothing to store a value for or to untype.
        row->loadFormatString(QString());
        QCOMPARE(row->selectedIndex(), -1);
        row->setFieldValue(0, 42u);
        row->setSelectedFieldUntyped();
        row->writeFields(); // no task bound
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this .cpp and not
// in a header.
QTEST_MAIN(FieldRowModelTest)
#include "fieldrowmodeltest.moc"
