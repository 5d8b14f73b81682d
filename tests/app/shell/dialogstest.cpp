/*
 * Checks Dialogs in two ways. With an answerer installed through setAnswerer(), a call takes its
 * reply from the answerer, and requests() holds what was asked. Without one, a real box opens and
 * blocks its caller, so the test queues a zero timer first, which fires inside the box's own event
 * loop, finds the box as the active modal widget, inspects it and presses a button. What the timer
 * sees goes into locals of the test, which are checked once the blocking call has returned. The
 * answerer outlives a single call and is therefore reset after each test.
 */
#include "Dialogs.h"
#include "Screenshots.h"
#include "Startup.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// Asks with the real box of the given kind, offering Yes and No.
QMessageBox::StandardButton ask(Dialogs::Kind kind)
{
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    switch (kind) {
    case Dialogs::Warning: return Dialogs::warning(nullptr, "Warning!", "The interval couldn't be added.", yesNo);
    case Dialogs::Critical: return Dialogs::critical(nullptr, "Tavix", "Cannot load task.", yesNo);
    // Asked without buttons, so the box gets the defaults of question(). The test presses No on
    // it, which works only while those defaults include No.
    case Dialogs::Question: return Dialogs::question(nullptr, "Task cleanup confirmation", "Delete done tasks?");
    default: return Dialogs::information(nullptr, "Warning!", "You have no attachments.", yesNo);
    }
}

// Shows the real box of the request over an empty window of the program, as its screen.
bool showOver(QWidget* screen, const QString& name, const Dialogs::Request& asked, std::unique_ptr<QMessageBox>* box)
{
    screen->setObjectName(name);
    Screenshots::fitUnderFrame(screen);
    screen->show();
    // The box is made only once the screen is exposed. On a timeout *box stays empty, so a caller
    // must check the result before it touches the box.
    if (!QTest::qWaitForWindowExposed(screen))
        return false;
    *box = Dialogs::newMessageBox(screen, asked);
    (*box)->show();
    // The box was opened with show(), which returns at once, so the test goes on and can measure
    // the box while it stands there.
    return QTest::qWaitForWindowExposed(box->get());
}

} // namespace

