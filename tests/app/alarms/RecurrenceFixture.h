#ifndef TAVIX_TEST_RECURRENCEFIXTURE_H
#define TAVIX_TEST_RECURRENCEFIXTURE_H

#include "AlarmsFixture.h"
#include "Dialogs.h"
#include "RecurrenceForm.h"
#include "TextureButton.h"

// Stored rules for the recurrence editor, and the answers to its message box.
namespace RecurrenceFixture {

using namespace AlarmsFixture;

struct Rule
{
    Tavix::Repeats repeats = Tavix::Daily;
    QString text;
    int every = 1;
    bool active = true;
    QDateTime rangeStart = QDateTime(QDate(2011, 6, 1), QTime(9, 0), Qt::UTC);
    QDateTime rangeEnd = QDateTime(QDate(2011, 12, 31), QTime(9, 0), Qt::UTC);
};

// A stored task with a stored rule: the task an instance, a copy of it the sample.
inline Tavix::Todo* storeRecurringTodo(const Rule& rule, const QString& zone = QStringLiteral("+00:00"))
{
    Tavix::Pool* p = pool();
    Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC), zone);
    Tavix::Recurrence* recurrence = p->newRecurrence();
    recurrence->repeats = rule.repeats;
    recurrence->repeats_on = rule.text;
    recurrence->repeats_every = rule.every;
    recurrence->is_active = rule.active;
    recurrence->setSample(p->makeSampleFromTodo(todo), Tavix::KeepInstant);
    recurrence->range_start = rule.rangeStart;
    recurrence->range_end = rule.rangeEnd;
    recurrence->addTodo(todo);
    recurrence->modified();
    p->synchronizeToDatabase();
    return todo;
}

// The same for a rule of the kind and repeat-on text.
inline Tavix::Todo* storeRecurringTodo(Tavix::Repeats repeats, const QString& text, int every = 1, bool active = true)
{
    Rule rule;
    rule.repeats = repeats;
    rule.text = text;
    rule.every = every;
    rule.active = active;
    return storeRecurringTodo(rule);
}

inline QVariantMap storedRule(const Tavix::Recurrence* rule)
{
    return row(QStringLiteral("SELECT * FROM RECURRENCE WHERE recurrence_id = %1").arg(rule->recurrence_id));
}

inline TextureButton* button(QWidget& form, const QString& name)
{
    return form.findChild<TextureButton*>(name);
}

// The week page's weekday buttons, Monday first.
inline QList<TextureButton*> weekdayButtons(QWidget& form)
{
    return form.findChild<QWidget*>(QStringLiteral("weekPage"))
        ->findChildren<TextureButton*>(QString(), Qt::FindDirectChildrenOnly);
}

inline void chooseKind(RecurrenceForm& form, int index)
{
    QVERIFY(QMetaObject::invokeMethod(&form, "recurrenceComboItemChanged", Q_ARG(int, index)));
}

// Every message box answered with OK; the titles asked are kept.
class BoxAnswers
{
public:
    BoxAnswers()
    {
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Ok)); });
    }
    ~BoxAnswers() { Dialogs::setAnswerer(Dialogs::Answerer()); }
    QStringList titles() const
    {
        QStringList out;
        for (const Dialogs::Request& request : Dialogs::requests())
            out << request.title + QLatin1Char('|') + request.text;
        return out;
    }
};

} // namespace RecurrenceFixture

#endif
