/*
 * Drives the task editor's field row with real key and mouse events sent to its window, and
 * compares the fields, the selection, the emitted signals and the task's dates with what is
 * expected. Most cases are rows of a table whose steps are short strings that run() turns into
 * events; the later tests cover the type menu, a row without a task, scrolling, the caret and the
 * marker. A test stores a task, hands it to the row, shows the host and only then sends input,
 * because the events need the host's native window.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTimer>

using namespace EditorFixture;
using Tavix::Todo;

namespace {

// The row's signals that tell the editor something, in the order they came.
QStringList* recordSignals(MultiFieldEntry* row, QObject* context)
{
    // The list is on the heap because the lambdas write to it after this function has returned. It
    // lives as long as the context, here the host, so a test may read it until cleanup() but must
    // not delete it.
    auto* seen = new QStringList;
    QObject::connect(context, &QObject::destroyed, [seen] { delete seen; });
    QObject::connect(row, &MultiFieldEntry::whenLineEditSelected, context, [seen] { *seen << "whenLineEditSelected"; });
    // The signal's number is dropped; only the name and the order are compared.
    QObject::connect(row, &MultiFieldEntry::repeatedlyWhenLineEditSelected, context,
                     [seen](int) { *seen << "repeatedlyWhenLineEditSelected"; });
    QObject::connect(row, &MultiFieldEntry::unsetDateTimes, context, [seen] { *seen << "unsetDateTimes"; });
    QObject::connect(row, &MultiFieldEntry::removeDate, context, [seen] { *seen << "removeDate"; });
    return seen;
}

} // namespace

class FieldRowInputTest : public QObject
{
    Q_OBJECT

    RowHost* host = nullptr;
    // Borrowed from the host and valid only between init() and cleanup().
    MultiFieldEntry* row = nullptr;
    Todo* todo = nullptr;

    // Null until the host has been shown, as Qt creates the native window only then.
    QWindow* window() const { return host->windowHandle(); }

    // The events go to the window and not to a widget, so Qt finds the receiver under the point
    // and the press takes the same way as a user's. The point is in the host's coordinates.
    void tap(const QPoint& at)
    {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // One step of the user: a key ("Backspace", "Ctrl+C", "type:x"), a tap on a field
    // ("tap:1"), a tap right of the last field, the backspace button, or "clear", the
    // editor emptying the selected field.
    void run(const QString& step)
    {
        // The numbers passed to mid() are the lengths of the prefixes: 5 for "type:", 9 for
        // "tapStart:" and 4 for "tap:". A step that fits no branch is read as a key name.
        if (step.startsWith(QLatin1String("type:"))) {
            // Only Latin-1 characters can be typed, as toLatin1() turns others into 0.
            for (const QChar c : step.mid(5))
                QTest::keyClick(window(), c.toLatin1());
        } else if (step.startsWith(QLatin1String("tapStart:"))) {
            const LineEdit* field = row->lineEditAt(step.mid(9).toInt());
            // One pixel inside the left edge and at half height, so the cursor lands before the
            // first letter.
            tap(field->mapTo(host, QPoint(1, field->height() / 2)));
        } else if (step.startsWith(QLatin1String("tap:"))) {
            tap(host->centreOf(step.mid(4).toInt()));
        } else if (step == QLatin1String("tapRightOfLast")) {
            // The point is 120 px from the row's right end, so this step suits only rows whose
            // fields end well before it.
            tap(row->mapTo(host, QPoint(row->width() - 120, row->height() / 2)));
        } else if (step == QLatin1String("backspaceButton")) {
            auto* button = row->findChild<QPushButton*>(QStringLiteral("backspaceButton"));
            tap(button->mapTo(host, button->rect().center()));
        } else if (step == QLatin1String("clear")) {
            // Empties the field by a direct call, with no key event, so the key handling of the
            // row is not involved.
            row->lineEditAt(row->selectedIndex())->clear();
        } else {
            // The sequence holds key and modifiers in one number. For "Ctrl+C" the mask splits it
            // into Key_C and ControlModifier; for "Backspace" the modifier part is 0.
            const QKeySequence keys(step);
            QTest::keyClick(window(), Qt::Key(keys[0] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(keys[0] & Qt::KeyboardModifierMask));
        }
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
    }

    void init()
    {
        // Runs before each data row too, so no fields, selection or signals carry over from one
        // case to the next. The stored tasks do stay in the pool.
        host = new RowHost;
        row = host->row;
    }

    void cleanup()
    {
        delete host;
    }

    // A select of -1 leaves the selection to the row itself. In the types, 0 is the action, 1 the
    // contact, 2 the date, 3 the place and -2 free words; the date is written %-1% in a format
    // string but reported as type 2.
    void shouldFollowKeysAndTaps_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("select");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("texts"); // "@" stands for the task's date text
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<bool>("datesCleared");

        const QString call = QStringLiteral("%0%");
        const QString callWhen = QStringLiteral("%0% %-1%");
        const QString callWord = QStringLiteral("%0% x");
        const QStringList none;

        QTest::newRow("showing an empty row adds the action")
            << "" << -1 << none << QStringList{""} << QList<int>{0} << 0 << none << false;
        QTest::newRow("backspace in the only field deletes a character")
            << call << 0 << QStringList{"End", "Backspace"} << QStringList{"Cal"} << QList<int>{0} << 0 << none << false;
        QTest::newRow("backspace in the only empty field keeps it")
            << "" << 0 << QStringList{"Backspace"} << QStringList{""} << QList<int>{0} << 0 << none << false;
        // Right adds an empty field at the end, and Backspace takes it away again and returns to
        // the field before.
        QTest::newRow("backspace in an empty second field removes it")
            << call << 0 << QStringList{"Right", "Backspace"} << QStringList{"Call"} << QList<int>{0} << 0 << none
            << false;
        // The row only emits the request here: the field, the dates and the alarm are all still
        // there afterwards. The next case differs in that the field was emptied first, and then
        // the row drops the dates itself.
        QTest::newRow("backspace on a date asks to remove it")
            << callWhen << 1 << QStringList{"Backspace"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 1
            << QStringList{"removeDate"} << false;
        QTest::newRow("backspace in an emptied when field drops the dates")
            << callWhen << 1 << QStringList{"clear", "Backspace"} << QStringList{"Call"} << QList<int>{0} << 0
            << QStringList{"unsetDateTimes"} << true;
        // Typed over the date, the words stand in front of it, a blank between.
        QTest::newRow("typing over the date keeps the dates")
            << callWhen << 1 << QStringList{"type:x"} << QStringList{"Call", "x @"} << QList<int>{0, 2} << 1 << none
            << false;
        // On leaving, the words become a free field of their own at index 1 and the date moves on
        // to index 2. The selection ends on the words.
        QTest::newRow("words typed over the date go before it on leaving")
            << callWhen << 1 << QStringList{"type:x", "Left", "Left"} << QStringList{"Call", "x", "@"}
            << QList<int>{0, -2, 2} << 1 << none << false;
        QTest::newRow("words typed at the start of the date go before it")
            << callWhen << 1 << QStringList{"Home", "type:ab", "tap:0"} << QStringList{"Call", "ab", "@"}
            << QList<int>{0, -2, 2} << 0 << none << false;
        // Text that reads as a date changes the task's dates and makes no field of words. "@"
        // stands for the new date here, as it is filled in after the steps.
        QTest::newRow("a typed date becomes the date")
            << callWhen << 1 << QStringList{"type:2030-05-01 09:00", "tap:0"} << QStringList{"Call", "@"}
            << QList<int>{0, 2} << 0 << none << false;
        // The blank put between the words and the date stays when the words are gone, hence " @".
        // The second Backspace neither touches the date nor asks to remove it.
        QTest::newRow("backspace in emptied typing keeps the date")
            << callWhen << 1 << QStringList{"type:x", "Backspace", "Backspace"} << QStringList{"Call", " @"}
            << QList<int>{0, 2} << 1 << none << false;
        QTest::newRow("delete over the date keeps it")
            << callWhen << 1 << QStringList{"Delete", "Left"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 0
            << none << false;
        QTest::newRow("escape in the when field")
            << callWhen << 1 << QStringList{"Escape"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 1 << none
            << false;
        QTest::newRow("tab in the when field")
            << callWhen << 1 << QStringList{"Tab"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 1 << none
            << false;
        QTest::newRow("copy in the when field")
            << callWhen << 1 << QStringList{"Ctrl+C"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 1 << none
            << false;
        // The added field takes the type that follows: after the action (0) comes a contact (1).
        QTest::newRow("right at the end of the last field adds the next")
            << call << 0 << QStringList{"Right"} << QStringList{"Call", ""} << QList<int>{0, 1} << 1 << none << false;
        // At most one empty field is added by Right: the second press finds the empty contact and
        // leaves the row as it is.
        QTest::newRow("right with an empty field adds nothing")
            << call << 0 << QStringList{"Right", "Right"} << QStringList{"Call", ""} << QList<int>{0, 1} << 1 << none
            << false;
        QTest::newRow("return at the end of the last field adds the next")
            << call << 0 << QStringList{"Return"} << QStringList{"Call", ""} << QList<int>{0, 1} << 1 << none << false;
        // Return goes further than Right: it leaves the empty contact behind and adds a date
        // field, whose selection is announced. A third Return, in the next case, adds nothing
        // more.
        QTest::newRow("return moves past an empty contact")
            << call << 0 << QStringList{"Return", "Return"} << QStringList{"Call", "", ""} << QList<int>{0, 1, 2} << 2
            << QStringList{"whenLineEditSelected"} << false;
        QTest::newRow("return adds no second empty field")
            << call << 0 << QStringList{"Return", "Return", "Return"} << QStringList{"Call", "", ""}
            << QList<int>{0, 1, 2} << 2 << QStringList{"whenLineEditSelected"} << false;
        QTest::newRow("keypad enter moves to the end first")
            << callWord << 0 << QStringList{"Home", "Enter"} << QStringList{"Call", "x"} << QList<int>{0, -2} << 1
            << none << false;
        // Reaching the date by key emits whenLineEditSelected, while a tap on it, tested further
        // down, emits repeatedlyWhenLineEditSelected.
        QTest::newRow("right into the when field")
            << callWhen << 0 << QStringList{"Right"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 1
            << QStringList{"whenLineEditSelected"} << false;
        QTest::newRow("left at the start of the first field stays")
            << callWord << 0 << QStringList{"Home", "Left"} << QStringList{"Call", "x"} << QList<int>{0, -2} << 0
            << none << false;
        QTest::newRow("left at the start moves to the previous field")
            << callWord << 1 << QStringList{"Home", "Left"} << QStringList{"Call", "x"} << QList<int>{0, -2} << 0
            << none << false;
        // In the date field Left does not walk through the text: one press leaves it, wherever the
        // cursor is. In other fields the cursor has to be at the start.
        QTest::newRow("left from the when field at any place")
            << callWhen << 1 << QStringList{"Left"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 0 << none
            << false;
        QTest::newRow("left from an empty free field removes it")
            << callWord << 1 << QStringList{"Backspace", "Left"} << QStringList{"Call"} << QList<int>{0} << 0 << none
            << false;
        // Typing straight after the selection would replace the field's text. Home drops that
        // selection, so "ab" goes in front of "x".
        QTest::newRow("typing replaces nothing after the cursor moved")
            << callWord << 1 << QStringList{"Home", "type:ab"} << QStringList{"Call", "abx"} << QList<int>{0, -2} << 1
            << none << false;
        QTest::newRow("tapping a field selects it")
            << callWord << 0 << QStringList{"tap:1"} << QStringList{"Call", "x"} << QList<int>{0, -2} << 1 << none
            << false;
        QTest::newRow("tapping the selected field puts the cursor there")
            << QStringLiteral("%0% the") << 1 << QStringList{"tapStart:1", "type:new "}
            << QStringList{"Call", "new the"} << QList<int>{0, -2} << 1 << none << false;
        QTest::newRow("tapping another field puts the cursor there")
            << QStringLiteral("%0% the") << 0 << QStringList{"tapStart:1", "type:new "}
            << QStringList{"Call", "new the"} << QList<int>{0, -2} << 1 << none << false;
        QTest::newRow("tapping the when field")
            << callWhen << 0 << QStringList{"tap:1"} << QStringList{"Call", "@"} << QList<int>{0, 2} << 1
            << QStringList{"repeatedlyWhenLineEditSelected"} << false;
        // Each free word is a field of its own here, so "y" starts at index 2. When the emptied
        // "x" is dropped, "y" moves to index 1, and the selection has to move with it.
        QTest::newRow("tapping another field drops an empty free field")
            << QStringLiteral("%0% x y") << 1 << QStringList{"Backspace", "tap:2"} << QStringList{"Call", "y"}
            << QList<int>{0, -2} << 1 << none << false;
        // The empty free field is not reused: it goes, and a new field of type 1 takes its place,
        // as the types 0 and 1 show.
        QTest::newRow("tapping right of the last field replaces an empty free field")
            << callWord << 1 << QStringList{"Backspace", "tapRightOfLast"} << QStringList{"Call", ""}
            << QList<int>{0, 1} << 1 << none << false;
        // The first press deletes the "x", the second removes the field that is now empty.
        QTest::newRow("the backspace button acts as the key")
            << callWord << 1 << QStringList{"backspaceButton", "backspaceButton"} << QStringList{"Call"}
            << QList<int>{0} << 0 << none << false;
    }

    void shouldFollowKeysAndTaps()
    {
        QFETCH(QString, format);
        QFETCH(int, select);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, types);
        QFETCH(int, selected);
        QFETCH(QStringList, emitted);
        QFETCH(bool, datesCleared);

        // Only the action needs a stored value. Free words stand in the format string itself, and
        // the date comes from the task.
        const int id = storeTodo(format, format.contains("%0%") ? QStringList{"0=Call"} : QStringList());
        todo = pool()->todoById(id);
        row->setTodo(todo);
        QVERIFY(host->showActive());
        // Selecting happens before the recording starts, so the signals it may emit are not among
        // the expected ones.
        if (select >= 0)
            row->selectLineEdit(select);
        QStringList* seen = recordSignals(row, host);
        for (const QString& step : steps)
            run(step);

        // Filled in after the steps, because a typed date changes what readableDate() returns.
        texts.replaceInStrings(QStringLiteral("@"), todo->readableDate());
        QCOMPARE(textsOf(*row), texts);
        QCOMPARE(typesOf(*row), types);
        QCOMPARE(row->selectedIndex(), selected);
        QCOMPARE(*seen, emitted);
        QCOMPARE(hasNoDate(todo), datesCleared);
        // The stored task has one alarm, which must go together with the dates and stay as long as
        // they do.
        QCOMPARE(todo->alarms->size(), datesCleared ? 0 : 1);
    }

    void shouldRetypeTheEmptySelectedFieldFromItsMenu()
    {
        row->setTodo(pool()->todoById(storeTodo(QStringLiteral("%0%"), {"0=Call"})));
        QVERIFY(host->showActive());
        run("Right");
        QCOMPARE(row->selectedIndex(), 1);
        QStringList offered;
        int rowHeight = 0;
        // The texts and the height are read while the menu is open. The choice is triggered only
        // after the loop and after closing, because it changes the field's type and with it the
        // actions the fields offer.
        MenuWatcher picker([&offered, &rowHeight](QMenu* menu) {
            QAction* chosen = nullptr;
            rowHeight = menu->actionGeometry(menu->actions().value(0)).height();
            for (QAction* action : menu->actions()) {
                offered << action->text();
                if (action->text() == QLatin1String("place"))
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        // The first Right has selected the new field, and a tap on a selected, empty field opens
        // its menu.
        run("tap:1");
        // The menu names the types as the settings do; the field shows the placeholder.
        QCOMPARE(offered, (QStringList{"contact", "when", "place"}));
        QVERIFY2(rowHeight >= 70, qPrintable(QString::number(rowHeight)));
        QCOMPARE(row->lineEditAt(1)->label(), QStringLiteral("<place>"));
        QCOMPARE(row->fieldTypeAt(1), 3);
        QCOMPARE(row->selectedIndex(), 1);
        // The other fields no longer offer the place: the menus follow the row.
        QCOMPARE(row->lineEditAt(0)->actions().size(), 3);
    }

    void shouldChangeOnlyTheRowWithoutATask()
    {
        // Without a task there is no date to show, so the date field gets its text by hand.
        row->loadFormatString(QStringLiteral("%-1%"));
        row->lineEditAt(0)->setText(QStringLiteral("Today"));
        row->addField(LineEdit::NoType)->setText(QStringLiteral("x"));
        QVERIFY(host->showActive());
        row->selectLineEdit(0);
        QStringList* seen = recordSignals(row, host);
        run("type:y");
        // While typing, the words stand in front of the date.
        QCOMPARE(textsOf(*row), (QStringList{"y Today", "x"}));
        QCOMPARE(*seen, QStringList());
        // Leaving the date field: with no task to date, the words go beside the date.
        run("Left");
        run("Left");
        QCOMPARE(textsOf(*row), (QStringList{"y", "Today", "x"}));
        row->selectLineEdit(1);
        run("clear");
        run("Backspace");
        QCOMPARE(textsOf(*row), (QStringList{"y", "x"}));
        // The signal comes even though there is no task whose dates could be dropped.
        QCOMPARE(*seen, QStringList{"unsetDateTimes"});
        // text() puts a blank after each field, the last one included.
        QCOMPARE(row->text(), QStringLiteral("y x "));
    }

    void shouldScrollAtOnceWhileAFieldGrows()
    {
        row->setTodo(pool()->todoById(storeTodo(QStringLiteral("%0%"), {"0=Call"})));
        QVERIFY(host->showActive());
        run("Right");
        QScrollBar* bar = row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->horizontalScrollBar();
        // The scroll to the new field ends first.
        QTRY_VERIFY(row->findChildren<QPropertyAnimation*>().isEmpty());
        const int before = bar->value();
        // Watching starts once the earlier scroll has ended, so only the moves caused by typing
        // are counted.
        QSignalSpy moved(bar, &QScrollBar::valueChanged);
        run("type:Annabelle Bergstrom-Lindqvist of Uppsala");
        LineEdit* grown = row->lineEditAt(1);
        const int viewport = row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->viewport()->width();
        // How far the row must scroll for the grown field's right end to meet the viewport's right
        // edge, with 15 px before the first field and 15 between the two. With fields of 60 and
        // 700 px in a viewport of 640 that would be 15 + 60 + 15 + 700 - 640 = 150, and the row
        // would first ask for 154.
        const int need = 15 + row->lineEditAt(0)->width() + 15 + grown->width() - viewport;
        QVERIFY(need > before);
        // Set at once (no animation) as the field grew; the layout may then clamp it to
        // the content's end, which keeps the caret in sight.
        QVERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().first().toInt(), bar->value());
        QVERIFY(moved.contains(QVariantList{need + 4}));
        QVERIFY2(bar->value() >= need, qPrintable(QStringLiteral("%1 %2 %3").arg(bar->value()).arg(need).arg(bar->maximum())));
    }

    // A task of many words, opened as the editor opens it: the row, then the first field.
    QScrollBar* openLongTask()
    {
        row->setTodo(pool()->todoById(storeTodo(
            QStringLiteral("%0% %1% and then the long walk along the harbour to the old lighthouse %-1%"),
            {"0=Call", "1=Annabelle Bergstrom"})));
        row->selectLineEdit(0);
        if (!host->showActive())
            return nullptr;
        QScrollBar* bar = row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->horizontalScrollBar();
        // The row counts as settled when no animation object is left under it. Null is returned on
        // failure, since QVERIFY cannot leave a function that returns a value; callers check the
        // result.
        const bool settled = QTest::qWaitFor([this] { return row->findChildren<QPropertyAnimation*>().isEmpty(); }, 10000);
        return settled ? bar : nullptr;
    }

    void shouldShowTheStartOfAReopenedRow()
    {
        QScrollBar* bar = openLongTask();
        QVERIFY(bar);
        QCOMPARE(row->selectedIndex(), 0);
        QCOMPARE(bar->value(), 0);
        // Without this length a position of 0 would prove nothing, as a short row cannot scroll.
        QVERIFY(bar->maximum() > 200); // the row is longer than the screen
        const QWidget* viewport = row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->viewport();
        QVERIFY(viewport->rect().contains(row->lineEditAt(0)->mapTo(viewport, QPoint(0, 0))));
    }

    // Drags the finger along the row from one x to another at a finger's pace and waits
    // until the row stands still again.
    bool dragAlongRow(int fromX, int toX)
    {
        const int y = host->centreOf(0).y();
        QWindow* w = window();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(fromX, y));
        // From 600 to 180 this makes 12 moves of 35 px, 16 ms apart. Multiplying before dividing
        // keeps the rounding small and makes the last move end exactly at toX.
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(w, QPoint(fromX + (toX - fromX) * i / 12, y), 16);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(toX, y), 16);
        // The row may glide on after the release, so its position is final only when the scroller
        // is inactive.
        QScroller* scroller = QScroller::scroller(row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->viewport());
        return QTest::qWaitFor([scroller] { return scroller->state() == QScroller::Inactive; }, 10000);
    }

    void shouldScrollByDraggingWithoutSelecting()
    {
        QScrollBar* bar = openLongTask();
        QVERIFY(bar);
        QVERIFY(dragAlongRow(600, 180));
        QVERIFY2(bar->value() > 100, qPrintable(QString::number(bar->value())));
        QCOMPARE(row->selectedIndex(), 0);
        QCOMPARE(row->lineEditAt(0)->text(), QStringLiteral("Call"));

        // Dragged back, the start shows again. Whether a drag ends in a glide depends on
        // how the finger left the screen, which a busy machine blurs: drag until it shows,
        // as a user would, every drag bringing the start nearer (by 500 px without a glide).
        const int drags = bar->value() / 500 + 1;
        // From 1100 px the limit is 1100 / 500 + 1 = 3 drags; a glide may bring the start into
        // view sooner, which ends the loop. A drag that brings no progress fails at once.
        for (int drag = 0; drag < drags && bar->value() > 0; ++drag) {
            const int before = bar->value();
            QVERIFY(dragAlongRow(180, 720));
            QVERIFY2(bar->value() < before, qPrintable(QString::number(bar->value())));
        }
        QCOMPARE(bar->value(), 0);
        QCOMPARE(row->selectedIndex(), 0);
    }

    // A task whose long field is wider than the row, shown from its start (as after a
    // drag back) with the field at select selected; the long field.
    LineEdit* openLongTitle(const QString& format, int select)
    {
        const QString title = QStringLiteral("Ask the landlord about the broken heating in the upstairs flat before Friday");
        // Both values are stored for either format; with "%0%" alone the contact's value is simply
        // not shown.
        row->setTodo(pool()->todoById(storeTodo(format, {"0=" + title, "1=Anna"})));
        if (!host->showActive())
            return nullptr;
        row->selectLineEdit(select);
        if (!QTest::qWaitFor([this] { return row->findChildren<QPropertyAnimation*>().isEmpty(); }, 10000))
            return nullptr;
        // Set after the animations have ended, or a running one would move the row away from its
        // start again.
        scrollBar()->setValue(0);
        // The title is looked up by its text because its index depends on the format: 0 for "%0%",
        // 1 for "%1% %0%".
        for (int i = 0; i < row->lineEditCount(); ++i) {
            if (row->lineEditAt(i)->text() == title)
                return row->lineEditAt(i);
        }
        return nullptr;
    }

    // A slot that returns a value is not run as a test, so this helper can stand among them.
    QScrollBar* scrollBar() const
    {
        return row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->horizontalScrollBar();
    }

    // The caret's rectangle is in the field's coordinates and is mapped to the viewport. Its
    // centre decides, so a caret cut off by a pixel at the edge still counts as seen.
    bool caretInSight(const LineEdit* field) const
    {
        const QWidget* viewport = row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->viewport();
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return viewport->rect().contains(field->mapTo(viewport, caret.center()));
    }

    void shouldKeepTheCaretOfATapInSight_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("select");
        QTest::newRow("the selected field") << "%0%" << 0;
        QTest::newRow("another field") << "%1% %0%" << 0;
    }

    void shouldKeepTheCaretOfATapInSight()
    {
        QFETCH(QString, format);
        QFETCH(int, select);
        LineEdit* title = openLongTitle(format, select);
        QVERIFY(title);
        // The title has to be much wider than the row: scrolling to its end, right for a field
        // selected by key, would then carry the tapped place out of sight.
        QVERIFY(title->width() > 2 * row->width());
        // Inside a word near the row's left end, far from the field's end.
        const QPoint at(260, host->centreOf(0).y());
        QVERIFY(title->rect().contains(title->mapFrom(host, at)));
        // Worked out before the tap, because a scroll caused by it would put another letter under
        // the same point.
        const int position = title->cursorPositionAt(title->mapFrom(host, at));
        tap(at);
        // A scroll may start a moment after the tap. Without this pause the next check could pass
        // before an animation exists.
        QTest::qWait(100);
        QTRY_VERIFY(row->findChildren<QPropertyAnimation*>().isEmpty());
        QCOMPARE(row->lineEditAt(row->selectedIndex()), title);
        QCOMPARE(title->cursorPosition(), position);
        // A selection left over here would be replaced by the letters typed below.
        QVERIFY(!title->hasSelectedText());
        QVERIFY(caretInSight(title));

        // The letters typed there show where they go.
        run("type:XY");
        QCOMPARE(title->text().mid(position, 2), QStringLiteral("XY"));
        QVERIFY(caretInSight(title));
    }

    void shouldScrollByADragWithoutMovingTheCaret_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("from the selected field") << "%0%";
        QTest::newRow("from another field") << "%1% %0%";
    }

    void shouldScrollByADragWithoutMovingTheCaret()
    {
        QFETCH(QString, format);
        LineEdit* title = openLongTitle(format, 0);
        QVERIFY(title);
        const int y = host->centreOf(0).y();
        // With the other format the first field is the contact and stays selected, so the drag
        // starts on a field that is not selected.
        if (row->lineEditAt(0) == title)
            tap(QPoint(200, y)); // the caret somewhere in the title
        QVERIFY(QTest::qWaitFor([this] { return row->findChildren<QPropertyAnimation*>().isEmpty(); }, 10000));
        // What must not change is noted after the tap and its scroll have settled; noted earlier,
        // the tap's own effects would be taken for the drag's.
        const int selected = row->selectedIndex();
        const int cursor = row->lineEditAt(selected)->cursorPosition();
        const QString selectedText = row->lineEditAt(selected)->selectedText();
        const int scrolled = scrollBar()->value();

        // The finger rests on the title before it moves, long enough for the row to take
        // the press.
        QWindow* w = window();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(560, y));
        QTest::qWait(400);
        // Twelve moves of 30 px take the finger from 560 to 200, where it is released.
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(w, QPoint(560 - i * 30, y), 16);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, y), 16);
        QTRY_COMPARE(QScroller::scroller(row->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->viewport())->state(),
                     QScroller::Inactive);
        // The finger covers 360 px; asking for only 100 leaves room for the distance the scroller
        // needs before it takes the drag.
        QVERIFY2(scrollBar()->value() > scrolled + 100, qPrintable(QString::number(scrollBar()->value())));
        QCOMPARE(row->selectedIndex(), selected);
        QCOMPARE(row->lineEditAt(selected)->cursorPosition(), cursor);
        QCOMPARE(row->lineEditAt(selected)->selectedText(), selectedText);
    }

    void shouldMarkOnlyASelectedField()
    {
        row->setTodo(pool()->todoById(storeTodo(QStringLiteral("%0% x"), {"0=Call"})));
        QVERIFY(host->showActive());
        auto* marker = row->findChild<QLabel*>(QStringLiteral("marker"));
        // Grabbing lays out and paints the host at once, so the marker's place is up to date when
        // it is read.
        host->grab();
        QVERIFY(marker->isVisible());
        // Nothing was selected by hand: on showing a task the row has selected its last field,
        // here the "x".
        const LineEdit* selected = row->lineEditAt(1);
        QCOMPARE(marker->geometry().center().x(),
                 selected->mapTo(row, QPoint(selected->width() / 2, 0)).x());
        // QRect's bottom() is the last pixel row inside it, so a marker on the row's lower edge
        // ends at height - 1.
        QCOMPARE(marker->geometry().bottom(), row->height() - 1);

        row->loadFormatString(QString());
        host->grab();
        QVERIFY(!marker->isVisible());
    }

    // Hiding lets go of the task as well as the fields, so showing the host again gives a lone
    // empty action field and not the old task. To go on with a task, setTodo() has to be called
    // again.
    void shouldDropEverythingWhenHidden()
    {
        row->setTodo(pool()->todoById(storeTodo(QStringLiteral("%0% x"), {"0=Call"})));
        QVERIFY(host->showActive());
        host->hide();
        QCOMPARE(row->lineEditCount(), 0);
        QCOMPARE(row->selectedIndex(), -1);
        QVERIFY(!row->todo());
        QVERIFY(host->showActive());
        QCOMPARE(typesOf(*row), QList<int>{0});
    }
};

QTEST_MAIN(FieldRowInputTest)
#include "fieldrowinputtest.moc"
