#ifndef TAVIX_TEST_EDITORFIXTURE_H
#define TAVIX_TEST_EDITORFIXTURE_H

#include "Alarm.h"
#include "Config.h"
#include "Field.h"
#include "FieldType.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "Pool.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "ThemeEngine.h"
#include "Todo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QFont>
#include <QPainter>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

#include <functional>

// The program's store on the test's own per-user database, the default settings and the
// program's own start-up.
namespace EditorFixture {

inline void prepareProgram()
{
    Config::instance()->load();
    Startup::prepareApplication();
}

inline Tavix::Pool* pool()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool->started)
        pool->start();
    return pool;
}

// A field type with a chosen id, written straight into the store and loaded.
inline void addFieldType(int id, const QString& name)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO FIELD_TYPE (field_type_id, last_mod_date, name, is_deleted) "
                                 "VALUES (?, '2011-01-01 00:00:00.000', ?, 0)"));
    query.addBindValue(id);
    query.addBindValue(name);
    query.exec();
    pool()->synchronizeFromDatabase();
}

// Writes everything, loads the store again and returns the task's fresh copy.
inline Tavix::Todo* reload(int todoId)
{
    pool()->synchronizeToDatabase();
    pool()->synchronizeFromDatabase();
    return pool()->todoById(todoId);
}

// A stored task with the format string and Fields ("1=Anna Berg": type 1, that value, in
// list order), dated tomorrow 10:00 to 11:00 with one alarm; returns its id.
inline int storeTodo(const QString& format, const QStringList& fields)
{
    Tavix::Pool* p = pool();
    Tavix::Todo* todo = p->newTodo();
    todo->format_string = format;
    const QDate tomorrow = QDate::currentDate().addDays(1);
    todo->setStartDate(QDateTime(tomorrow, QTime(10, 0)));
    todo->setEndDate(QDateTime(tomorrow, QTime(11, 0)));
    for (const QString& entry : fields) {
        const int type = entry.section(QLatin1Char('='), 0, 0).toInt();
        Tavix::Field* field = p->newField();
        field->setFieldType(p->fieldTypeById(type));
        field->value = entry.section(QLatin1Char('='), 1);
        todo->addField(field);
    }
    p->synchronizeToDatabase();
    Tavix::Alarm* alarm = p->newAlarm();
    alarm->setAlarmTime(QDateTime(tomorrow, QTime(9, 45)));
    todo->addAlarm(alarm);
    p->synchronizeToDatabase();
    return todo->todo_id;
}

// The task's live Fields as "type=value", in list order.
inline QStringList fieldsOf(const Tavix::Todo* todo)
{
    QStringList out;
    for (const Tavix::Field* field : qAsConst(*todo->fields))
        out << QStringLiteral("%1=%2").arg(field->field_type_id).arg(field->value);
    return out;
}

inline QStringList textsOf(const MultiFieldEntry& row)
{
    QStringList out;
    for (int i = 0; i < row.lineEditCount(); ++i)
        out << row.lineEditAt(i)->text();
    return out;
}

inline QList<int> typesOf(const MultiFieldEntry& row)
{
    QList<int> out;
    for (int i = 0; i < row.lineEditCount(); ++i)
        out << row.fieldTypeAt(i);
    return out;
}

inline bool hasNoDate(const Tavix::Todo* todo)
{
    return todo->startDate(Tavix::Stored) == QDateTime(QDate(1990, 1, 1), QTime(0, 0))
        && todo->endDate(Tavix::Stored) == QDateTime(QDate(1990, 1, 1), QTime(0, 0));
}

inline QString screenshotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Runs a function on the next popup menu once it shows (the menu runs its own event loop).
class MenuWatcher : public QObject
{
public:
    explicit MenuWatcher(std::function<void(QMenu*)> onShown)
        : m_onShown(std::move(onShown))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this, menu] { m_onShown(menu); });
        }
        return false;
    }

private:
    std::function<void(QMenu*)> m_onShown;
};

// The task editor as the row sees it: it answers every selection request at once, on
// the program's background.
class RowHost : public QWidget
{
public:
    MultiFieldEntry* row;

    RowHost()
    {
        row = new MultiFieldEntry(this);
        row->move(10, 20);
        QObject::connect(row, &MultiFieldEntry::nthLineEditClicked, row,
                         qOverload<int>(&MultiFieldEntry::selectLineEdit));
        resize(801, 120);
    }

    // Shows the editor as the active window, the way the user meets it.
    bool showActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    QPoint centreOf(int index) const
    {
        const LineEdit* field = row->lineEditAt(index);
        return field->mapTo(this, field->rect().center());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), ThemeEngine::instance()->pixmap(QStringLiteral("DefaultBackground")));
    }
};

} // namespace EditorFixture

#endif
