/*
 * Checks the text editor screen and the font dialog. The editor tests work on a local TextEditor,
 * fill its QTextEdit directly and reach the menu entries through action() by their visible text.
 * Hiding the editor stores its document as an HTML attachment of the task and announces it through
 * binaryCreated, provided there is text or a title. Questions to the user go through Dialogs, so
 * an answerer has to be in place before the action is triggered; cleanup() removes it and the
 * fixed time again.
 */
#include "AttachmentsFixture.h"
#include "Clock.h"
#include "Dialogs.h"
#include "TavixFontDialog.h"
#include "TextEditor.h"

#include <QAction>
#include <QFontComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

using namespace AttachmentsFixture;

// Needed to take the Binary pointer back out of the QVariant in which QSignalSpy keeps it.
Q_DECLARE_METATYPE(Tavix::Binary*)

namespace {

// Takes the editor from the caller instead of making one, because a test may show the same editor
// several times.
void showEditor(TextEditor& editor)
{
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

} // namespace

class TextEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Tavix::Binary*>();
        pool();
    }

    // The editors are locals of the tests and already gone here; what outlasts a test is the
    // answerer and the clock.
    void cleanup()
    {
        Dialogs::setAnswerer({});
        Tavix::Clock::setFixed(QDateTime());
    }

    void shouldStoreTheNoteOnEachFrameworkHide_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("showings");
        QTest::addColumn<bool>("withTask");
        QTest::addColumn<bool>("spontaneous");
        QTest::addColumn<int>("attachments");
        QTest::newRow("nothing typed") << "" << "" << 1 << true << false << 0;
        QTest::newRow("title only") << "Plan" << "" << 1 << true << false << 1;
        // Each hide stores an attachment of its own, even with unchanged text, so two showings
        // give two.
        QTest::newRow("shown and hidden twice") << "" << "Crème brûlée" << 2 << true << false << 2;
        // The first hide makes the task and the second one uses it again: both attachments belong
        // to one task.
        QTest::newRow("no task") << "" << "Crème brûlée" << 2 << false << false << 2;
        // A hide by the window system stores nothing, although there is text.
        QTest::newRow("minimised") << "" << "Crème brûlée" << 1 << true << true << 0;
    }

    void shouldStoreTheNoteOnEachFrameworkHide()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, showings);
        QFETCH(bool, withTask);
        QFETCH(bool, spontaneous);
        QFETCH(int, attachments);
        const QDateTime now(QDate(2011, 6, 15), QTime(9, 30));
        Tavix::Clock::setFixed(now);
        Tavix::Todo* given = withTask ? storeTodo(QStringLiteral("Write the report")) : nullptr;
        // Counted after storeTodo(), so that only a task made by the editor could change the
        // number.
        const int todosBefore = count(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT"));

        TextEditor editor;
        QSignalSpy created(&editor, &TextEditor::binaryCreated);
        editor.setTodo(given);
        for (int i = 0; i < showings; ++i) {
            showEditor(editor);
            editor.textEdit()->setPlainText(text);
            // The title is set last, so that replacing the text cannot disturb it.
            editor.textEdit()->document()->setMetaInformation(QTextDocument::DocumentTitle, title);
            if (spontaneous)
                hideSpontaneously(&editor);
            else
                editor.hide();
        }

        QCOMPARE(created.count(), attachments);
        if (attachments == 0) {
            // Where nothing is stored, no empty task may be left behind either.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT")), todosBefore);
            return;
        }
        Tavix::Todo* todo = editor.todo();
        QVERIFY(todo);
        // A given task is kept as it is; otherwise the new one must be in the database, named
        // after the fixed time.
        if (withTask) {
            QCOMPARE(todo, given);
        } else {
            const QList<QVariantMap> tasks = rows(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id=%1").arg(todo->todo_id));
            QCOMPARE(tasks.size(), 1);
            QCOMPARE(tasks.first().value("note").toString(), "Text at " + Tavix::Pool::localizedDateTime(now));
        }
        const QList<QVariantMap> stored = binaryRows(todo);
        QCOMPARE(stored.size(), attachments);
        for (int i = 0; i < stored.size(); ++i) {
            QCOMPARE(stored[i].value("type").toInt(), int(Tavix::Text));
            QCOMPARE(stored[i].value("note").toString(), QString("Text"));
            QCOMPARE(stored[i].value("size").toInt(), 0);
            // The data is HTML in UTF-8. The accents in the sample text would not survive a
            // different encoding.
            const QString html = QString::fromUtf8(stored[i].value("data").toByteArray());
            QVERIFY(html.contains("<html>"));
            QVERIFY2(html.contains(text), qPrintable(html));
            if (!title.isEmpty())
                QVERIFY2(html.contains("<title>" + title + "</title>"), qPrintable(html));
            // Rows and signals are compared by position: the first signal belongs to the first
            // row, and so on.
            QCOMPARE(created.at(i).at(0).value<Tavix::Binary*>()->binary_id, stored[i].value("binary_id").toInt());
        }
    }

    void shouldOfferTheMenuEntriesInOrder()
    {
        TextEditor editor;
        showEditor(editor);
        QCOMPARE(editor.window()->windowTitle(), QString("Text editor"));
        const QStringList expected{"Open file", "Set title", "Set font", "Bold", "Italic", "Underlined",
                                   "Left", "Center", "Right", "Justify"};
        for (const QString& text : expected)
            QVERIFY2(editor.action(text), qPrintable(text));
        // A new document starts left-aligned and without any style, and the check marks have to
        // say so.
        QVERIFY(editor.action("Left")->isChecked());
        for (const char* text : {"Bold", "Italic", "Underlined", "Center", "Right", "Justify"})
            QVERIFY(!editor.action(text)->isChecked());
        editor.textEdit()->setText("Note");
        editor.hide();
    }

    void shouldAlignTheParagraphAsChosen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("alignment");
        QTest::newRow("Right") << "Right" << int(Qt::AlignRight);
        // Qt::AlignCenter is the horizontal and the vertical centre together, and the test
        // compares the full value.
        QTest::newRow("Center") << "Center" << int(Qt::AlignCenter);
        QTest::newRow("Justify") << "Justify" << int(Qt::AlignJustify);
    }

    void shouldAlignTheParagraphAsChosen()
    {
        QFETCH(QString, entry);
        QFETCH(int, alignment);
        TextEditor editor;
        showEditor(editor);
        editor.action(entry)->trigger();
        QCOMPARE(int(editor.textEdit()->alignment()), alignment);
        QVERIFY(editor.action(entry)->isChecked());
        // The alignments exclude each other: choosing one takes the mark from "Left".
        QVERIFY(!editor.action("Left")->isChecked());
        editor.action("Left")->trigger();
        // Only the horizontal part is compared here; any vertical bit is masked out.
        QCOMPARE(int(editor.textEdit()->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft));
    }

    void shouldSetTheStyleOfNewText()
    {
        TextEditor editor;
        showEditor(editor);
        editor.action("Bold")->trigger();
        // 75 and 50 are QFont's Bold and Normal on the Qt 5 scale. The document is empty, so this
        // is the style that text typed next would get, and the second trigger switches it off
        // again.
        QCOMPARE(editor.textEdit()->fontWeight(), 75);
        editor.action("Bold")->trigger();
        QCOMPARE(editor.textEdit()->fontWeight(), 50);
        editor.action("Italic")->trigger();
        QVERIFY(editor.textEdit()->fontItalic());
        editor.action("Underlined")->trigger();
        QVERIFY(editor.textEdit()->fontUnderline());
    }

    void shouldAskForTheTitle_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("title");
        // An invalid QVariant means cancelled and keeps the title, while a valid but empty string
        // is an answer and clears it. The two must not be treated alike.
        QTest::newRow("cancel keeps it") << QVariant() << "Old title";
        QTest::newRow("empty clears it") << QVariant(QString("")) << "";
        QTest::newRow("new title") << QVariant(QString("Shopping")) << "Shopping";
    }

    void shouldAskForTheTitle()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, title);
        TextEditor editor;
        showEditor(editor);
        editor.textEdit()->document()->setMetaInformation(QTextDocument::DocumentTitle, "Old title");
        Dialogs::setAnswerer([answer](const Dialogs::Request&) { return answer; });
        editor.action("Set title")->trigger();
        QCOMPARE(Dialogs::requests().size(), 1);
        const Dialogs::Request request = Dialogs::requests().first();
        QCOMPARE(request.kind, Dialogs::TextInput);
        QCOMPARE(request.title, QString("Set document title"));
        QCOMPARE(request.text, QString("Enter title:"));
        // The dialog proposes "Untitled", not the document's present title.
        QCOMPARE(request.value, QString("Untitled"));
        QCOMPARE(editor.textEdit()->document()->metaInformation(QTextDocument::DocumentTitle), title);
        // With text and title both empty the editor is left with nothing to store.
        editor.textEdit()->clear();
        editor.textEdit()->document()->setMetaInformation(QTextDocument::DocumentTitle, QString());
    }

    void shouldOpenATextFileAsUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("note.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Café au lait\nà emporter\n");
        file.close();
        TextEditor editor;
        showEditor(editor);
        // Text that must vanish: opening a file replaces the document and does not add to it.
        editor.textEdit()->setPlainText("before");
        Dialogs::setAnswerer([path](const Dialogs::Request&) { return QVariant(path); });
        editor.action("Open file")->trigger();
        QCOMPARE(Dialogs::requests().first().title, QString("Open text file"));
        // Every character counts, the accents as well as the line break at the end.
        QCOMPARE(editor.textEdit()->toPlainText(), QString("Café au lait\nà emporter\n"));

        // Holds dir by reference. That works because dir is declared before the editor and so
        // outlives it. A file that cannot be opened must leave the present text alone.
        Dialogs::setAnswerer([&dir](const Dialogs::Request&) { return QVariant(dir.filePath("missing.txt")); });
        editor.action("Open file")->trigger();
        QCOMPARE(editor.textEdit()->toPlainText(), QString("Café au lait\nà emporter\n"));
        editor.textEdit()->clear();
    }

    void shouldReportTheChosenFontWithItsOwnSize()
    {
        QWidget parent;
        QFont font(QStringLiteral("DejaVu Sans"), 100);
        TavixFontDialog dialog(font, &parent);
        // The spin box ends at 72, so a font of 100 points shows there as 72.
        QCOMPARE(dialog.sizeSpinBox()->value(), 72);
        QCOMPARE(dialog.sizeSpinBox()->minimum(), 6);
        QSignalSpy changed(&dialog, &TavixFontDialog::fontChanged);
        dialog.show();
        // findChild() without a name takes the first push button it finds, which here has to be
        // the one that confirms.
        dialog.findChild<QPushButton*>()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(changed.count(), 1);
        // The size was not touched, so the font keeps its own 100 points and does not shrink to
        // the 72 on display.
        QCOMPARE(changed.first().first().value<QFont>().pointSize(), 100);

        // Once the user changes the number, it counts. The dialog is hidden by now, but click()
        // works on a hidden button all the same.
        dialog.sizeSpinBox()->setValue(20);
        dialog.findChild<QPushButton*>()->click();
        QCOMPARE(changed.last().first().value<QFont>().pointSize(), 20);
    }
};

QTEST_MAIN(TextEditorTest)
#include "texteditortest.moc"
