/*
 * Drives an ActionEditor through its public calls and through real mouse clicks, then checks that
 * its list of field names, the labels in its row and the notifications it sent agree. Each test,
 * and each data row, gets a new editor and a fake notification service on the system bus, made in
 * init() and destroyed in cleanup(). The field chooser never waits for a user, because an answerer
 * installed in Dialogs returns the reply under test. Stored names carry angle brackets, such as
 * "<place>", while the labels show "place".
 */
#include "ActionEditor.h"
#include "Dialogs.h"
#include "EditorFixture.h"
#include "FakeDBusService.h"
#include "FieldLabel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalSpy>

using namespace EditorFixture;

namespace {

// Compared as whole strings with what the notification service received, so a change of wording in
// the editor has to be repeated here.
const QString FourNote = QStringLiteral("You can add only four field types to an action.");
const QString TwiceNote = QStringLiteral("The action already has a field with this name.");
const QString ActionNote = QStringLiteral("Actions cannot have a field called \"action\".");

} // namespace

class ActionEditorTest : public QObject
{
    Q_OBJECT

    FakeDBusService* notes = nullptr;
    ActionEditor* editor = nullptr;

    // Flattens the arguments of the received calls into one list, in the order of the calls.
    // Notifications arrive over D-Bus, so a test that expects one waits with waitForCalls() before
    // reading this.
    QStringList notesShown() const
    {
        QStringList texts;
        for (const FakeDBusService::Call& call : notes->calls())
            texts << call.arguments;
        return texts;
    }

    // Reads the labels from the layout rather than with findChildren(), because the layout's order
    // is the order the user sees. An item that is no FieldLabel, such as a spacer, would give a
    // null entry here, and rowTexts() and rowNames() dereference every entry.
    QList<FieldLabel*> row() const
    {
        QList<FieldLabel*> labels;
        auto* layout = editor->findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout"));
        for (int i = 0; i < layout->count(); ++i)
            labels << qobject_cast<FieldLabel*>(layout->itemAt(i)->widget());
        return labels;
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (const FieldLabel* label : row())
            texts << label->text();
        return texts;
    }

    // The stored names of the labels in the row, left to right.
    QStringList rowNames() const
    {
        QStringList names;
        for (const FieldLabel* label : row())
            names << label->objectName();
        return names;
    }

    // Goes through addField() without opening the chooser, so names beyond the rules are refused
    // here too and leave their note.
    void fill(const QStringList& names)
    {
        for (const QString& name : names)
            editor->addField(name);
    }

    // Clicks the window at the widget's centre instead of the widget itself, so Qt's own hit test
    // has to find it, as with a real touch. The editor must be on screen first: windowHandle() is
    // null until the native window exists.
    void touch(QWidget* widget)
    {
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(editor, widget->rect().center()));
    }

    void press(const char* button)
    {
        touch(editor->findChild<QWidget*>(QString::fromLatin1(button)));
    }

