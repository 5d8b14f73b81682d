/*
 * Drives the sketch screen: panning over the canvas, the drawing tools, the menu with its dialogs,
 * and the attachment made on leaving. Each test shows a new Sketch, with a stored task or with
 * none, and where it draws, mouse events go to the inner canvas and pixels are read back from its
 * image. Hiding the sketch is what saves: the drawing comes out as a Binary through binaryCreated
 * and reaches the database when the pool is synchronized. The dialog answers and the fixed clock
 * are shared by all tests, so cleanup() resets them after each one.
 */
#include "AttachmentsFixture.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Sketch.h"
#include "SketchWidget.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

using namespace AttachmentsFixture;

// Lets a QVariant hold this pointer, which is how QSignalSpy keeps the signal's argument and
// value<Tavix::Binary*>() gets it back.
Q_DECLARE_METATYPE(Tavix::Binary*)

namespace {

// Offscreen, QTest::mouseMove reaches no widget: drags are made of events of our own
// whose buttons() hold the left button.
void drag(QWidget* canvas, const QPoint& from, const QPoint& to, const std::function<void()>& midway = {})
{
    // Events sent with sendEvent() are handled before the call returns, so the caller can check
    // the canvas right after the drag.
    QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    // For a drag from (10, 10) to (110, 60) this is (60, 35). The stop in between gives the pen a
    // path of two pieces.
    const QPoint half = (from + to) / 2;
    for (const QPoint& at : {half, to}) {
        // A move is caused by no button, hence NoButton first; the held left button belongs in the
        // second, buttons().
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    // Runs after the last move with the button still down, the one moment when the rubber band has
    // its full size and nothing is final.
    if (midway)
        midway();
    // By the time of a release the button is no longer held, so buttons() is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
}

// True only if every pixel is white. Both images are brought to RGB32 because QImage's comparison
// also looks at the format, and two white images of different formats would count as different.
bool isWhite(const QImage& image)
{
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    return image.convertToFormat(QImage::Format_RGB32) == white;
}

} // namespace

class SketchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sketch> sketch;

    void showSketch(Tavix::Todo* todo)
    {
        sketch.reset(new Sketch);
        sketch->setTodo(todo);
        // The tests work out button places and pan limits from 800 by 480, so a different size
        // here changes their numbers.
        sketch->resize(800, 480);
        sketch->show();
        QVERIFY(QTest::qWaitForWindowExposed(sketch.get()));
    }

    // Clicks a panning arrow and waits until the canvas is at the expected place, since it need
    // not be there as soon as click() returns. The arrow must be enabled: a click on a disabled
    // button does nothing, and a canvas already in place would hide that.
    void tap(QPushButton* button, const QPoint& expected)
    {
        QVERIFY(button->isEnabled());
        button->click();
        QTRY_COMPARE(sketch->canvas()->pos(), expected);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Tavix::Binary*>();
        pool();
    }

    // Takes back the dialog answers and the fixed time even if the test failed halfway, then
    // destroys the sketch.
    void cleanup()
    {
        Dialogs::setAnswerer({});
        Tavix::Clock::setFixed(QDateTime());
        sketch.reset();
    }

    void shouldStartAtTheTopLeftCorner()
    {
        showSketch(storeTodo("Draw"));
        QCOMPARE(sketch->canvas()->size(), QSize(1000, 1000));
        QCOMPARE(sketch->canvas()->pos(), QPoint(0, 0));
        QVERIFY(!sketch->upButton()->isEnabled());
        QVERIFY(!sketch->leftButton()->isEnabled());
        QVERIFY(sketch->downButton()->isEnabled());
        QVERIFY(sketch->rightButton()->isEnabled());
        // The right arrow is 68 wide and keeps 20 from the edge: x is 800 - 20 - 68 = 712. Half of
        // its height of 65 is 32 in whole numbers, so y is 240 - 32 = 208.
        QCOMPARE(sketch->rightButton()->pos(), QPoint(800 - 20 - 68, 480 / 2 - 65 / 2));
        // Centred across the width: 400 - 34 = 366, and 20 below the top.
        QCOMPARE(sketch->upButton()->pos(), QPoint(800 / 2 - 68 / 2, 20));
    }