// A slot whose name ends in _data fills the table for the test of the same name. QtTest then runs
// that test once for each row, with cleanup() after every run.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::prepareApplication(); }
    // Runs after a failed test too. An answerer left behind would reply in place of the next
    // test's real box, and some answerers hold references to locals that are gone by then.
    void cleanup() { Dialogs::setAnswerer({}); }

    // No window manager need draw the title: the box shows it, undecorated, above its words.
    void shouldShowTheTitleInsideAnUndecoratedBox()
    {
        Dialogs::Request asked;
        asked.kind = Dialogs::Question;
        asked.title = QStringLiteral("Tavix background services");
        asked.text = QStringLiteral("Tavix's notification and alarm services need to run a background service program "
                                    "at the device's startup. Do you want to enable the background services? \n"
                                    "You can change this later in the top bar of the Settings menu");
        asked.buttons = QMessageBox::Yes | QMessageBox::No;
        // At the first start the box stands over an empty window of the program.
        QWidget screen;
        // Declared after the screen and so destroyed before it. The other way round, a box that is
        // a child of the screen would be deleted by the screen and then again by this pointer.
        std::unique_ptr<QMessageBox> box;
        QVERIFY(showOver(&screen, QStringLiteral("firstStart"), asked, &box));
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        // The title is found by its object name, so renaming that label in the box breaks this
        // test.
        auto* title = box->findChild<QLabel*>(QStringLiteral("boxTitle"));
        QVERIFY(title);
        QVERIFY(title->isVisible());
        QCOMPARE(title->text(), asked.title);
        QVERIFY(title->font().bold());
        // geometry() is given in the coordinates of the label's parent, so comparing it with the
        // box's rect() relies on the label lying directly in the box.
        QVERIFY(box->rect().contains(title->geometry()));
        // The label must be at least as wide as the whole title set in its bold font on one line,
        // otherwise the title would be cut.
        QVERIFY(title->contentsRect().width() >= title->fontMetrics().horizontalAdvance(asked.title));
        // The label with the message is known only by its text. If none matches, the pointer stays
        // null and the check after the loop fails before anything uses it.
        QLabel* words = nullptr;
        for (QLabel* label : box->findChildren<QLabel*>())
            words = label->text() == asked.text ? label : words;
        QVERIFY(words && words->isVisible());
        // bottom() is the last row inside a rectangle, so a strict "less than" means no overlap: a
        // title at top 10 with height 20 ends at 29, and the words may start at 30.
        QVERIFY(title->geometry().bottom() < words->geometry().top());
        // The button sits in a button box of its own, so its top left corner is first mapped into
        // the message box, where the geometry of the words is given.
        QVERIFY(words->geometry().bottom() < box->button(QMessageBox::Yes)->mapTo(box.get(), QPoint()).y());
        QVERIFY(Screenshots::saveOver(box.get(), &screen, QStringLiteral("MessageBox-first-start.png")));
    }

    // A box of many words (a long reason from the store) stays whole inside the phone's
    // screen under its bar: wider, it takes fewer lines.
    void shouldKeepABoxOfManyWordsWithinTheScreen()
    {
        Dialogs::Request asked;
        asked.kind = Dialogs::Warning;
        asked.title = QStringLiteral("Warning!");
        // The filler sentence replaces %1 three times over, which makes the text longer still. The
        // file paths have no spaces, so they are also hard to break into lines.
        asked.text = QStringLiteral(
            "Tavix cannot write your changes into the task store: The database file "
            "\"/home/user/.tavix/tavix_db.sqlite\" cannot be written: a named pipe is at "
            "/home/user/.tavix/tavix_db.sqlite-journal, which SQLite would open with it; it is left as it is, "
            "and nothing is written until it is gone. It tries again at the next change; what is not written "
            "when Tavix closes is lost. %1").arg(QString(QStringLiteral("More words of the reason. ")).repeated(3));
        asked.buttons = QMessageBox::Ok;
        QWidget screen;
        std::unique_ptr<QMessageBox> box;
        QVERIFY(showOver(&screen, QStringLiteral("home"), asked, &box));
        // Both rectangles are frame geometries in global coordinates, so they can be compared
        // directly. Only the vertical extent is checked, and the message prints both rectangles
        // whole.
        const QRect within = screen.frameGeometry();
        const QRect shown = box->frameGeometry();
        QVERIFY2(shown.height() <= within.height() && shown.top() >= within.top() && shown.bottom() <= within.bottom(),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 over screen %5,%6 %7x%8")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(within.x()).arg(within.y()).arg(within.width()).arg(within.height())));
        QVERIFY(Screenshots::saveOver(box.get(), &screen, QStringLiteral("MessageBox-many-words.png")));
    }

    // An invalid QVariant stands for "no reply". Buttons travel as plain int and are cast back in
    // the test. Together the rows fix the order of choice: an offered reply, then the default
    // button, then No or Cancel.
    void shouldAnswerMessageBoxesThroughTheAnswerer_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("result");
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        QTest::newRow("offered button") << QVariant(int(QMessageBox::Yes)) << yesNo
                                        << int(QMessageBox::NoButton) << int(QMessageBox::Yes);
        // Ok is not among Yes and No, so the reply is dropped. With no default button given, the
        // answer becomes No.
        QTest::newRow("button not offered falls back to No")
            << QVariant(int(QMessageBox::Ok)) << yesNo << int(QMessageBox::NoButton)
            << int(QMessageBox::No);
        // The default, Yes, wins here over No, which the row above gets from the same two buttons
        // without a default.
        QTest::newRow("no reply takes the default") << QVariant() << yesNo
                                                    << int(QMessageBox::Yes) << int(QMessageBox::Yes);
        // There is neither a default nor a No to fall back on, and Cancel is taken rather than Ok.
        QTest::newRow("no reply prefers Cancel")
            << QVariant() << int(QMessageBox::Ok | QMessageBox::Cancel)
            << int(QMessageBox::NoButton) << int(QMessageBox::Cancel);
    }

    void shouldAnswerMessageBoxesThroughTheAnswerer()
    {
        QFETCH(QVariant, reply);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, result);
        // The lambda refers to the local reply and stays installed when the test returns. It must
        // not be called after that, which cleanup() sees to.
        Dialogs::setAnswerer([&](const Dialogs::Request&) { return reply; });
        const auto answer = Dialogs::question(nullptr, "Delete confirmation", "Delete?",
                                              QMessageBox::StandardButtons(buttons),
                                              QMessageBox::StandardButton(defaultButton));
        QCOMPARE(int(answer), result);
        // A count of one in every row also means that the requests of the row before have been
        // dropped by the time this one asks.
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().first().title, QString("Delete confirmation"));
        QCOMPARE(Dialogs::requests().first().kind, Dialogs::Question);
    }

    void shouldKeepTheRequestsInOrder()
    {
        // The replies don't matter here. An answerer is installed so that both calls return
        // without a real box that would wait for a press.
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(); });
        Dialogs::warning(nullptr, "Warning!", "first");
        Dialogs::information(nullptr, "Note", "second");
        // A copy of the list, so the checks below read one fixed state.
        const auto asked = Dialogs::requests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).text, QString("first"));
        QCOMPARE(asked.at(0).kind, Dialogs::Warning);
        QCOMPARE(asked.at(1).text, QString("second"));
    }

    // The real box of every kind: no stock picture beside its words, and the answer is the
    // button the user pressed.
    void shouldShowTheRealBoxWithoutAStockIcon_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("information") << int(Dialogs::Information);
        QTest::newRow("warning") << int(Dialogs::Warning);
        QTest::newRow("critical") << int(Dialogs::Critical);
        QTest::newRow("question") << int(Dialogs::Question);
    }

    void shouldShowTheRealBoxWithoutAStockIcon()
    {
        QFETCH(int, kind);
        // Starts out as a failure. Only a timer that really finds the box clears it, so a call
        // that opens no box can't pass unnoticed.
        QString problem = QStringLiteral("no box ran");
        // Must be queued before ask(), which blocks until the box closes. The timer then fires in
        // the event loop of the box.
        QTimer::singleShot(0, this, [&problem]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            problem.clear();
            // QMessageBox can carry a picture as a standard icon or as a pixmap of its own, so
            // both are looked at. The loop below also catches one put straight into a label.
            if (box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull())
                problem = QStringLiteral("the box has an icon");
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->pixmap(Qt::ReturnByValue).isNull())
                    problem = QStringLiteral("a label shows a picture");
            }
            // Pressing No ends the box and lets ask() return, so it comes after the inspection.
            // Every kind has to offer No, since button() returns null for a button that isn't
            // there.
            box->button(QMessageBox::No)->click();
        });
        const auto answer = ask(Dialogs::Kind(kind));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(answer, QMessageBox::No);
    }

    void shouldCloseAnUnansweredBoxOnItsOwn_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("result");
        QTest::newRow("ok alone") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("yes and no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
    }

    // A box that closes itself ends as if its fallback button was pressed, and not before
    // it was shown.
    void shouldCloseAnUnansweredBoxOnItsOwn()
    {
        QFETCH(int, buttons);
        QFETCH(int, result);
        bool shown = false;
        // This timer only looks and presses nothing: the box has to end by itself. If no box is
        // up, shown stays false and the check after the call fails.
        QTimer::singleShot(0, this, [&shown]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            shown = box && box->isVisible();
        });
        Dialogs::Request notice;
        notice.kind = Dialogs::Critical;
        notice.title = QStringLiteral("Tavix");
        notice.text = QStringLiteral("Tavix is already running but does not answer.");
        notice.buttons = QMessageBox::StandardButtons(buttons);
        // messageBox() blocks for about this long, 200 ms. Without the box closing itself, the
        // call would wait for a press that never comes.
        notice.closeAfterMs = 200;
        QCOMPARE(int(Dialogs::messageBox(nullptr, notice)), result);
        QVERIFY(shown);
        // A modal box left open would block the other windows and be taken for the box of a later
        // test.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The buttons read as plain words: no "&" of an access key, which the box would show
    // as an underlined letter.
    void shouldShowTheButtonsWordsPlain_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("yes and no") << int(QMessageBox::Yes | QMessageBox::No) << QStringList{"Yes", "No"};
        QTest::newRow("to all") << int(QMessageBox::YesToAll | QMessageBox::NoToAll)
                                << QStringList{"Yes to All", "No to All"};
        QTest::newRow("ok and cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << QStringList{"OK", "Cancel"};
        QTest::newRow("save, discard, close")
            << int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Close)
            << QStringList{"Save", "Discard", "Close"};
    }

    void shouldShowTheButtonsWordsPlain()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, words);
        QStringList shown;
        // The texts are read with any "&" still in them, so an access key makes a word differ from
        // the expected one, as "&Yes" does from "Yes".
        QTimer::singleShot(0, this, [&shown]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* button : box->buttons())
                shown.append(button->text());
            // Any button will do to end the box, because the answer isn't used.
            box->buttons().first()->click();
        });
        Dialogs::question(nullptr, "Delete", "Delete this task?", QMessageBox::StandardButtons(buttons));
        // The order of the buttons depends on the platform's layout, so both lists are sorted:
        // "Yes", "No" is compared as "No", "Yes".
        shown.sort();
        words.sort();
        QCOMPARE(shown, words);
    }

    void shouldConfirmInputOnlyWithAValidAnswer_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("item");
        QTest::newRow("listed item") << QVariant("Mail to") << true << "Mail to";
        QTest::newRow("unlisted item") << QVariant("Fly to") << false << "";
        QTest::newRow("cancelled") << QVariant() << false << "";
    }

    void shouldConfirmInputOnlyWithAValidAnswer()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, confirmed);
        QFETCH(QString, item);
        Dialogs::setAnswerer([&](const Dialogs::Request&) { return reply; });
        // Starts as the opposite of what is expected, so a call that never writes it fails the
        // check.
        bool ok = !confirmed;
        QCOMPARE(Dialogs::getItem(nullptr, "Action", "Pick", {"Call", "Mail to"}, 0, &ok), item);
        QCOMPARE(ok, confirmed);
        // The request carries the item at the current index, here 0, as its preset value.
        QCOMPARE(Dialogs::requests().first().value, QString("Call"));

        // Free text has no list to match, so each valid reply is confirmed: "Fly to", refused by
        // getItem() above, is accepted here.
        QCOMPARE(Dialogs::getText(nullptr, "Name", "Enter", "x", &ok),
                 reply.isValid() ? reply.toString() : QString());
        QCOMPARE(ok, reply.isValid());
    }

    // Typed or chosen input comes in the program's own box: undecorated, its title inside,
    // the theme's look, buttons a finger can hit.
    void shouldAskForInputInTheProgramsOwnBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("item") << int(Dialogs::ItemInput);
        QTest::newRow("text") << int(Dialogs::TextInput);
        QTest::newRow("number") << int(Dialogs::IntInput);
    }

    void shouldAskForInputInTheProgramsOwnBox()
    {
        QFETCH(int, kind);
        QWidget screen;
        Screenshots::fitUnderFrame(&screen);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QString problem = QStringLiteral("no box ran");
        // Inside the box the checks only note a problem and go on. A QVERIFY would leave just this
        // lambda, skip the reject() at its end and keep the box open with the test blocked behind
        // it. A later finding overwrites an earlier one.
        QTimer::singleShot(0, this, [&problem, &screen, kind]() {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            problem.clear();
            // The title is recognised as bold rich text at the start of a visible label, so title
            // and prompt may share one label.
            bool titled = false;
            for (QLabel* label : box->findChildren<QLabel*>())
                titled = titled || (label->isVisible() && label->text().startsWith(QStringLiteral("<b>Append field</b>")));
            if (!(box->windowFlags() & Qt::FramelessWindowHint))
                problem = QStringLiteral("the box is decorated");
            else if (!titled)
                problem = QStringLiteral("the box has no title inside");
            else if (box->styleSheet().isEmpty())
                problem = QStringLiteral("the box has the platform's look");
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->height() < 44)
                    problem = QStringLiteral("the button %1 is %2 px high").arg(button->text()).arg(button->height());
            }
            // A field a finger can reach, with room for a line of words, and a chooser's
            // drop-down mark whole inside it.
            for (QWidget* field : box->findChildren<QWidget*>()) {
                const bool input = qobject_cast<QComboBox*>(field) || qobject_cast<QLineEdit*>(field)
                    || qobject_cast<QAbstractSpinBox*>(field);
                // An editable chooser and a spin box hold a line edit of their own. Only fields
                // lying directly in the box are measured, so these inner ones are passed over.
                if (!input || !field->isVisible() || field->parentWidget() != box)
                    continue;
                if (field->width() < 400)
                    problem = QStringLiteral("the field is %1 px wide").arg(field->width());
                if (auto* chooser = qobject_cast<QComboBox*>(field)) {
                    // initFrom() fills in the state common to all widgets but knows nothing of
                    // combo boxes, so editable is set by hand. The style may place the mark
                    // differently for an editable chooser.
                    QStyleOptionComboBox option;
                    option.initFrom(chooser);
                    option.editable = chooser->isEditable();
                    const QRect mark = chooser->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                        QStyle::SC_ComboBoxArrow, chooser);
                    // The mark is given in the chooser's coordinates. One 32 px wide at 370 in a
                    // 400 px field would end at 402 and so fail.
                    if (mark.width() < 32 || !chooser->rect().contains(mark))
                        problem = QStringLiteral("the drop-down mark is %1 px wide at %2 of a %3 px field")
                                      .arg(mark.width()).arg(mark.x()).arg(chooser->width());
                }
            }
            // The frame is in global coordinates, so the phone's screen is taken to begin at the
            // desktop's origin.
            if (!QRect(0, 0, Screenshots::ScreenWidth, Screenshots::ScreenHeight).contains(box->frameGeometry()))
                problem = QStringLiteral("the box is outside the phone's screen");
            if (kind == Dialogs::ItemInput)
                Screenshots::saveOver(box, &screen, QStringLiteral("InputBox-append-field.png"));
            // Ends the blocking call as cancelled. It comes last because the picture above needs
            // the box still open.
            box->reject();
        });
        // Starts as true, so the cancelled box has to set it to false itself.
        bool ok = true;
        if (kind == Dialogs::ItemInput)
            Dialogs::getItem(&screen, "Append field", "name:", {"call", "mail to"}, 0, &ok, true);
        else if (kind == Dialogs::TextInput)
            Dialogs::getText(&screen, "Append field", "name:", QString(), &ok);
        else
            Dialogs::getInt(&screen, "Append field", "minutes:", 5, 1, 60, 1, &ok);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!ok);
    }

    void shouldTakeATypedItemOnlyFromAnEditableChooser()
    {
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant("Fly to"); });
        bool ok = false;
        QCOMPARE(Dialogs::getItem(nullptr, "Append", "name:", {"Call"}, 0, &ok, true), QString("Fly to"));
        QVERIFY(ok);
        QVERIFY(Dialogs::requests().first().editable);
        // The same reply without the editable flag: "Fly to" isn't in the list, so the result is
        // empty and ok goes from true to false.
        QCOMPARE(Dialogs::getItem(nullptr, "Append", "name:", {"Call"}, 0, &ok), QString());
        QVERIFY(!ok);
    }
};

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DialogsTest)
#include "dialogstest.moc"