private slots:
    // The metatype must be registered before a QSignalSpy listens to fieldLabelClicked, or the spy
    // could not record the FieldLabel pointer it carries.
    void initTestCase()
    {
        prepareProgram();
        pool();
        qRegisterMetaType<FieldLabel*>();
    }

    void init()
    {
        notes = new FakeDBusService(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                                    "/org/freedesktop/Notifications");
        QVERIFY(notes->start());
        editor = new ActionEditor;
        editor->setActionName(QStringLiteral("Call"));
        editor->setActionIndex(0);
    }

    // Dropping the answerer matters because the chooser test's lambda holds a reference to a local
    // variable that is gone by now.
    void cleanup()
    {
        delete editor;
        Dialogs::setAnswerer({});
        delete notes;
    }

    void shouldKeepTheRulesOfTheList_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("five names") << QStringList{"<a>", "<b>", "<c>", "<d>", "<e>"}
                                    << QStringList{"<a>", "<b>", "<c>", "<d>"} << QStringList{"a", "b", "c", "d"}
                                    << QStringList{FourNote};
        // Only "<when>" is refused a second time here; the next row shows that "<place>" may stand
        // in the list twice.
        QTest::newRow("when twice") << QStringList{"<when>", "<when>"} << QStringList{"<when>"} << QStringList{"when"}
                                    << QStringList{TwiceNote};
        QTest::newRow("another name twice") << QStringList{"<place>", "<place>"}
                                            << QStringList{"<place>", "<place>"} << QStringList{"place", "place"}
                                            << QStringList();
        QTest::newRow("a name of two words") << QStringList{"<contact>", "<phone number>"}
                                             << QStringList{"<contact>", "<phone number>"}
                                             << QStringList{"contact", "phone number"} << QStringList();
    }

    // The labels name the types as the chooser offers them; the list keeps the stored names.
    void shouldKeepTheRulesOfTheList()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, shown);
        fill(names);
        QCOMPARE(editor->fields(), kept);
        QCOMPARE(rowTexts(), labels);
        QCOMPARE(row().first()->objectName(), kept.first());
        // The call count is awaited first, since the note may still be on its way when fill()
        // returns.
        if (!shown.isEmpty())
            QVERIFY(notes->waitForCalls(shown.size()));
        QCOMPARE(notesShown(), shown);
    }

    void shouldAppendTheNameChosenInTheChooser_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("shown");

        const QStringList none;
        // The typed "Phone Number" is stored as "<phone number>": lower case, with the brackets
        // added. The signal carries that stored form.
        QTest::newRow("a typed name in lower case")
            << QStringList{"<contact>"} << QVariant("Phone Number") << QStringList{"<contact>", "<phone number>"}
            << QStringList{"<phone number>"} << none;
        QTest::newRow("an offered name") << none << QVariant("place") << QStringList{"<place>"}
                                         << QStringList{"<place>"} << none;
        // "when" is no longer among the offered names at this point, but the chooser is editable,
        // so it can still be typed and must be refused.
        QTest::newRow("when a second time")
            << QStringList{"<when>"} << QVariant("when") << QStringList{"<when>"} << none << QStringList{TwiceNote};
        QTest::newRow("a fifth name") << QStringList{"<a>", "<b>", "<c>", "<d>"} << QVariant("room")
                                      << QStringList{"<a>", "<b>", "<c>", "<d>"} << none << QStringList{FourNote};
        QTest::newRow("action in any case") << none << QVariant("AcTiOn") << none << none
                                            << QStringList{ActionNote};
        // Blanks, an empty text and a cancelled chooser (an invalid QVariant) all leave the list
        // alone, with neither a signal nor a note.
        QTest::newRow("only blanks") << none << QVariant("   ") << none << none << none;
        QTest::newRow("nothing") << none << QVariant("") << none << none << none;
        QTest::newRow("cancelled") << none << QVariant() << none << none << none;
    }

    void shouldAppendTheNameChosenInTheChooser()
    {
        QFETCH(QStringList, names);
        QFETCH(QVariant, reply);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, created);
        QFETCH(QStringList, shown);
        fill(names);
        Dialogs::setAnswerer([&](const Dialogs::Request&) { return reply; });
        // Created after fill(), so the spy counts only what the chooser's reply causes.
        QSignalSpy spy(editor, &ActionEditor::newFieldTypeCreated);
        editor->resize(800, 424);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        press("addFieldTypeButton");

        // value(0) yields an empty Request when nothing was asked, so the title check fails
        // instead of the test crashing.
        const Dialogs::Request asked = Dialogs::requests().value(0);
        QCOMPARE(asked.title, QStringLiteral("Append field"));
        QCOMPARE(asked.text, QStringLiteral("name:"));
        QVERIFY(asked.editable);
        QVERIFY(!asked.items.contains(QStringLiteral("action")));
        QCOMPARE(asked.items.contains(QStringLiteral("when")), !names.contains(QStringLiteral("<when>")));
        QCOMPARE(editor->fields(), kept);
        QCOMPARE(rowNames(), kept);
        QStringList emitted;
        for (const QList<QVariant>& args : spy)
            emitted << args.first().toString();
        QCOMPARE(emitted, created);
        if (!shown.isEmpty())
            QVERIFY(notes->waitForCalls(shown.size()));
        QCOMPARE(notesShown(), shown);
    }

    void shouldMoveAndDeleteTheTouchedLabel_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("touched"); // -1: none
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("kept");

        const QStringList abc{"<a>", "<b>", "<c>"};
        QTest::newRow("first left") << abc << 0 << QStringList{"leftButton"} << abc;
        QTest::newRow("last right") << abc << 2 << QStringList{"rightButton"} << abc;
        QTest::newRow("second left") << abc << 1 << QStringList{"leftButton"} << QStringList{"<b>", "<a>", "<c>"};
        // The touched label stays selected while it moves: a b c becomes b a c, then b c a.
        QTest::newRow("first right twice") << abc << 0 << QStringList{"rightButton", "rightButton"}
                                           << QStringList{"<b>", "<c>", "<a>"};
        QTest::newRow("nothing touched") << abc << -1 << QStringList{"leftButton", "rightButton", "deleteButton"}
                                         << abc;
        // The first press removes "<b>" and leaves nothing selected, so the second does nothing.
        QTest::newRow("delete twice") << abc << 1 << QStringList{"deleteButton", "deleteButton"}
                                      << QStringList{"<a>", "<c>"};
        // Tells a move by label from a move by name: looking up "<a>" would find the leftmost one,
        // which cannot go further left, and the list would stay a b a.
        QTest::newRow("the touched one of equal names")
            << QStringList{"<a>", "<b>", "<a>"} << 2 << QStringList{"leftButton"}
            << QStringList{"<a>", "<a>", "<b>"};
        QTest::newRow("delete the touched one of equal names")
            << QStringList{"<a>", "<b>", "<a>"} << 2 << QStringList{"deleteButton"} << QStringList{"<a>", "<b>"};
    }

    void shouldMoveAndDeleteTheTouchedLabel()
    {
        QFETCH(QStringList, names);
        QFETCH(int, touched);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, kept);
        fill(names);
        editor->resize(800, 424);
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QSignalSpy clicked(editor, &ActionEditor::fieldLabelClicked);
        // A QPointer, because the delete button may destroy the label while the test still holds
        // it. With touched at -1 it is null and no label is clicked.
        QPointer<FieldLabel> label = touched >= 0 ? row().at(touched) : nullptr;
        if (label) {
            touch(label);
            QCOMPARE(clicked.count(), 1);
            QCOMPARE(clicked.first().first().value<FieldLabel*>(), label.data());
        }
        for (const QString& button : buttons)
            press(qPrintable(button));
        QCOMPARE(editor->fields(), kept);
        QCOMPARE(rowNames(), kept);
        // A moved label is the touched one itself.
        if (label && buttons.first() != QLatin1String("deleteButton"))
            QVERIFY(row().contains(label.data()));
    }

    // Each hide() must emit ready with the whole current list and the action index, not just the
    // changes: two names the first time, three after "<place>" was added while hidden. The count
    // is read without running the event loop, so the signal has to come during the call.
    void shouldHandTheListBackEachTimeItIsLeft()
    {
        fill({"<contact>", "<when>"});
        editor->setActionIndex(3);
        QSignalSpy ready(editor, &ActionEditor::ready);
        editor->show();
        editor->hide();
        editor->addField(QStringLiteral("<place>"));
        editor->show();
        editor->hide();
        QCOMPARE(ready.count(), 2);
        QCOMPARE(ready.at(0).at(0).toStringList(), (QStringList{"<contact>", "<when>"}));
        QCOMPARE(ready.at(1).at(0).toStringList(), (QStringList{"<contact>", "<when>", "<place>"}));
        QCOMPARE(ready.at(1).at(1).toInt(), 3);
    }

    // The properties are read after show(). One that was not set would read as an empty URL or a
    // null pointer and fail the comparison.
    void shouldPrepareItsHelpPage()
    {
        editor->show();
        QCOMPARE(editor->property("HelpOverlayQmlFile").toUrl(),
                 QUrl(QStringLiteral("qrc:/guide/screens/new_action_edit.qml")));
        QCOMPARE(qvariant_cast<QAbstractScrollArea*>(editor->property("scrollArea")),
                 editor->findChild<QScrollArea*>(QStringLiteral("scrollArea")));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Action Editor"));
    }
};

// Creates the QApplication that widgets need before the test object runs. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ActionEditorTest)
#include "actioneditortest.moc"