    void shouldStopPanningAtTheCanvasEdges()
    {
        showSketch(storeTodo("Draw"));
        const int height = sketch->viewport()->height();
        QCOMPARE(sketch->viewport()->width(), 800);
        tap(sketch->rightButton(), QPoint(-160, 0));
        QVERIFY(sketch->leftButton()->isEnabled());
        // One step is 160. A second full one would lead to -320, but the canvas stops at -201, one
        // pixel beyond 800 - 1000 = -200.
        tap(sketch->rightButton(), QPoint(-201, 0));
        QVERIFY(!sketch->rightButton()->isEnabled());

        int y = 0;
        while (sketch->downButton()->isEnabled()) {
            // Follows the canvas down in steps of 160 and holds at the bottom. With a viewport 480
            // high the places would be -160, -320, -480 and then -520 in place of -640. The height
            // is read from the viewport, so the loop does not depend on how much room is left for
            // it.
            y = qMax(y - 160, height - 1000);
            tap(sketch->downButton(), QPoint(-201, y));
        }
        QCOMPARE(sketch->canvas()->y(), height - 1000);
        QVERIFY(sketch->upButton()->isEnabled());

        // Laid out again, the canvas stays where the user put it.
        sketch->resize(800, 479);
        // Lets the new layout take effect before the place is compared.
        QApplication::processEvents();
        // Here height is still the value from before the resize: a viewport one pixel lower must
        // not pull the canvas along.
        QCOMPARE(sketch->canvas()->pos(), QPoint(-201, height - 1000));
    }

    // Coming back to the edge exactly does not disable the arrow. It takes one more tap, which
    // moves nothing, to find that there is no way on; the same holds for left and up.
    void shouldDisableAnArrowOnlyPastTheEdge()
    {
        showSketch(storeTodo("Draw"));
        tap(sketch->rightButton(), QPoint(-160, 0));
        tap(sketch->leftButton(), QPoint(0, 0));
        QVERIFY(sketch->leftButton()->isEnabled());
        tap(sketch->leftButton(), QPoint(0, 0));
        QVERIFY(!sketch->leftButton()->isEnabled());
        tap(sketch->downButton(), QPoint(0, -160));
        tap(sketch->upButton(), QPoint(0, 0));
        QVERIFY(sketch->upButton()->isEnabled());
        tap(sketch->upButton(), QPoint(0, 0));
        QVERIFY(!sketch->upButton()->isEnabled());
    }

    void shouldDrawTheRectangleIntoTheImageOnRelease()
    {
        showSketch(storeTodo("Draw"));
        SketchWidget* canvas = sketch->canvas();
        // Tool 1 is the rectangle; the other three are covered by shouldDrawEveryTool().
        canvas->setTool1();
        const QRgb blue = QColor(Qt::blue).rgb();
        drag(canvas, QPoint(10, 10), QPoint(110, 60), [&] {
            // While dragging, the shape exists only as the rubber band: the rectangle spans both
            // points, yet the image at the middle of the top edge is still white.
            QCOMPARE(canvas->rubberRect(), QRect(QPoint(10, 10), QPoint(110, 60)));
            QCOMPARE(canvas->image().pixel(60, 10), QColor(Qt::white).rgb());
        });
        // Samples the top edge, then the left and the right one, halfway along each.
        QCOMPARE(canvas->image().pixel(60, 10), blue);
        QCOMPARE(canvas->image().pixel(10, 35), blue);
        QCOMPARE(canvas->image().pixel(110, 35), blue);
        // Miter corners reach the corner point of the pen's outline.
        QCOMPARE(canvas->image().pixel(8, 8), blue);
        QCOMPARE(canvas->image().pixel(112, 62), blue);
        // The centre stays white: the rectangle is an outline and is not filled.
        QCOMPARE(canvas->image().pixel(60, 35), QColor(Qt::white).rgb());
        // Back to the resting value, which lies outside the canvas and has a negative size, so no
        // band is left to be seen.
        QCOMPARE(canvas->rubberRect(), QRect(-50, -50, -50, -50));
    }

