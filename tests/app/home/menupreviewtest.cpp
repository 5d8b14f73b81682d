// The home tiles: their lines, texts and painting.
#include "MenuPreview.h"
#include "MenuPreviewLabel.h"
#include "Todo.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using Tavix::Todo;

namespace {

// The caller owns the task. A tile gets the plain pointer, so the task has to live as long as the
// tile may use it. The note comes first because most tests here need no title.
std::unique_ptr<Todo> task(const QString& note, const QString& title = QString())
{
    auto todo = std::make_unique<Todo>(nullptr);
    todo->note = note;
    todo->format_string = title;
    return todo;
}

// The order the lines are filled and styled in: the screen test fills them before the
// window shows; the running program shows the home first and fills it when the store's
// query ends, under the application's style sheet.
enum Order { FilledBeforeShow, FilledAfterShow, RestyledAfterFill };

} // namespace

// These tests need no store and no home: the tasks are made directly and handed to a tile or a
// label.
class MenuPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldGiveATasksOneLineText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << "Call Anna" << "Note" << "Call Anna";
        QTest::newRow("note without title") << "" << "Buy milk" << "Buy milk";
        QTest::newRow("nothing") << "" << "" << "no text";
        QTest::newRow("30 characters") << QString(30, 'a') << "" << QString(30, 'a');
        // 30 characters still fit whole. Of 40, the first 29 are kept and " ..." follows, which
        // makes 33 in all.
        QTest::newRow("40 characters") << QString(40, 'a') << "" << QString(29, 'a') + " ...";
    }

    void shouldGiveATasksOneLineText()
    {
        QFETCH(QString, title);
        QFETCH(QString, note);
        QFETCH(QString, text);
        auto todo = task(note, title);
        QCOMPARE(todoDisplayText(todo.get(), MenuPreview::TodoTextLength), text);
    }

    void shouldCutLongLinesAndNarrowLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("painted");
        // Has the shape of a task's text after it was cut once: 29 letters and " ...". The label
        // cuts it again to 22 letters and "...", so the first dots disappear.
        const QString long40 = QString(29, 'b') + " ...";
        QTest::newRow("short, wide") << "Buy milk" << 296 << "Buy milk" << "Buy milk";
        QTest::newRow("long, wide") << long40 << 296 << QString(22, 'b') + "..." << QString(22, 'b') + "...";
        // The longest text here that stays whole, at a width of 250. The next row is one pixel
        // narrower and is painted shortened, so the two rows hold both limits.
        QTest::newRow("22 characters") << QString(22, 'c') << 250 << QString(22, 'c') << QString(22, 'c');
        QTest::newRow("narrow") << "Tasks tomorrow: 3" << 249 << "Tasks tomorrow: 3" << "Tasks...";
    }

    void shouldCutLongLinesAndNarrowLabels()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, shown);
        QFETCH(QString, painted);
        MenuPreviewLabel label;
        label.resize(width, 30);
        label.setText(text);
        // text() and paintedText() are checked apart: in a narrow label the text stays whole and
        // just the painting is shortened.
        QCOMPARE(label.text(), shown);
        QCOMPARE(label.paintedText(), painted);
    }

    // A count line keeps its number whole at every width and at every count a store can
    // reach: the caption gives way first.
    void shouldShowACountWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("caption"); // the caption shown, or empty where it gives way
        QTest::newRow("3, wide") << 3 << 296 << "Tasks this week:";
        QTest::newRow("50000, wide") << 50000 << 296 << "Tasks this week:";
        QTest::newRow("999999, wide") << 999999 << 296 << "Tasks this week:";
        QTest::newRow("50000, narrow") << 50000 << 249 << "Tasks...";
        // With an empty caption the test checks the number alone: it must be drawn whole and fit,
        // whatever is left of the words.
        QTest::newRow("999999, narrow") << 999999 << 160 << "";
        QTest::newRow("999999, small tile") << 999999 << 100 << "";
    }

    void shouldShowACountWhole()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(QString, caption);
        QWidget window;
        window.resize(width + 20, 60);
        auto* tile = new MenuPreview(&window);
        tile->setGeometry(0, 0, width, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tile->setLineCount(1, QStringLiteral("Tasks this week:  "), count);
        MenuPreviewLabel* line = tile->line(1);
        // The line keeps the full caption and number as its text at each width. Only what is drawn
        // gives way.
        QCOMPARE(line->text(), QStringLiteral("Tasks this week:  %1").arg(count));
        const QString number = QString::number(count);
        const QString drawn = line->drawnText();
        QVERIFY2(drawn.endsWith(number), qPrintable(drawn));
        // Measured with the font the line really paints with, which may differ from font(), so the
        // width compared is that of the drawn text.
        const QFontMetrics metrics(line->paintedFont(), line);
        QVERIFY2(metrics.horizontalAdvance(drawn) <= line->contentsRect().width(), qPrintable(drawn));
        // Where the line has room, the caption stays as a line of its width shows it.
        if (!caption.isEmpty())
            QCOMPARE(drawn.chopped(number.size()).trimmed(), caption);
    }

    void shouldShowTheFirstThreeTasksAdded()
    {
        MenuPreview tile;
        tile.setColor(QColor(178, 130, 68));
        QCOMPARE(tile.line(0)->color, QColor(178, 130, 68));
        std::vector<std::unique_ptr<Todo>> tasks;
        for (const char* note : {"One", "Two", "Three", "Four", "Five"}) {
            // The vector keeps the tasks alive while the tile holds plain pointers to them.
            tasks.push_back(task(note));
            tile.addTodo(tasks.back().get());
        }
        QCOMPARE(tile.count(), 5);
        // It keeps the tasks on its lines only.
        QCOMPARE(tile.todos(), (QList<Todo*>{tasks[0].get(), tasks[1].get(), tasks[2].get()}));
        // The names checked below are three, so a larger LineCount would need more of them here.
        for (int i = 0; i < MenuPreview::LineCount; ++i) {
            QCOMPARE(tile.line(i)->text(), QString::fromLatin1(QList<const char*>{"One", "Two", "Three"}.at(i)));
            // The lines had the tile's colour before, as checked above. A line that holds a task
            // turns white.
            QCOMPARE(tile.line(i)->color, QColor(Qt::white));
            QVERIFY(tile.line(i)->iconVisible);
        }

        tile.clear();
        QCOMPARE(tile.count(), 0);
        QVERIFY(tile.todos().isEmpty());
        for (int i = 0; i < MenuPreview::LineCount; ++i) {
            QVERIFY(tile.line(i)->text().isEmpty());
            QVERIFY(!tile.line(i)->iconVisible);
        }
    }

    void shouldShowEveryLineWholeAtOneSize_data()
    {
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<int>("order");
        // Just two notes, so the third line stays empty. It is still checked with the others and
        // must have the same size.
        const QStringList shortNotes{"Water the plants", "Book the dentist"};
        const QStringList longNotes{"Team stand-up", "Send the quarterly report to Jonas", "Renew the car insurance policy"};
        // The order is passed as an int because the enum is not registered as a type that QFETCH
        // can read.
        QTest::newRow("short lines keep the tile's size") << shortNotes << false << int(FilledBeforeShow);
        QTest::newRow("a long line makes all three smaller") << longNotes << true << int(FilledBeforeShow);
        QTest::newRow("filled once shown") << longNotes << true << int(FilledAfterShow);
        QTest::newRow("a style sheet polished after the fill") << longNotes << true << int(RestyledAfterFill);
        QTest::newRow("short lines restyled") << shortNotes << false << int(RestyledAfterFill);
    }

    void shouldShowEveryLineWholeAtOneSize()
    {
        QFETCH(QStringList, notes);
        QFETCH(bool, smaller);
        QFETCH(int, order);
        QWidget window;
        window.resize(320, 130);
        auto* tile = new MenuPreview(&window);
        tile->setGeometry(12, 12, 296, 105);
        std::vector<std::unique_ptr<Todo>> tasks;
        auto fill = [&]() {
            for (const QString& note : notes) {
                tasks.push_back(task(note));
                tile->addTodo(tasks.back().get());
            }
        };
        if (order == FilledBeforeShow)
            fill();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (order != FilledBeforeShow)
            fill();
        QCoreApplication::processEvents();
        // The first line as it looks once fitted, kept for comparison after the style sheet is
        // set.
        const QImage fitted = tile->line(0)->grab().toImage();
        if (order == RestyledAfterFill) {
            // A style sheet that names a size puts every line back at it when it polishes.
            window.setStyleSheet(QStringLiteral("QLabel { font-size: 16pt; }"));
            // Lets the style sheet's polish and the repaint happen first. The picture must then
            // equal the earlier one, so the 16 points named by the sheet must not show.
            QCoreApplication::processEvents();
            QCOMPARE(tile->line(0)->grab().toImage(), fitted);
        }
        const int size = tile->line(0)->pointSize();
        // 16 points is the tile's own size. Short lines keep it, and a long one brings it down.
        QCOMPARE(size < 16, smaller);
        for (int i = 0; i < MenuPreview::LineCount; ++i) {
            const MenuPreviewLabel* line = tile->line(i);
            QCOMPARE(line->pointSize(), size);
            // font() may hold the size set by a style sheet, so the width is measured with a copy
            // set to the size the line reports.
            QFont drawn = line->font();
            drawn.setPointSize(line->pointSize());
            QVERIFY2(QFontMetrics(drawn).horizontalAdvance(line->text()) <= line->contentsRect().width(),
                     qPrintable(line->text()));
        }
    }

    void shouldPaintItsTextureAndItsLines()
    {
        MenuPreview tile;
        tile.resize(296, 105);
        // Much smaller than the tile, so the pixel checked at height 100 has the texture's colour
        // only if the texture is repeated.
        QPixmap texture(10, 10);
        texture.fill(QColor(20, 40, 90));
        tile.setTexture(texture);
        QPixmap icon(25, 25);
        icon.fill(QColor(250, 200, 0));
        tile.setIcon(icon);
        auto todo = task("Water the plants");
        tile.addTodo(todo.get());
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));

        const QImage image = tile.grab().toImage();
        // The texture fills the tile; the first line holds the icon and light text.
        QCOMPARE(image.pixelColor(2, 100), QColor(20, 40, 90));
        const QPoint lineOrigin = tile.line(0)->mapTo(&tile, QPoint(0, 0));
        // The point lies inside the icon, whose flat colour differs from both the texture and the
        // text.
        QCOMPARE(image.pixelColor(lineOrigin + QPoint(20, 12)), QColor(250, 200, 0));
        // The search starts at 40, to the right of the icon. The texture has a lightness of 55 and
        // the icon 125, so a value above 200 can only come from the text.
        bool lightText = false;
        for (int x = 40; x < 200 && !lightText; ++x) {
            for (int y = 0; y < tile.line(0)->height() && !lightText; ++y)
                lightText = image.pixelColor(lineOrigin + QPoint(x, y)).lightness() > 200;
        }
        QVERIFY(lightText);
    }

    void shouldReportClicks()
    {
        MenuPreview tile;
        QSignalSpy clicked(&tile, &MenuPreview::previewClicked);
        tile.click();
        // Counted without processing events, so the signal has to be sent during click() itself.
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(MenuPreviewTest)
#include "menupreviewtest.moc"
