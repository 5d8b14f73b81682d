#ifndef TAVIX_TEST_FORMVIEWFIXTURE_H
#define TAVIX_TEST_FORMVIEWFIXTURE_H

#include "Alarm.h"
#include "Binary.h"
#include "Dialogs.h"
#include "EditorFixture.h"
#include "FormView.h"
#include "NativeWindow.h"
#include "Recurrence.h"
#include "TimeChooser.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>

// The task editor as an opener uses it: a home window, the editor opened under it on a
// task of the store, and the store file read back after the editor hid.
namespace FormViewFixture {

using namespace EditorFixture;

// The editor without the reset that FormView::get() makes at every later call.
inline FormView* editor()
{
    static FormView* instance = FormView::get();
    return instance;
}

// The home screen the editor is opened from.
inline NativeWindow<QWidget>* home()
{
    static NativeWindow<QWidget>* window = nullptr;
    if (!window) {
        window = new NativeWindow<QWidget>(nullptr);
        window->contentWidget()->resize(800, 424);
        window->show();
    }
    return window;
}

struct Task
{
    QString format = QStringLiteral("%0% %1% %-1%");
    QStringList fields = {QStringLiteral("0=Call"), QStringLiteral("1=Anna")};
    QDateTime start;  // wall time of the zone; null: no date
    QDateTime end;
    QString zone = QStringLiteral("+00:00");
    QString note;
};

inline Tavix::Todo* store(const Task& task)
{
    Tavix::Pool* p = pool();
    Tavix::Todo* todo = p->newTodo();
    todo->format_string = task.format;
    todo->note = task.note.isNull() ? task.format : task.note;
    todo->setTimeZone(task.zone);
    if (task.start.isValid()) {
        todo->setStartDate(task.start);
        todo->setEndDate(task.end.isValid() ? task.end : task.start);
    }
    for (const QString& entry : task.fields) {
        Tavix::Field* field = p->newField();
        field->setFieldType(p->fieldTypeById(entry.section(QLatin1Char('='), 0, 0).toInt()));
        field->value = entry.section(QLatin1Char('='), 1);
        todo->addField(field);
    }
    p->synchronizeToDatabase();
    return todo;
}

inline Tavix::Alarm* addAlarm(Tavix::Todo* todo, int secondsBefore)
{
    Tavix::Alarm* alarm = pool()->newAlarm();
    todo->addAlarm(alarm);
    alarm->setAlarmTime(todo->startDate(Tavix::Utc).addSecs(-secondsBefore));
    alarm->is_active = true;
    alarm->modified();
    pool()->synchronizeToDatabase();
    return alarm;
}

inline Tavix::Recurrence* addRule(Tavix::Todo* todo)
{
    Tavix::Pool* p = pool();
    Tavix::Todo* sample = p->makeSampleFromTodo(todo);
    Tavix::Recurrence* rule = p->newRecurrence();
    rule->setSample(sample);
    rule->setRepeats(Tavix::Weekly);
    rule->setRepeatsOn(QStringLiteral("1010000"));
    rule->setRepeatsEvery(1);
    rule->setActive(true);
    rule->setRangeStart(todo->startDate(Tavix::Stored));
    rule->setRangeEnd(todo->startDate(Tavix::Stored).addDays(60));
    todo->setRecurrence(rule);
    p->synchronizeToDatabase();
    return rule;
}

inline Tavix::Binary* addBinary(Tavix::Todo* todo, const QString& note)
{
    Tavix::Binary* binary = pool()->newBinary();
    binary->note = note;
    binary->type = Tavix::Text;
    todo->addBinary(binary);
    return binary;
}

// Opens the editor on the task under the home window and waits until it shows.
inline Window* open(Tavix::Todo* todo, const QList<Tavix::Binary*>& binaries = QList<Tavix::Binary*>())
{
    Window* window = FormView::edit(todo, home()->contentWidget(), binaries);
    if (!QTest::qWaitForWindowExposed(editor()))
        qWarning("The task editor did not show");
    return window;
}

template<class T>
T* child(const char* name)
{
    return editor()->findChild<T*>(QLatin1String(name));
}

inline void click(const char* button)
{
    child<QPushButton>(button)->click();
}

inline int rows(const QString& sql)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

inline QString text(const QString& sql)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    return query.exec(sql) && query.next() ? query.value(0).toString() : QString();
}

// Answers every question with the button and keeps what was asked.
inline void answerWith(QMessageBox::StandardButton button)
{
    Dialogs::setAnswerer([button](const Dialogs::Request&) { return QVariant(int(button)); });
}

inline QStringList askedTexts()
{
    QStringList out;
    for (const Dialogs::Request& request : Dialogs::requests())
        out << request.text;
    return out;
}

} // namespace FormViewFixture

#endif