    void shouldDrawEveryTool_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("inked");
        // All rows share the drag from (50, 150) to (150, 250). Pen and line pass through its
        // middle, (100, 200); the circle touches its box halfway down the left side, at (50, 200).
        QTest::newRow("pen") << 0 << QPoint(100, 200);
        QTest::newRow("line") << 3 << QPoint(100, 200);
        QTest::newRow("circle") << 2 << QPoint(50, 200);
    }

    void shouldDrawEveryTool()
    {
        QFETCH(int, tool);
        QFETCH(QPoint, inked);
        showSketch(storeTodo("Draw"));
        SketchWidget* canvas = sketch->canvas();
        // The index in this list is the tool number, so names[3] is the line's action. Triggering
        // the action instead of calling the canvas also checks that the menu is connected to it.
        const QStringList names{"actionSetTool0", "actionSetTool1", "actionSetTool2", "actionSetTool3"};
        sketch->findChild<QAction*>(names[tool])->trigger();
        QCOMPARE(canvas->tool(), tool);
        drag(canvas, QPoint(50, 150), QPoint(150, 250));
        QCOMPARE(canvas->image().pixel(inked), QColor(Qt::blue).rgb());
    }

    void shouldOfferTheToolsInTheMenu()
    {
        showSketch(storeTodo("Draw"));
        auto* menu = sketch->findChild<QMenu*>("sketchMenu");
        QVERIFY(menu);
        QStringList names;
        QStringList texts;
        for (QAction* action : menu->actions()) {
            names << action->objectName();
            texts << action->text();
        }
        // The menu's order is its own: the line, tool 3, comes right after the pen, before tools 1
        // and 2.
        QCOMPARE(names, QStringList({"actionClear", "actionCngColor", "actionPenSize", "actionSetTool0",
                                     "actionSetTool3", "actionSetTool1", "actionSetTool2"}));
        QCOMPARE(texts, QStringList({"Clear Palette", "Change Color", "Pen Size", "Pen", "Line tool",
                                     "Rectangle tool", "Circle tool"}));
    }

    void shouldStoreADrawnSketchAsAPng()
    {
        Tavix::Todo* todo = storeTodo("Draw");
        showSketch(todo);
        drag(sketch->canvas(), QPoint(50, 50), QPoint(200, 120));
        // The spy must exist before hide(), because the signal is sent during that call.
        QSignalSpy created(sketch.get(), &Sketch::binaryCreated);
        sketch->hide();
        QCOMPARE(created.count(), 1);
        auto* binary = created.first().first().value<Tavix::Binary*>();
        QCOMPARE(binary->todo, todo);
        // The binary already belongs to the task in memory; the row in the database needs the
        // synchronizing that follows.
        QVERIFY(todo->binaries->contains(binary));
        pool()->synchronizeToDatabase(); // what the creator does
        const QList<QVariantMap> stored = binaryRows(todo);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("type").toInt(), int(Tavix::Picture));
        QCOMPARE(stored.first().value("note").toString(), QString("Sketch"));
        const QImage image = QImage::fromData(stored.first().value("data").toByteArray(), "PNG");
        // The image is larger than the canvas of 1000 by 1000 and is stored whole, not cut to the
        // visible part.
        QCOMPARE(image.size(), QSize(1128, 1128));
        QVERIFY(!isWhite(image));
    }

    void shouldSaveNothingFromAnUntouchedCanvas_data()
    {
        QTest::addColumn<bool>("withTask");
        QTest::addColumn<bool>("drawnThenCleared");
        QTest::newRow("task, untouched") << true << false;
        QTest::newRow("no task, untouched") << false << false;
        // Clearing counts as going back to untouched, even though something had been drawn.
        QTest::newRow("task, drawn then cleared") << true << true;
    }

    void shouldSaveNothingFromAnUntouchedCanvas()
    {
        QFETCH(bool, withTask);
        QFETCH(bool, drawnThenCleared);
        Tavix::Todo* todo = withTask ? storeTodo("Draw") : nullptr;
        // Taken after storeTodo(), so the task of the test itself is already counted.
        const int todos = count("SELECT COUNT(*) FROM TODO_PROJECT");
        showSketch(todo);
        if (drawnThenCleared) {
            drag(sketch->canvas(), QPoint(5, 5), QPoint(300, 300));
            sketch->findChild<QAction*>("actionClear")->trigger();
        }
        QSignalSpy created(sketch.get(), &Sketch::binaryCreated);
        sketch->hide();
        QCOMPARE(created.count(), 0);
        // Without a task to begin with, this also demands that none was made: both sides are null.
        QCOMPARE(sketch->todo(), todo);
        if (todo)
            QVERIFY(todo->binaries->isEmpty());
        // A task made by mistake might so far exist only in memory; synchronizing would bring it
        // into the table, where the count finds it.
        pool()->synchronizeToDatabase();
        QCOMPARE(count("SELECT COUNT(*) FROM TODO_PROJECT"), todos);
    }

    void shouldSaveOnlyWhenTheFrameworkHidesIt()
    {
        Tavix::Todo* todo = storeTodo("Draw");
        showSketch(todo);
        QSignalSpy created(sketch.get(), &Sketch::binaryCreated);
        hideSpontaneously(sketch.get());
        QCOMPARE(created.count(), 0);
        QVERIFY(todo->binaries->isEmpty());
    }

    void shouldMakeATaskWhenItHasNone()
    {
        const QDateTime now(QDate(2011, 6, 15), QTime(9, 30));
        // The name of the new task contains the time, so it must be fixed before the sketch is
        // hidden.
        Tavix::Clock::setFixed(now);
        showSketch(nullptr);
        drag(sketch->canvas(), QPoint(50, 50), QPoint(200, 120));
        QSignalSpy created(sketch.get(), &Sketch::binaryCreated);
        sketch->hide();
        QCOMPARE(created.count(), 1);
        QVERIFY(sketch->todo());
        QCOMPARE(sketch->todo()->note, "Sketch at " + Tavix::Pool::localizedDateTime(now));
        QCOMPARE(created.first().first().value<Tavix::Binary*>()->todo, sketch->todo());
    }

    void shouldClearTheWholeImage()
    {
        showSketch(storeTodo("Draw"));
        SketchWidget* canvas = sketch->canvas();
        drag(canvas, QPoint(5, 5), QPoint(300, 300));
        QVERIFY(!isWhite(canvas->image()));
        sketch->findChild<QAction*>("actionClear")->trigger();
        // Compares the whole image, including the part beyond the canvas's 1000 pixels, and the
        // next check makes sure that clearing did not change its size.
        QVERIFY(isWhite(canvas->image()));
        QCOMPARE(canvas->image().size(), QSize(1128, 1128));
    }

    void shouldAskForPenSizeAndColour()
    {
        showSketch(storeTodo("Draw"));
        SketchWidget* canvas = sketch->canvas();
        // One answerer serves both dialogs and tells them apart by the kind of request: 12 for the
        // pen size, red for the colour.
        Dialogs::setAnswerer([](const Dialogs::Request& request) {
            return request.kind == Dialogs::IntInput ? QVariant(12) : QVariant(QColor(Qt::red));
        });
        sketch->findChild<QAction*>("actionPenSize")->trigger();
        sketch->findChild<QAction*>("actionCngColor")->trigger();
        const QList<Dialogs::Request> asked = Dialogs::requests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].kind, Dialogs::IntInput);
        QCOMPARE(asked[0].title, QString("Sketcher"));
        QCOMPARE(asked[0].text, QString("Select pen size:"));
        QCOMPARE(asked[0].value, QString("1"));
        QCOMPARE(asked[0].minimum, 1);
        QCOMPARE(asked[0].maximum, 50);
        QCOMPARE(asked[1].kind, Dialogs::ColorChoice);
        // The chooser starts at the pen's colour.
        QCOMPARE(QColor(asked[1].value), QColor(Qt::blue));
        QCOMPARE(canvas->penWidth(), 12);
        QCOMPARE(canvas->penColor(), QColor(Qt::red));

        // An invalid QVariant stands for a cancelled dialog, after which size and colour must stay
        // at 12 and red.
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(); });
        sketch->findChild<QAction*>("actionPenSize")->trigger();
        sketch->findChild<QAction*>("actionCngColor")->trigger();
        QCOMPARE(canvas->penWidth(), 12);
        QCOMPARE(canvas->penColor(), QColor(Qt::red));
        // The list of requests starts over with each new answerer, so entry 1 is the second colour
        // dialog, which now opens with red. value() gives an empty request, not a crash, if that
        // dialog never came.
        QCOMPARE(QColor(Dialogs::requests().value(1).value), QColor(Qt::red));
    }
};

QTEST_MAIN(SketchTest)
#include "sketchtest.moc"
