#ifndef TAVIX_CALENDARFIXTURE_H
#define TAVIX_CALENDARFIXTURE_H

#include "Alarm.h"
#include "Clock.h"
#include "Config.h"
#include "Entity.h"
#include "Paths.h"
#include "Pool.h"
#include "Todo.h"

#include <QDir>
#include <QFile>

#include <QCursor>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace CalendarFixture {

// Tasks without a database, in the device's zone, titled as the task list titles them:
// a name followed by the readable date.
class TaskList
{
public:
    Tavix::Todo* add(const QString& name, const QDateTime& start, const QDateTime& end, bool done = false,
                     bool alarmed = false, const QString& zone = Tavix::Entity::currentZoneText())
    {
        auto task = std::make_unique<Tavix::Todo>(nullptr);
        task->time_zone = zone;
        task->setStartDate(start);
        task->setEndDate(end);
        task->note = name;
        task->format_string = name + QStringLiteral(" %-1%");
        task->is_done = done;
        if (alarmed) {
            auto* alarm = new Tavix::Alarm(nullptr);
            alarm->is_active = true;
            task->addAlarm(alarm);
        }
        m_list.append(task.get());
        m_tasks.push_back(std::move(task));
        return m_list.last();
    }

    QList<Tavix::Todo*>* list() { return &m_list; }

private:
    std::vector<std::unique_ptr<Tavix::Todo>> m_tasks;
    QList<Tavix::Todo*> m_list;
};

inline QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

// Writes tasks into a fresh store file through a pool of its own, then starts the
// program's pool on that file.
inline void fillStore(const std::function<void(Tavix::Pool*)>& fill)
{
    if (Tavix::Pool::exists())
        delete Tavix::Pool::instance();
    QDir().mkpath(Tavix::Paths::userDataDir());
    QFile::remove(Tavix::Paths::databaseFile());
    {
        Tavix::Pool pool(Tavix::Paths::databaseFile(), QStringLiteral("calendarfixture"));
        QVERIFY(pool.start());
        fill(&pool);
        QVERIFY(pool.synchronizeToDatabase());
    }
    QVERIFY(Tavix::Pool::instance()->start());
}

inline void setWeeksFromMonday(bool monday)
{
    Config::instance()->weekStartsWith = monday;
}

// Puts the pointer over a point of a widget; the platform reports it as a move.
inline void pointTo(QWidget* widget, const QPoint& local)
{
    QCursor::setPos(widget->mapToGlobal(local));
    QCoreApplication::processEvents();
}

// Presses or releases the left button where the pointer is, through the widget's window.
inline void press(QWidget* widget, const QPoint& local)
{
    pointTo(widget, local);
    QWidget* top = widget->window();
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, local));
}

inline void release(QWidget* widget, const QPoint& local)
{
    pointTo(widget, local);
    QWidget* top = widget->window();
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, local));
}

inline void moveTo(QWidget* widget, const QPoint& local)
{
    pointTo(widget, local);
    QWidget* top = widget->window();
    QTest::mouseMove(top->windowHandle(), widget->mapTo(top, local));
}

} // namespace CalendarFixture

#endif
