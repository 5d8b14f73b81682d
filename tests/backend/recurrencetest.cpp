/*
 * Tests a repeat rule: which day texts it accepts, how its range follows the zone of its sample,
 * and how rule, sample and instances stay linked when one of them is moved, deleted or destroyed.
 * The range can be read as a UTC instant or as a wall time, and setSample shifts the instant so
 * that the wall time stays. Rule and sample know each other by a pointer and an id, which are
 * checked separately because an id can outlive its pointer. Tests that need stored rows save the
 * sample first, then the rule, then any instances.
 */
#include "LogCapture.h"
#include "RecordFixture.h"
#include "Recurrence.h"
#include "Todo.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavix;

// Runs with the device at +05:30 (Asia/Kolkata) unless a case points it elsewhere.
class RecurrenceTest : public QObject
{
    Q_OBJECT

private:
    static QDateTime utc(int hour, int minute = 0) { return QDateTime(QDate(2011, 3, 1), QTime(hour, minute), Qt::UTC); }

    // A text of flags with "1" at the given positions.
    static QString flags(int size, std::initializer_list<int> set)
    {
        // Positions count from 0 and must be below size: flags(7, {3}) gives "0001000".
        QString text(size, QLatin1Char('0'));
        for (int at : set)
            text[at] = QLatin1Char('1');
        return text;
    }

