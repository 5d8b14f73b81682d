#ifndef TAVIX_TEST_POPUPFIXTURE_H
#define TAVIX_TEST_POPUPFIXTURE_H

#include "Config.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "Field.h"
#include "NativeWindow.h"
#include "PluginFixture.h"
#include "Pool.h"
#include "PopupManager.h"
#include "Query.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "TodoPopupWindow.h"
#include "UnifiedPluginManager.h"

#include <QApplication>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

// The task popup over a list screen, on the test's own store, with the program's host
// loading the fixture starter of "call" (which succeeds unless told otherwise).
namespace PopupFixture {

// A list screen that counts its reloads.
class ListScreen : public QWidget
{
public:
    explicit ListScreen(QWidget* parent = nullptr) : QWidget(parent)
    {
        resize(800, 424);
        setObjectName(QStringLiteral("listScreen"));
        setStyleSheet(QStringLiteral("#listScreen { background: #1b2029; } QLabel#row { color: #ebeef2; font-size: 24px; }"));
        auto* layout = new QVBoxLayout(this);
        for (const char* text : {"Call Anna Berg", "Mail to Bert about the offer", "Buy bread", "Meet Carl"}) {
            auto* row = new QLabel(QLatin1String(text));
            row->setObjectName(QStringLiteral("row"));
            layout->addWidget(row);
        }
    }
    int reloads = 0;
    void getTodos() { ++reloads; }
};

inline Tavix::Pool* pool()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool->started) {
        Startup::prepareApplication();
        Config::instance()->load();
        pool->start();
    }
    return pool;
}

// The program's host on a plug-in folder holding the starter fixture; the folder lives
// as long as the process.
inline QObject* loadStarter()
{
    static PluginFolder* folder = nullptr;
    if (!folder) {
        folder = new PluginFolder;
        folder->install("StarterFixture", QStringLiteral("libDialLauncher.so"));
        Tavix::UnifiedPluginManager::instance()->loadPlugins();
    }
    return folder->root(QStringLiteral("libDialLauncher.so"));
}

// A stored task from 2030-01-07 09:00 to 10:00 UTC with the words and fields ("0=Call",
// "1=@QCONTACTLOCALID:42" for a chosen contact shown as "Anna Berg").
inline Tavix::Todo* storeTask(const QString& format, const QStringList& fields, bool done = false)
{
    Tavix::Pool* p = pool();
    Tavix::Todo* todo = p->newTodo();
    todo->format_string = format;
    todo->note = format;
    todo->setTimeZone(QStringLiteral("+00:00"));
    todo->setStartDate(QDateTime(QDate(2030, 1, 7), QTime(9, 0), Qt::UTC));
    todo->setEndDate(QDateTime(QDate(2030, 1, 7), QTime(10, 0), Qt::UTC));
    todo->is_done = done;
    for (const QString& entry : fields) {
        Tavix::Field* field = p->newField();
        field->setFieldType(p->fieldTypeById(entry.section(QLatin1Char('='), 0, 0).toInt()));
        const QString value = entry.section(QLatin1Char('='), 1);
        if (value.startsWith(QLatin1Char('@'))) {
            field->value = QStringLiteral("Anna Berg");
            field->contact_id = value.mid(1);
        } else {
            field->value = value;
        }
        todo->addField(field);
    }
    p->synchronizeToDatabase();
    return todo;
}

inline Tavix::Todo* storeCall()
{
    return storeTask(QStringLiteral("%0% %1%"), {QStringLiteral("0=Call"), QStringLiteral("1=@QCONTACTLOCALID:42")});
}

// A rule repeating every seven days from the task's start, instanced up to just after
// the task, with its sample.
inline Tavix::Recurrence* makeWeekly(Tavix::Todo* first, bool active = true)
{
    Tavix::Pool* p = pool();
    Tavix::Recurrence* rule = p->newRecurrence();
    rule->repeats = Tavix::Daily;
    rule->repeats_every = 7;
    rule->is_active = active;
    rule->setSample(p->makeSampleFromTodo(first), Tavix::KeepInstant);
    rule->range_start = first->startDate(Tavix::Utc);
    rule->range_end = QDateTime(QDate(2030, 12, 31), QTime(9, 0), Qt::UTC);
    rule->instancing_date = first->endDate(Tavix::Utc).addSecs(1);
    rule->addTodo(first);
    rule->modified();
    p->synchronizeToDatabase();
    return rule;
}

