// Which tasks a day shows and where their blocks go.
#include "CalendarFixture.h"
#include "DayWidget.h"
#include "Startup.h"
#include "TaskSpan.h"
#include "TodoWidget.h"

#include <QRandomGenerator>

using namespace CalendarFixture;

namespace {

const QDate June16(2010, 6, 16);

struct Span {
    QTime start;
    QTime end;
};

QDateTime timeOf(const QTime& time)
{
    // 24:00 is the next midnight.
    return time.isValid() ? at(June16, time.hour(), time.minute()) : at(June16.addDays(1), 0);
}

// Every pair of visible blocks of a column lies apart.
bool blocksApart(const DayWidget& column)
{
    const QList<TodoWidget*> blocks = column.blocks();
    for (int i = 0; i < blocks.size(); ++i) {
        for (int j = i + 1; j < blocks.size(); ++j) {
            if (blocks.at(i)->geometry().intersects(blocks.at(j)->geometry()))
                return false;
        }
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Span)

class TodoPlacementTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DayWidget> column;

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        Tavix::Clock::setFixed(at(June16, 8, 0));
    }

    void init()
    {
        column.reset(new DayWidget(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16));
        column->resize(697, 1467);
    }

    void shouldPlaceBlocksSideBySide_data()
    {
        QTest::addColumn<QList<Span>>("spans");
        QTest::addColumn<QList<QRect>>("blocks");
        QTest::addColumn<QList<QPoint>>("columns"); // index, count
        QTest::newRow("ninety minutes") << QList<Span>{{QTime(10, 0), QTime(11, 30)}}
                                        << QList<QRect>{{0, 619, 697, 88}} << QList<QPoint>{{1, 1}};
        QTest::newRow("no length") << QList<Span>{{QTime(14, 0), QTime(14, 0)}} << QList<QRect>{{0, 859, 697, 58}}
                                   << QList<QPoint>{{1, 1}};
        QTest::newRow("two minutes") << QList<Span>{{QTime(14, 0), QTime(14, 2)}} << QList<QRect>{{0, 859, 697, 0}}
                                     << QList<QPoint>{{1, 1}};
        QTest::newRow("three minutes") << QList<Span>{{QTime(14, 0), QTime(14, 3)}} << QList<QRect>{{0, 859, 697, 1}}
                                       << QList<QPoint>{{1, 1}};
        QTest::newRow("last hour") << QList<Span>{{QTime(23, 0), QTime(23, 59)}} << QList<QRect>{{0, 1399, 697, 57}}
                                   << QList<QPoint>{{1, 1}};
        QTest::newRow("past midnight") << QList<Span>{{QTime(23, 0), QTime()}} << QList<QRect>{} << QList<QPoint>{};
        QTest::newRow("back to back") << QList<Span>{{QTime(10, 0), QTime(11, 0)}, {QTime(11, 0), QTime(12, 0)}}
                                      << QList<QRect>{{0, 619, 697, 58}, {0, 679, 697, 58}}
                                      << QList<QPoint>{{1, 1}, {1, 1}};
        QTest::newRow("short tasks take an hour of room")
            << QList<Span>{{QTime(10, 0), QTime(10, 30)}, {QTime(10, 45), QTime(11, 15)}}
            << QList<QRect>{{0, 619, 348, 28}, {348, 664, 348, 28}} << QList<QPoint>{{1, 2}, {2, 2}};
        QTest::newRow("three at once")
            << QList<Span>{{QTime(9, 0), QTime(10, 0)}, {QTime(9, 0), QTime(10, 0)}, {QTime(9, 0), QTime(10, 0)}}
            << QList<QRect>{{0, 559, 232, 58}, {232, 559, 232, 58}, {464, 559, 232, 58}}
            << QList<QPoint>{{1, 3}, {2, 3}, {3, 3}};
        QTest::newRow("a later task takes the column freed before it")
            << QList<Span>{{QTime(9, 0), QTime(10, 0)},
                           {QTime(9, 30), QTime(11, 0)},
                           {QTime(9, 45), QTime(11, 0)},
                           {QTime(10, 30), QTime(11, 0)}}
            << QList<QRect>{{0, 559, 232, 58}, {232, 589, 232, 88}, {464, 604, 232, 73}, {0, 649, 232, 28}}
            << QList<QPoint>{{1, 3}, {2, 3}, {3, 3}, {1, 3}};
    }