    static Todo* sampleIn(const QString& zone, DatabaseConnector* connector = nullptr)
    {
        // The caller owns the returned sample; the tests here put it straight into a unique_ptr.
        auto* sample = new Todo(connector);
        sample->is_sample = true;
        sample->time_zone = zone;
        return sample;
    }

private slots:
    void shouldStartWithDefaults()
    {
        Recurrence rule(nullptr);
        QCOMPARE(rule.repeats, NoRepeat);
        // The day text starts empty but not null, two states that QString tells apart.
        QVERIFY(rule.repeats_on.isEmpty() && !rule.repeats_on.isNull());
        QVERIFY(!rule.is_active);
        QCOMPARE(rule.repeats_every, 0);
        QCOMPARE(rule.rangeStart(Utc), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(rule.rangeEnd(Utc), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(rule.instancingDate(Utc), QDateTime(QDate(2010, 6, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(rule.checkRepeats());
        // A rule without a sample can't be saved. INT_MIN is the sample_id that stands for "no
        // sample", and it shows up in the message.
        QVERIFY(!rule.save());
        QCOMPARE(rule.error_text, QStringLiteral("Invalid sample_id (-2147483648), save can't be performed yet!"));
        // Has to exist before the Stored reads below, since they are what writes the two messages.
        // Without a sample there is no stored zone, so both reads fall back to local time.
        LogCapture log;
        QCOMPARE(rule.rangeStart(Stored), rule.rangeStart(Local));
        QCOMPARE(rule.instancingDate(Stored), rule.instancingDate(Local));
        QVERIFY(log.contains(QStringLiteral("Stored time not exists, local returned")));
        QVERIFY(log.contains(QStringLiteral("Stored should not be in use with instancing_date, local time returned")));
    }

    void shouldCheckRepeats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("valid");
        // These kinds need no days, so only an empty text fits them.
        for (int kind : {NoRepeat, Daily, Yearly}) {
            QTest::addRow("kind %d empty", kind) << kind << QString() << true;
            QTest::addRow("kind %d with flag", kind) << kind << QStringLiteral("1") << false;
        }
        // Numbers outside the known kinds are refused whatever the text is.
        for (int kind : {5, -1}) {
            QTest::addRow("kind %d empty", kind) << kind << QString() << false;
            QTest::addRow("kind %d weekly text", kind) << kind << QStringLiteral("1000000") << false;
        }
        // A weekly text has exactly seven characters, all 0 or 1, with at least one 1.
        QTest::newRow("weekly one day") << int(Weekly) << flags(7, {3}) << true;
        QTest::newRow("weekly no day") << int(Weekly) << flags(7, {}) << false;
        QTest::newRow("weekly six") << int(Weekly) << flags(6, {0}) << false;
        QTest::newRow("weekly eight") << int(Weekly) << flags(8, {0}) << false;
        QTest::newRow("weekly other character") << int(Weekly) << QStringLiteral("1000002") << false;
        QTest::newRow("weekly empty") << int(Weekly) << QString() << false;
        QTest::newRow("monthly empty") << int(Monthly) << QString() << false;
        // A monthly text of 29 flags starting with 0 picks days of the month. Position 28 is day
        // 28, and position 0 is only the marker, so a 1 there is refused at this length.
        QTest::newRow("monthly day 28") << int(Monthly) << flags(29, {28}) << true;
        QTest::newRow("monthly no day") << int(Monthly) << flags(29, {}) << false;
        QTest::newRow("monthly days 28 long") << int(Monthly) << flags(28, {5}) << false;
        QTest::newRow("monthly days 30 long") << int(Monthly) << flags(30, {5}) << false;
        QTest::newRow("monthly 29 starting 1") << int(Monthly) << flags(29, {0, 5}) << false;
        // Fourteen flags starting with 1 form a pattern. Going by the rows, 2 is the second week,
        // 5 the last week, 6 the last day of the month, 7 Monday and 13 Sunday. A weekday needs
        // exactly one week beside it.
        QTest::newRow("second monday") << int(Monthly) << flags(14, {0, 2, 7}) << true;
        QTest::newRow("last day") << int(Monthly) << flags(14, {0, 6}) << true;
        // The last day would pass alone, but Monday has no week here, and that spoils the whole
        // text.
        QTest::newRow("last day and monday") << int(Monthly) << flags(14, {0, 6, 7}) << false;
        QTest::newRow("two weeks and monday") << int(Monthly) << flags(14, {0, 1, 2, 7}) << false;
        QTest::newRow("one week, monday, last day") << int(Monthly) << flags(14, {0, 4, 6, 7}) << true;
        QTest::newRow("last week, sunday") << int(Monthly) << flags(14, {0, 5, 13}) << true;
        // With no weekday set, the week flags don't matter, so even two of them pass next to the
        // last day.
        QTest::newRow("last day, weeks ignored") << int(Monthly) << flags(14, {0, 1, 2, 6}) << true;
        QTest::newRow("pattern nothing") << int(Monthly) << flags(14, {0}) << false;
        QTest::newRow("pattern 13 long") << int(Monthly) << flags(13, {0, 2, 7}) << false;
        QTest::newRow("pattern 15 long") << int(Monthly) << flags(15, {0, 2, 7}) << false;
        QTest::newRow("unknown marker") << int(Monthly) << QStringLiteral("2") + flags(13, {1}) << false;
    }

    void shouldCheckRepeats()
    {
        QFETCH(int, kind);
        QFETCH(QString, on);
        QFETCH(bool, valid);
        Recurrence rule(nullptr);
        // The fields are written directly, past the setters, so that checkRepeats also gets to see
        // combinations that setRepeatsOn would refuse.
        rule.repeats = Repeats(kind);
        rule.repeats_on = on;
        QCOMPARE(rule.checkRepeats(), valid);

        // The writing rule takes exactly the valid texts.
        Recurrence written(nullptr);
        // The kind comes first because setRepeatsOn judges the text against it. synchronized is
        // raised only afterwards, so that a change of the flag can come from setRepeatsOn alone.
        written.setRepeats(Repeats(kind));
        written.synchronized = true;
        const QString before = written.repeats_on;
        QCOMPARE(written.setRepeatsOn(on), valid);
        QCOMPARE(written.repeats_on, valid ? on : before);
        // An accepted text clears the flag, even an empty one for a daily rule; a refused text
        // leaves both flag and text as they were.
        QCOMPARE(written.synchronized, !valid);
    }

    void shouldDropDayTextThatDoesNotFitKind()
    {
        Recurrence rule(nullptr);
        // Changing the kind doesn't invent days: the rule stays invalid until a fitting text is
        // set.
        rule.setRepeats(Weekly);
        QVERIFY(rule.repeats_on.isEmpty());
        QVERIFY(!rule.checkRepeats());
        QVERIFY(rule.setRepeatsOn(QStringLiteral("0100000")));
        QVERIFY(!rule.setRepeatsOn(QStringLiteral("01")));
        QCOMPARE(rule.repeats_on, QStringLiteral("0100000"));
        // A daily rule takes no days, so the weekly text has to go with the change of kind.
        rule.setRepeats(Daily);
        QVERIFY(rule.repeats_on.isEmpty());
    }

    void shouldKeepWallTimesWhenSampleChanges_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("oldZone"); // empty: no sample
        QTest::addColumn<QString>("newZone"); // empty: unlinked
        QTest::addColumn<int>("movedMinutes");
        QTest::newRow("first sample in device zone") << QByteArray("Etc/GMT-2") << QString() << QStringLiteral("+02:00") << 0;
        // 10:00 UTC is 12:00 at +02:00. The same 12:00 at -05:30 is 17:30 UTC, which is 450
        // minutes later.
        QTest::newRow("+02:00 replaced by -05:30") << QByteArray("Asia/Kolkata") << QStringLiteral("+02:00") << QStringLiteral("-05:30") << 450;
        QTest::newRow("first sample at -03:30") << QByteArray("UTC") << QString() << QStringLiteral("-03:30") << 210;
        // Etc/GMT-2 is two hours ahead of UTC, as the sign in these names is reversed. 10:00 UTC
        // reads 15:00 at +05:00, and 15:00 on the device is 13:00 UTC, so 180 minutes.
        QTest::newRow("+05:00 unlinked on +02:00") << QByteArray("Etc/GMT-2") << QStringLiteral("+05:00") << QString() << 180;
        QTest::newRow("same sample again") << QByteArray("UTC") << QStringLiteral("+05:45") << QStringLiteral("+05:45") << 0;
    }

    void shouldKeepWallTimesWhenSampleChanges()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, oldZone);
        QFETCH(QString, newZone);
        QFETCH(int, movedMinutes);
        DeviceZone zone(device);
        std::unique_ptr<Todo> oldSample(oldZone.isEmpty() ? nullptr : sampleIn(oldZone));
        std::unique_ptr<Todo> newSample(newZone.isEmpty() ? nullptr : sampleIn(newZone));
        // Equal zones stand for linking the very same object again, so the second sample is
        // dropped and target below becomes oldSample.
        if (oldZone == newZone)
            newSample.reset();
        Recurrence rule(nullptr);
        rule.setSample(oldSample.get());
        // The range is set after the first link; set earlier, it would already have been shifted
        // by that link.
        rule.setRangeStart(utc(10));
        rule.setRangeEnd(utc(11));
        // With a sample the wall time is read in its zone, without one in the zone of the device.
        const QDateTime wallBefore = rule.rangeStart(oldSample ? Stored : Local);
        const QDateTime instancing = rule.instancing_date;

        Todo* target = newSample ? newSample.get() : oldZone == newZone ? oldSample.get() : nullptr;
        rule.setSample(target);
        QCOMPARE(rule.rangeStart(Utc), utc(10).addSecs(movedMinutes * 60));
        QCOMPARE(rule.rangeEnd(Utc), utc(11).addSecs(movedMinutes * 60));
        QCOMPARE(rule.rangeStart(target ? Stored : Local), wallBefore);
        // Only the range moves with the zone; the instancing date stays untouched.
        QCOMPARE(rule.instancing_date, instancing);
        QCOMPARE(rule.sample, target);
        // A replaced or unlinked sample must forget the rule on its side too, both pointer and id.
        if (oldSample && oldSample.get() != target) {
            QVERIFY(!oldSample->recurrence);
            QCOMPARE(oldSample->recurrence_id, -1);
        }
    }

    void shouldTakeSampleFromOtherRule()
    {
        std::unique_ptr<Todo> sample(sampleIn(QStringLiteral("+02:00")));
        // Set before the link, because setSample is what hands the id on to the rule.
        sample->todo_id = 12;
        Recurrence other(nullptr);
        other.setSample(sample.get());
        QCOMPARE(other.sample_id, 12);
        Recurrence rule(nullptr);
        rule.recurrence_id = 4;
        // A sample belongs to one rule at a time, so linking it here also has to clear the pointer
        // and the id in other.
        rule.setSample(sample.get());
        QVERIFY(!other.sample);
        QCOMPARE(other.sample_id, INT_MIN);
        QCOMPARE(sample->recurrence, &rule);
        QCOMPARE(sample->recurrence_id, 4);
        QCOMPARE(rule.sample_id, 12);

        LogCapture log;
        // For a sample this call only logs: the sample keeps its rule, and other gains no
        // instance.
        sample->setRecurrence(&other);
        QVERIFY(log.contains(QStringLiteral("Todo::setRecurrance is not for samples.")));
        QCOMPARE(sample->recurrence, &rule);
        QVERIFY(other.todos->isEmpty());
    }

    void shouldLinkInstances()
    {
        Recurrence first(nullptr);
        Recurrence second(nullptr);
        second.recurrence_id = 9;
        Todo task(nullptr);
        first.addTodo(&task);
        QCOMPARE(task.recurrence_id, -1);
        // Joining a second rule takes the task out of the list of the first, so it is never in
        // both.
        task.setRecurrence(&second);
        QVERIFY(first.todos->isEmpty());
        QCOMPARE(*second.todos, QList<Todo*>{&task});
        QCOMPARE(task.recurrence_id, 9);
        // Unlinking clears the list entry, yet the task keeps the id 9 of its former rule.
        task.setRecurrence(nullptr);
        QVERIFY(second.todos->isEmpty());
        QCOMPARE(task.recurrence_id, 9);
        second.addTodo(&task);
        // removeTodo goes further than taking the task off the list: it also marks it deleted and
        // due for removal.
        second.removeTodo(&task);
        QVERIFY(task.is_deleted && task.marked_for_removal);
        QVERIFY(second.todos->isEmpty());
    }

    void shouldCascadeDeleteToSampleButNotInstances()
    {
        RecordDatabase db;
        std::unique_ptr<Todo> sample(sampleIn(QStringLiteral("+02:00"), &db.connector));
        sample->save();
        Recurrence rule(&db.connector);
        rule.setSample(sample.get());
        rule.setRangeStart(utc(10));
        rule.setRangeEnd(utc(11));
        QVERIFY(rule.save());
        // Saved a second time, now that the saved rule has an id for the sample's row to carry.
        sample->save();
        std::vector<std::unique_ptr<Todo>> instances;
        QList<Todo*> linked;
        for (int i = 0; i < 3; ++i) {
            instances.push_back(std::make_unique<Todo>(&db.connector));
            rule.addTodo(instances.back().get());
            instances.back()->save();
            linked.append(instances.back().get());
        }
        // Three instances and the sample carry the id of the rule, which makes four rows.
        QCOMPARE(db.count(QStringLiteral("TODO_PROJECT"), QStringLiteral("recurrence_id=%1").arg(rule.recurrence_id)), 4);

        // Deleting moves the instances to removed_todos in their old order and the sample to
        // removed_sample. Only the sample is deleted along with the rule; the instances live on
        // and keep the rule's id.
        rule.setIsDeleted(true);
        QVERIFY(rule.todos->isEmpty());
        QCOMPARE(*rule.removed_todos, linked);
        for (Todo* task : linked) {
            QVERIFY(!task->recurrence && !task->is_deleted);
            QCOMPARE(task->recurrence_id, rule.recurrence_id);
        }
        QVERIFY(sample->is_deleted && !sample->recurrence && !rule.sample);
        QCOMPARE(rule.removed_sample, sample.get());
        // The sample is unlinked here without the shift that setSample(nullptr) makes. On a device
        // at +05:30, that would turn 12:00 wall time into 06:30 UTC.
        QCOMPARE(rule.rangeStart(Utc), utc(10));

        // Undeleting relies on what the rule remembered: instances and sample are linked again,
        // and both memories are emptied.
        rule.setIsDeleted(false);
        QCOMPARE(*rule.todos, linked);
        QVERIFY(rule.removed_todos->isEmpty() && !rule.removed_sample);
        QCOMPARE(rule.sample, sample.get());
        QVERIFY(!sample->is_deleted && !rule.is_deleted && !rule.marked_for_removal);
        QCOMPARE(sample->recurrence_id, rule.recurrence_id);
        QCOMPARE(rule.rangeStart(Utc), utc(10));

        rule.setIsDeleted(true);
        QVERIFY(rule.save()); // sample_id still names the sample
        sample->save();
        for (Todo* task : linked)
            task->save();
        // Saving a deleted record removes its row, so rule and sample are gone while the three
        // instances keep theirs, still with the old id.
        QCOMPARE(db.count(QStringLiteral("RECURRENCE")), 0);
        QCOMPARE(db.count(QStringLiteral("TODO_PROJECT"), QStringLiteral("is_sample=1")), 0);
        QCOMPARE(db.count(QStringLiteral("TODO_PROJECT"), QStringLiteral("recurrence_id=%1").arg(rule.recurrence_id)), 3);

        // A destroyed instance leaves the deleted rule's memory.
        instances[1].reset();
        QCOMPARE(rule.removed_todos->size(), 2);
        // linked[1] points to a destroyed task by now, so it may only be compared as an address.
        // The rule must have dropped it too, or a later undelete would reach for a dead object.
        QVERIFY(!rule.removed_todos->contains(linked[1]));
        instances.clear();
        QVERIFY(rule.removed_todos->isEmpty());
        sample.reset(); // brings the rule back without a sample
        QVERIFY(!rule.sample && !rule.removed_sample);
    }

    void shouldStoreDatesInOneTextForm()
    {
        RecordDatabase db;
        std::unique_ptr<Todo> sample(sampleIn(QStringLiteral("+02:00"), &db.connector));
        sample->save();
        Recurrence rule(&db.connector);
        rule.setSample(sample.get());
        // The sample is linked before the range is set, so these UTC times are stored unshifted
        // despite its +02:00 zone.
        rule.setRangeStart(QDateTime(QDate(2011, 3, 4), QTime(17, 5, 9, 120), Qt::UTC));
        rule.setRangeEnd(QDateTime(QDate(2011, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
        rule.save();
        // Joining the columns in SQL yields the text as stored, so a "T", a "Z" or missing
        // milliseconds would show. Midnight, too, must be written out as 00:00:00.000.
        const QString columns = QStringLiteral("SELECT range_start || '|' || range_end || '|' || instancing_date FROM RECURRENCE");
        QCOMPARE(db.cell(columns).toString(),
                 QStringLiteral("2011-03-04 17:05:09.120|2011-12-31 23:59:59.999|2010-06-01 00:00:00.000"));
        rule.setInstancingDate(QDateTime(QDate(2011, 3, 5), QTime(0, 0), Qt::UTC));
        // The second save must change the existing row and leave the two range columns as they
        // were.
        rule.save();
        QCOMPARE(db.cell(columns).toString(),
                 QStringLiteral("2011-03-04 17:05:09.120|2011-12-31 23:59:59.999|2011-03-05 00:00:00.000"));
        // Rows written by older versions in the driver's ISO form still read back.
        QCOMPARE(DateText::parse(QStringLiteral("2011-03-04T17:05:09.120Z")),
                 QDateTime(QDate(2011, 3, 4), QTime(17, 5, 9, 120), Qt::UTC));
    }
};

// Supplies a main without a GUI application. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(RecurrenceTest)
#include "recurrencetest.moc"
