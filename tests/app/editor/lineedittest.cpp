#include "EditorFixture.h"

#include <QSignalSpy>

using namespace EditorFixture;

class LineEditTest : public QObject
{
    Q_OBJECT

    RowHost* host = nullptr;
    // Borrowed from host and never deleted here; after cleanup it must not be used until init
    // assigns it again.
    MultiFieldEntry* row = nullptr;

    // The index is the position in the row, not the number in the format: with "%-1%" alone,
    // field(0) is the when field.
    LineEdit* field(int index) const { return row->lineEditAt(index); }

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
    }

    void init()
    {
        host = new RowHost;
        row = host->row;
    }

    void cleanup()
    {
        delete host;
    }

    void shouldBeAsWideAsItsTextOrLabel()
    {
        QVERIFY(host->showActive());
        LineEdit* action = field(0);
        QCOMPARE(action->label(), QStringLiteral("<action>"));
        // The label sets the width only while the text is empty; a label 60 pixels wide gives 70.
        QCOMPARE(action->width(), action->fontMetrics().horizontalAdvance(QStringLiteral("<action>")) + 10);
        // The key goes to the window, which passes it to the focused widget, so this also needs
        // the action field to have focus.
        QTest::keyClick(host->windowHandle(), 'a');
        QCOMPARE(action->text(), QStringLiteral("a"));
        QCOMPARE(action->width(), action->fontMetrics().horizontalAdvance(QStringLiteral("a")) + 10);
    }

    void shouldTakeTheTypeChosenFromItsMenu_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("typed");
        QTest::newRow("when") << 2 << "<when>" << false;
        QTest::newRow("place") << 3 << "<place>" << true;
    }

    void shouldTakeTheTypeChosenFromItsMenu()
    {
        QFETCH(int, typeId);
        QFETCH(QString, label);
        QFETCH(bool, typed);
        const int id = storeTodo(QStringLiteral("%0% %1%"), {"0=Call", "1=Anna"});
        row->setTodo(pool()->todoById(id));
        LineEdit* contact = field(1);
        QVERIFY(contact->field());
        // The spy has to exist before the action is triggered, or the signal would be missed.
        QSignalSpy retyped(contact, &LineEdit::setFieldType_Id);
        QAction* chosen = nullptr;
        for (QAction* action : contact->actions()) {
            // An action without a number in its data reads as 0, which matches neither type asked
            // for.
            if (action->data().toInt() == typeId)
                chosen = action;
        }
        QVERIFY(chosen);
        chosen->trigger();
        QCOMPARE(contact->text(), QString());
        QCOMPARE(contact->label(), label);
        QCOMPARE(contact->typeId(), typeId);
        QCOMPARE(contact->isTyped(), typed);
        // Choosing a type drops both the text "Anna" and the stored field behind it, so the label
        // shows again.
        QVERIFY(!contact->field());
        QCOMPARE(retyped.count(), 1);
        QCOMPARE(retyped.first().first().toInt(), typeId);
    }

    void shouldRestyleOnlyForAPulseStepOfMoreThanTwenty_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("blinking");
        QTest::newRow("selected text blinks") << true << "selection-color: rgba(255, 255, 255, 230)";
        // The trailing ";selection-color" matters: "color: rgba(...)" alone would also be found
        // inside "selection-color: rgba(...)" and could not tell the two cases apart.
        QTest::newRow("text or label blinks") << false << "color: rgba(255, 255, 255, 230);selection-color";
    }

    void shouldRestyleOnlyForAPulseStepOfMoreThanTwenty()
    {
        QFETCH(bool, selected);
        QFETCH(QString, blinking);
        LineEdit field(nullptr);
        field.setText(QStringLiteral("Call"));
        if (selected)
            field.selectAll();
        const QString initial = field.styleSheet();
        QStringList looks;
        // Neighbouring values differ by 10 at most, so the change at 230 shows that the distance
        // counts from the last restyle: 255 - 240 = 15 keeps the look, 255 - 230 = 25 renews it.
        for (int value : {255, 250, 240, 230}) {
            field.setPulse(value);
            looks << field.styleSheet();
        }
        QCOMPARE(looks.mid(0, 3), (QStringList{initial, initial, initial}));
        QVERIFY2(looks.at(3).contains(blinking), qPrintable(looks.at(3)));
        QCOMPARE(field.pulse(), 230);
    }

    void shouldBlinkOnFocusUnlessItIsTheWhenField_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("blinks");
        QTest::newRow("action") << "%0%" << true;
        QTest::newRow("when") << "%-1%" << false;
    }

    void shouldBlinkOnFocusUnlessItIsTheWhenField()
    {
        QFETCH(QString, format);
        QFETCH(bool, blinks);
        row->setTodo(pool()->todoById(storeTodo(format, {"0=Call"})));
        QVERIFY(host->showActive());
        row->selectLineEdit(0);
        QVERIFY(field(0)->hasFocus());
        QCOMPARE(field(0)->isPulsing(), blinks);
        // The editor starts the when field's blink itself.
        field(0)->startPulse();
        QVERIFY(field(0)->isPulsing());
    }

    void shouldNotBlinkUnselectedText()
    {
        row->setTodo(pool()->todoById(storeTodo(QStringLiteral("%0%"), {"0=Call"})));
        QVERIFY(host->showActive());
        QVERIFY(field(0)->isPulsing());
        // The blink ends with the fade that runs once no text is selected.
        field(0)->deselect();
        // The pulse does not stop within deselect, so the test has to let the event loop run.
        QTRY_VERIFY(!field(0)->isPulsing());
        QVERIFY(field(0)->pulse() >= 235); // the bright end, within one step
        QVERIFY(field(0)->hasFocus());
        // Selecting it again gives a fresh focus-in with all text selected.
        row->selectLineEdit(0);
        QVERIFY(field(0)->hasSelectedText());
        QVERIFY(field(0)->isPulsing());
    }
};

QTEST_MAIN(LineEditTest)
#include "lineedittest.moc"