    void shouldPlaceBlocksSideBySide()
    {
        QFETCH(QList<Span>, spans);
        QFETCH(QList<QRect>, blocks);
        QFETCH(QList<QPoint>, columns);
        TaskList tasks;
        for (const Span& span : spans)
            tasks.add(QStringLiteral("Meeting"), timeOf(span.start), timeOf(span.end));
        column->setTodoList(tasks.list());
        const QList<TodoWidget*> placed = column->blocks();
        QCOMPARE(placed.size(), blocks.size());
        for (int k = 0; k < placed.size(); ++k) {
            QCOMPARE(placed.at(k)->geometry(), blocks.at(k));
            QCOMPARE(QPoint(placed.at(k)->columnIndex(), placed.at(k)->columnCount()), columns.at(k));
        }
        QVERIFY(blocksApart(*column));
    }

    void shouldShowNoBlockForATaskPastMidnightInEitherDay()
    {
        TaskList tasks;
        tasks.add(QStringLiteral("Night shift"), at(June16, 23), at(June16.addDays(1), 0));
        column->setTodoList(tasks.list());
        QVERIFY(column->blocks().isEmpty());
        column->setDateTime(at(June16.addDays(1), 0));
        column->setTodoList(tasks.list());
        QVERIFY(column->blocks().isEmpty());
    }

    void shouldShowOnlyTasksWhoseTitleNamesATime()
    {
        TaskList tasks;
        Tavix::Todo* untimed = tasks.add(QStringLiteral("Laundry"), at(June16, 0), at(June16, 23, 59));
        tasks.add(QStringLiteral("Lunch"), at(June16, 12), at(June16, 13));
        Tavix::Todo* plain = tasks.add(QStringLiteral("Call Anna"), at(June16, 15), at(June16, 16));
        plain->format_string = QStringLiteral("Call Anna");
        column->setTodoList(tasks.list());
        QCOMPARE(column->todos().size(), 1);
        QVERIFY(!column->todos().contains(untimed));
    }

    void shouldFindATimeOfDayInATitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("namesTime");
        QTest::newRow("one-digit hour") << "Lunch Today 9:30" << true;
        QTest::newRow("two-digit hour") << "Lunch Today 12:05 - 13:00" << true;
        QTest::newRow("more digits after") << "Call 1:234" << true;
        QTest::newRow("at the very end") << "a 1:23" << true;
        QTest::newRow("three-digit hour") << "Room 123:45" << false;
        QTest::newRow("no blank before") << "12:30" << false;
        QTest::newRow("one minute digit") << "Meet 9:3" << false;
        QTest::newRow("letter in the minutes") << "Meet 9:3x" << false;
        QTest::newRow("date only") << "Laundry Jun 16." << false;
        QTest::newRow("empty") << "" << false;
    }

    void shouldFindATimeOfDayInATitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, namesTime);
        QCOMPARE(TaskSpan::namesTimeOfDay(title), namesTime);
    }

    void shouldPlaceTasksOfOtherZonesAtTheirOwnWallTime()
    {
        TaskList tasks;
        tasks.add(QStringLiteral("Call with Tokyo"), at(June16, 10), at(June16, 11), false, false,
                  QStringLiteral("+09:00"));
        column->setTodoList(tasks.list());
        QCOMPARE(column->blocks().size(), 1);
        QCOMPARE(column->blocks().first()->y(), 619);
    }

    void shouldNeverLetBlocksIntersect()
    {
        QRandomGenerator random(2010);
        for (int day = 0; day < 50; ++day) {
            TaskList tasks;
            const int count = random.bounded(1, 12);
            QList<QDateTime> starts;
            for (int k = 0; k < count; ++k)
                starts.append(at(June16, random.bounded(0, 23), 5 * random.bounded(0, 12)));
            std::sort(starts.begin(), starts.end());
            for (const QDateTime& start : qAsConst(starts)) {
                const QDateTime end = qMin(start.addSecs(60 * random.bounded(0, 300)), at(June16, 23, 59));
                tasks.add(QStringLiteral("Task"), start, end);
            }
            column->setTodoList(tasks.list());
            QCOMPARE(column->blocks().size(), count);
            QVERIFY2(blocksApart(*column), qPrintable(QStringLiteral("day %1").arg(day)));
        }
    }

    // The block of one task from 10:00 to 12:00 in a week column, drawn alone on white.
    static QImage weekBlock(const QString& title, bool done, bool alarm, QRect* iconRect = nullptr)
    {
        TaskList tasks;
        tasks.add(title, at(June16, 10), at(June16, 12), done, alarm);
        DayWidget week(nullptr, {June16}, DayWidget::WeekColumn, 24, 0, June16);
        week.resize(100, 1467);
        week.setTodoList(tasks.list());
        TodoWidget* block = week.blocks().value(0);
        if (!block)
            return QImage();
        if (iconRect)
            *iconRect = block->iconRect();
        QImage image(block->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        block->render(&image);
        return image;
    }

    void shouldDrawOnlyTheCheckMarkOfADoneAlarmedTaskInAWeekColumn()
    {
        QRect iconRect;
        const QImage image = weekBlock(QStringLiteral("Pay the rent"), true, true, &iconRect);
        QVERIFY(!image.isNull());
        const int w = image.width();
        QCOMPARE(iconRect, QRect(w - 22, 5, 14, 15));
        // The check mark is green; the bell would be the theme's accent.
        bool green = false;
        for (int x = w - 22; x < w - 8; ++x) {
            for (int y = 5; y < 20; ++y) {
                const QColor c = image.pixelColor(x, y);
                green = green || (c.green() > c.red() + 40 && c.green() > c.blue() + 20);
            }
        }
        QVERIFY(green);
    }

    void shouldDrawEachBlockWithItsOwnIconWhenTitleAndSizeAreAlike()
    {
        // Blocks are drawn once and kept by their look: a block of the same title and size
        // but another icon must not show the one drawn first.
        const QString title = QStringLiteral("Water the plants");
        const QImage done = weekBlock(title, true, false);
        const QImage alarmed = weekBlock(title, false, true);
        const QImage plain = weekBlock(title, false, false);
        QVERIFY(!done.isNull());
        QCOMPARE(done.size(), alarmed.size());
        QVERIFY(done != alarmed);
        QVERIFY(alarmed != plain);
        QVERIFY(done != plain);
        QCOMPARE(weekBlock(title, true, false), done);
    }

    void shouldFitALongTitleIntoItsBlock_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::newRow("short block") << 45;
        QTest::newRow("tall block") << 180;
    }

    void shouldFitALongTitleIntoItsBlock()
    {
        QFETCH(int, minutes);
        TaskList tasks;
        const QString name = QStringLiteral("Prepare the slides for the quarterly review with the whole sales team "
                                            "and send them to everybody who asked for a copy before Friday");
        tasks.add(name, at(June16, 10), at(June16, 10).addSecs(60 * minutes));
        DayWidget week(nullptr, {June16}, DayWidget::WeekColumn, 24, 0, June16);
        week.resize(100, 1467);
        week.setTodoList(tasks.list());
        TodoWidget* block = week.blocks().value(0);
        QVERIFY(block);
        QVERIFY(block->text().size() <= 100);
        const QFont font = block->font();
        QVERIFY(font.pointSize() >= 9);
        const QRect needed = QFontMetrics(font).boundingRect(block->textRect(), Qt::AlignLeft | Qt::TextWordWrap,
                                                             block->text());
        QVERIFY2(needed.height() <= block->textRect().height() + QFontMetrics(font).height(),
                 qPrintable(block->text()));
        QVERIFY(block->text().endsWith(QStringLiteral(" ...")));
    }
};

QTEST_MAIN(TodoPlacementTest)
#include "todoplacementtest.moc"