// The computed occurrence of the rule on the day, from a query the caller deletes.
inline Tavix::Todo* occurrenceOn(Tavix::Recurrence* rule, Tavix::Query** query, const QDate& day)
{
    *query = pool()->newQuery();
    (*query)->recurrence = rule;
    (*query)->occurrences_only = true;
    (*query)->active_from = QDateTime(day, QTime(0, 0), Qt::UTC);
    (*query)->active_to = QDateTime(day, QTime(23, 59), Qt::UTC);
    (*query)->execute();
    return (*query)->results->isEmpty() ? nullptr : (*query)->results->first();
}

inline QSqlQuery sql(const QString& statement)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    query.exec(statement);
    query.next();
    return query;
}

inline QVariant stored(const Tavix::Todo* todo, const char* column)
{
    return sql(QStringLiteral("SELECT %1 FROM TODO_PROJECT WHERE todo_id = %2")
                   .arg(QLatin1String(column))
                   .arg(todo->todo_id))
        .value(0);
}

// The list screen as the current window, and the popup opened over it as a view does.
class Stage
{
public:
    Stage()
    {
        window = new NativeWindow<ListScreen>(nullptr);
        window->show();
        screen = static_cast<ListScreen*>(window->contentWidget());
    }
    ~Stage()
    {
        while (PopupManager::currentPopupWindow())
            PopupManager::instance()->closePopup();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool open(Tavix::Todo* task, bool withEdit)
    {
        if (!QTest::qWaitForWindowExposed(screen))
            return false;
        TodoPopupWindow::open(task, withEdit, screen, &ListScreen::getTodos);
        // Taps count once the popup has painted and input is unblocked.
        return QTest::qWaitFor([] { return TodoPopupWindow::instance()->isVisible() && !EventWatcher::isBlocking(); });
    }

    // Waits until the popup is closed and its carrying window is gone.
    bool closed() const
    {
        return QTest::qWaitFor([] { return !TodoPopupWindow::instance()->isVisible() && !PopupManager::currentPopup(); });
    }

    // A tap on a widget of the popup, through the window as a user's tap arrives.
    void tap(const char* name) const
    {
        QWidget* widget = TodoPopupWindow::instance()->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(widget && widget->isVisible(), name);
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(top, widget->rect().center()));
    }

    // The captions of the columns shown, left to right.
    static QStringList columns()
    {
        QStringList out;
        for (const char* name : {"executeLabel", "deleteLabel", "editLabel", "doneLabel", "notDoneLabel"}) {
            auto* label = TodoPopupWindow::instance()->findChild<QLabel*>(QLatin1String(name));
            if (label && label->isVisible())
                out << label->text();
        }
        return out;
    }

    static int panelWidth() { return TodoPopupWindow::instance()->findChild<QWidget*>(QStringLiteral("widget"))->width(); }
    static QLabel* title() { return TodoPopupWindow::instance()->findChild<QLabel*>(QStringLiteral("label")); }

    NativeWindow<ListScreen>* window = nullptr;
    ListScreen* screen = nullptr;
};

// Answers the boxes in turn with the given buttons (then OK), keeping what was asked.
class Answers
{
public:
    explicit Answers(QList<QMessageBox::StandardButton> replies = {})
    {
        auto queue = std::make_shared<QList<QMessageBox::StandardButton>>(replies);
        Dialogs::setAnswerer([queue](const Dialogs::Request&) {
            return QVariant(int(queue->isEmpty() ? QMessageBox::Ok : queue->takeFirst()));
        });
    }
    ~Answers() { Dialogs::setAnswerer(Dialogs::Answerer()); }

    QStringList asked() const
    {
        QStringList out;
        for (const Dialogs::Request& request : Dialogs::requests())
            out << request.title + QLatin1Char('|') + request.text;
        return out;
    }
};

} // namespace PopupFixture

#endif
