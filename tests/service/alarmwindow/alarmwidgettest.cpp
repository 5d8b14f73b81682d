/*
 * Tests what the alarm window shows, how it sounds and vibrates, and what an answer or a time-out
 * does to a task and its alarm. Cases that need no store hand a Ringing pair straight to
 * AlarmMainWindow, answer through a slot or a button, and read the result from the pair itself.
 * The case about whole snooze intervals instead joins AlarmChecker, a store and the window run as
 * its own program, and reads the answer from the store. Time is a fixed clock, and a fake mce on
 * the system bus records the window's calls. Both are shared by the whole run, so init() sets the
 * clock and the sound settings anew.
 */
#include "AlarmChecker.h"
#include "AlarmMainWindow.h"
#include "AlarmSound.h"
#include "AlarmWidget.h"
#include "AlarmWindowProcess.h"
#include "AlarmWindowScreen.h"
#include "Clock.h"
#include "DateText.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "Paths.h"
#include "ScreenCheck.h"
#include "ServiceFixture.h"
#include "TavixResources.h"
#include "ThemeFont.h"
#include "ThemePalette.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// 10:00:00 at +05:00.
const QDateTime AlarmTime(QDate(2026, 12, 14), QTime(5, 0, 0), Qt::UTC);

// A task and its alarm as the checker hands them over: loaded, not linked.
struct Ringing {
    // The task is owned here throughout. The alarm is a raw pointer because its ownership can
    // change while the window has it: once linked to the task, it belongs to the task.
    std::unique_ptr<Tavix::Todo> todo;
    Tavix::Alarm* alarm;

    // The alarm refers to its task by id alone, and its own id is ten times the task's, 70 for the
    // default 7, so pairs made with different ids stay distinct. The zone of +05:00 is what turns
    // the 05:00 UTC due time into 10:00 on the user's clock.
    Ringing(const QString& note, int snoozeInterval, int id = 7)
        : todo(new Tavix::Todo(nullptr))
        , alarm(new Tavix::Alarm(nullptr))
    {
        todo->todo_id = id;
        todo->note = note;
        todo->time_zone = QStringLiteral("+05:00");
        alarm->alarm_id = id * 10;
        alarm->todo_id = id;
        alarm->is_active = true;
        alarm->alarm_time = AlarmTime;
        alarm->snooze_interval = snoozeInterval;
    }
    // The body runs before the members are destroyed, so the task is still there to compare with.
    // Deleting a linked alarm here as well would free it twice.
    ~Ringing()
    {
        // A linked alarm goes with its task.
        if (alarm->todo != todo.get())
            delete alarm;
    }
};

// The lines of this process's memory map naming a file that ends with one of the suffixes.
QStringList mappedFilesEndingWith(const QStringList& suffixes)
{
    // A failure to read the map comes back as an entry of the list, so a caller that expects an
    // empty list fails instead of passing without having looked.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps cannot be read")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A map line holds address, permissions, offset, device, inode and path, padded with runs
        // of spaces. simplified() reduces each run to one space, which puts the path at index 5.
        // An anonymous mapping has no sixth field, gives an empty string and matches no suffix.
        const QString file = QString::fromLocal8Bit(line.simplified().split(' ').value(5));
        for (const QString& suffix : suffixes) {
            // One library is usually mapped in several pieces, each on a line of its own, so its
            // path is taken only once.
            if (file.endsWith(suffix) && !found.contains(file))
                found << file;
        }
    }
    return found;
}

// The longest wait for the sound's player program to play.
const int PlayerStartMs = 60000;
} // namespace

class AlarmWidgetTest : public QObject
{
    Q_OBJECT

private:
    // Started once and kept for the whole run. Its recorded calls are not cleared between cases,
    // so a case must compare the end of the list and not the whole of it.
    FakeDBusService* mce = nullptr;

    // Writes a call as its member, a space and the arguments joined by commas, such as
    // "req_tklock_mode_change unlocked".
    QStringList mceCalls() const
    {
        QStringList calls;
        for (const FakeDBusService::Call& call : mce->calls())
            calls << call.member + ' ' + call.arguments.join(',');
        return calls;
    }

    // The timer is found by its object name. Renaming it in the widget makes this return null, and
    // the callers use the result without a check.
    static QTimer* autoSnooze(AlarmWidget* widget) { return widget->findChild<QTimer*>("autoSnooze"); }

private slots:
    void initTestCase()
    {
        Tavix::initResources();
        // As the service's start-up does.
        ThemeFont::install();
        ThemePalette::install();
        // Has to be on the bus before a case builds a window, because the window already calls mce
        // as it starts.
        mce = new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request", this);
        QVERIFY(mce->start());
    }

    // Qt Test calls this before every data row as well as before every plain case, so a sound
    // setting or a moved clock does not carry over to the next row.
    void init()
    {
        // An invalid QVariant stands for a setting that is not stored, which leaves the window to
        // its defaults.
        for (const char* key : {"AlarmSoundVolume", "AlarmSoundType", "AlarmSoundFileName"})
            setSetting(key, QVariant());
        // Being 25 seconds past the due time separates a snooze counted from the answer from one
        // counted from the due time: with 300 seconds the first gives 325 after the due time, the
        // second 300.
        Tavix::Clock::setFixed(AlarmTime.addSecs(25));
    }

    // Run first, before another case's painting has loaded anything.
    void shouldReadItsPicturesWithTheirOwnFormatsAlone()
    {
        AlarmMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // grab() paints the window before it returns, so the pictures have been loaded by the time
        // the memory map is read.
        window.grab();
        // An image plugin stays mapped once it is loaded, so one brought in by an earlier case
        // would be found here too.
        const QStringList plugins = mappedFilesEndingWith({"/libqsvg.so", "/libqgif.so", "/libqico.so"});
        QVERIFY2(plugins.isEmpty(), qPrintable(plugins.join(' ')));
    }

    void shouldShowTheNoteAsPlainTextWithinTheBanner_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shown");
        // Nine characters repeated 23 times make 207, enough to cut notes on both sides of the
        // limit of 200.
        const QString words = QString("Pack the ").repeated(23); // 207 characters
        QTest::newRow("200 characters") << words.left(200) << words.left(200);
        // One character over the limit: 197 characters and three dots bring the text back to
        // exactly 200.
        QTest::newRow("201 characters") << words.left(201) << words.left(197) + "...";
        QTest::newRow("new task marker") << "%NEW TASK%" << "New Task";
        QTest::newRow("markup") << "<b>Bold</b> & more" << "<b>Bold</b> & more";
    }

    void shouldShowTheNoteAsPlainTextWithinTheBanner()
    {
        QFETCH(QString, note);
        QFETCH(QString, shown);
        setSetting("AlarmSoundType", 2);
        AlarmMainWindow window;
        Ringing ringing(note, 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        QLabel* label = window.findChild<QLabel*>("label");
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        const QRect room = label->contentsRect();
        // The text is laid out again with the label's own font, wrapped to its width. A note that
        // needs more lines than fit gives a rectangle taller than the room, and contains() fails.
        QVERIFY(room.contains(label->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, shown)));
        // Declared after the window, the pair is destroyed before it. The alarm is therefore
        // answered while the task and the alarm still exist, and the other cases that ring end the
        // same way.
        window.alarmWidget()->disableClicked();
    }

    void shouldPlayAtTheStoredVolume_data()
    {
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<qreal>("volume");
        QTest::newRow("unset") << QVariant() << 0.3;
        QTest::newRow("quiet") << QVariant(0) << 0.1;
        QTest::newRow("loud") << QVariant(2) << 0.6;
        QTest::newRow("very loud") << QVariant(3) << 1.0;
        // A level above the highest one plays at full volume.
        QTest::newRow("out of range") << QVariant(100) << 1.0;
    }

    void shouldPlayAtTheStoredVolume()
    {
        QFETCH(QVariant, level);
        QFETCH(qreal, volume);
        setSetting("AlarmSoundVolume", level);
        AlarmMainWindow window;
        Ringing ringing("Volume", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        // The volumes are fractions such as 0.3 that have no exact binary form, hence the fuzzy
        // comparison. It is relative and would not suit an expected 0, which no row has.
        QVERIFY(qFuzzyCompare(window.alarmWidget()->sound()->volume(), volume));
        QCOMPARE(window.alarmWidget()->sound()->currentSound(), QString(":/Sounds/DefaultRingtone"));
        window.alarmWidget()->disableClicked();
    }

    void shouldRepeatTheRingtoneUntilAnswered()
    {
        AlarmMainWindow window;
        Ringing ringing("Repeat", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        AlarmSound* sound = window.alarmWidget()->sound();
        // The player program may take a while to start on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(sound->isPlaying(), PlayerStartMs);
        // The ringtone plays to its end in a few seconds, which a busy machine stretches.
        QSignalSpy finished(sound, &AlarmSound::finished);
        // The spy is set up only once the sound plays, so the end it waits for is that of a
        // running ringtone. Playing again after that is what proves the repeat.
        QVERIFY(finished.wait(PlayerStartMs));
        QTRY_VERIFY_WITH_TIMEOUT(sound->isPlaying(), PlayerStartMs);
        QCOMPARE(sound->currentSound(), QString(":/Sounds/DefaultRingtone"));
        window.alarmWidget()->doneClicked();
        // Checked without waiting: the answer itself has to stop the sound and clear its name
        // before doneClicked() returns.
        QVERIFY(!sound->isPlaying());
        QVERIFY(sound->currentSound().isEmpty());
    }

    // The calls reach the fake over the bus and join those of earlier cases, so the last three are
    // compared, again and again until they match or the time is up.
    void shouldStaySilentForTheSilentTypeYetVibrateAndUnlock()
    {
        setSetting("AlarmSoundType", 2);
        AlarmMainWindow window;
        Ringing ringing("Silent", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        // The dialog starts with the vibration off; an alarm unlocks, then vibrates.
        QTRY_COMPARE(mceCalls().mid(mceCalls().size() - 3), (QStringList{"req_vibrator_pattern_deactivate PatternIncomingCall",
                                                      "req_tklock_mode_change unlocked",
                                                      "req_vibrator_pattern_activate PatternIncomingCall"}));
        AlarmSound* sound = window.alarmWidget()->sound();
        QVERIFY(sound->currentSound().isEmpty());
        QVERIFY(!sound->isPlaying());
        window.alarmWidget()->laterClicked();
        // The last two calls are the start of the vibration from the ring and its end from the
        // answer, which shows that Later added a single call.
        QTRY_COMPARE(mceCalls().mid(mceCalls().size() - 2),
                     (QStringList{"req_vibrator_pattern_activate PatternIncomingCall",
                                  "req_vibrator_pattern_deactivate PatternIncomingCall"}));
    }

    void shouldPlayTheRingtoneInsteadOfAFileThatDoesNotPlay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("no file name") << "empty";
    }

    void shouldPlayTheRingtoneInsteadOfAFileThatDoesNotPlay()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // In the "missing" row this path is used as it is: it lies in a fresh directory where
        // nothing was written.
        QString path = dir.filePath("sound.mp3");
        if (kind == "random") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray noise(20000, '\0');
            // The fixed seed gives the same bytes on every run, so a failure can be repeated.
            QRandomGenerator generator(27);
            for (char& byte : noise)
                byte = char(generator.bounded(256));
            file.write(noise);
        } else if (kind == "empty") {
            path.clear();
        }
        setSetting("AlarmSoundType", 1);
        setSetting("AlarmSoundFileName", path);
        LogCapture log;
        AlarmMainWindow window;
        Ringing ringing("Bad sound", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        AlarmSound* sound = window.alarmWidget()->sound();
        QTRY_COMPARE_WITH_TIMEOUT(sound->currentSound(), QString(":/Sounds/DefaultRingtone"), PlayerStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(sound->isPlaying(), PlayerStartMs);
        // Exactly one line: the file is reported once, and the ringtone that takes its place is
        // not reported as well.
        QCOMPARE(log.plainLines().filter("cannot be played").size(), 1);
        window.alarmWidget()->disableClicked();
    }

    void shouldRingTheBellAndSayWhyWithoutThePlayerProgram()
    {
        QTemporaryDir emptyShare;
        // The override covers only the building of the window and is lifted before the alarm
        // rings. The bell must therefore be settled on during construction, and a window that
        // looked for the player later would fail here.
        Tavix::Paths::setShareDirOverride(emptyShare.path());
        LogCapture log;
        AlarmMainWindow window;
        Tavix::Paths::setShareDirOverride(QString());
        Ringing ringing("No player", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        QVERIFY(window.isVisible());
        AlarmSound* sound = window.alarmWidget()->sound();
        QVERIFY(sound->ringsWithBeep());
        QVERIFY(sound->isPlaying());
        QCOMPARE(log.plainLines().filter("alarms ring with the desktop's bell").size(), 1);
        QVERIFY(autoSnooze(window.alarmWidget())->isActive());
        window.alarmWidget()->laterClicked();
    }

    void shouldAnswerDoneDisableAndLater_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("done");
        // The time on the task's clock after the answer, given at 05:00:25 UTC, which is 10:00:25
        // at +05:00. Done and Disable leave the due time at 10:00:00, Later with 300 seconds gives
        // 10:05:25, and with no repeat the default first interval of 60 seconds gives 10:01:25.
        QTest::addColumn<QTime>("wallTime");
        QTest::addColumn<QVariant>("settingsIntervals"); // "AlarmIntervals"; invalid: not stored
        QTest::newRow("Done") << "doneButton" << 300 << false << true << QTime(10, 0) << QVariant();
        QTest::newRow("Disable") << "disableButton" << 300 << false << false << QTime(10, 0) << QVariant();
        // Answered 25 s after the alarm's time: the snooze counts from the answer.
        QTest::newRow("Later") << "laterButton" << 300 << true << false << QTime(10, 5, 25) << QVariant();
        // "No repeat": Later snoozes by the first of the alarm settings' intervals.
        QTest::newRow("Later, no repeat") << "laterButton" << 0 << true << false << QTime(10, 1, 25) << QVariant();
        // The first stored interval counts, so 120 seconds from 10:00:25 give 10:02:25, and the
        // 600 is not used.
        QTest::newRow("Later, no repeat, own intervals")
            << "laterButton" << 0 << true << false << QTime(10, 2, 25) << QVariant(QVariantList{120, 600});
    }

    void shouldAnswerDoneDisableAndLater()
    {
        QFETCH(QString, button);
        QFETCH(int, interval);
        QFETCH(bool, active);
        QFETCH(bool, done);
        QFETCH(QTime, wallTime);
        QFETCH(QVariant, settingsIntervals);
        setSetting("AlarmIntervals", settingsIntervals);
        AlarmMainWindow window;
        Ringing ringing("Answer", interval);
        QStringList order;
        // A failed check inside one of these lambdas returns from the lambda alone. The name is
        // then not added to the order, so the comparison of the order further down fails too.
        connect(&window, &AlarmMainWindow::updateRequired, this, [&](Tavix::Todo* todo, Tavix::Alarm* alarm) {
            QCOMPARE(todo, ringing.todo.get());
            QCOMPARE(alarm, ringing.alarm);
            order << "updateRequired";
        });
        connect(window.alarmWidget(), &AlarmWidget::hiding, this, [&] { order << "hiding"; });
        connect(&window, &AlarmMainWindow::nextAlarm, this, [&](bool drop) {
            QVERIFY(drop);
            order << "nextAlarm";
        });
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        QVERIFY(window.isVisible());
        QVERIFY(autoSnooze(window.alarmWidget())->isActive());
        // A real click on the button, so its connection to the answer is tested along with the
        // answer.
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);

        // The window hears hiding() first and asks for the next alarm from within it.
        QCOMPARE(order, (QStringList{"updateRequired", "nextAlarm", "hiding"}));
        QCOMPARE(ringing.alarm->is_active, active);
        QCOMPARE(ringing.todo->is_done, done);
        // The Stored form is the task's wall time marked as local time. The expected value is
        // built the same way, so the result does not depend on the time zone of the machine.
        QCOMPARE(ringing.alarm->alarmTime(Tavix::Stored), QDateTime(QDate(2026, 12, 14), wallTime, Qt::LocalTime));
        QCOMPARE(ringing.alarm->snooze, 0);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.alarmWidget()->isRinging());
        QVERIFY(!autoSnooze(window.alarmWidget())->isActive());
        // init() does not reset this key, so the case clears it itself for those that follow.
        setSetting("AlarmIntervals", QVariant());
    }

    // One tap silences the alarm for a whole interval, however late it is answered: the
    // store holds one interval after the answer, the window goes and stays away.
    void shouldSnoozeForAWholeIntervalFromTheAnswer_data()
    {
        QTest::addColumn<int>("answeredAfter"); // seconds after the alarm's time
        QTest::addColumn<int>("interval");
        QTest::newRow("at once, every 5 minutes") << 0 << 300;
        QTest::newRow("70 s after the ring, every minute") << 70 << 60;
        QTest::newRow("70 s after the ring, every 5 minutes") << 70 << 300;
    }

    void shouldSnoozeForAWholeIntervalFromTheAnswer()
    {
        QFETCH(int, answeredAfter);
        QFETCH(int, interval);
        ServiceStore store;
        store.clear();
        // Removed before the checker is built, so that what an earlier row or run left behind
        // cannot affect which alarms it opens.
        QFile::remove(Tavix::Paths::daemonStateFile());
        const int task = store.addTask("Take the cake out of the oven");
        const int alarm = store.addAlarm(task, AlarmTime, true, interval);
        // Wired as in the service: the window is the program the service runs, here on a
        // private X server where the user's tap reaches it.
        AlarmWindowScreen screen;
        // The private screen is up before the window's program is needed, since that program has
        // to open there for the taps to reach it.
        QVERIFY(screen.start());
        AlarmChecker checker;
        AlarmWindowProcess window;
        // The three connections close a circle: the checker opens an alarm, the window sends the
        // answer back to be stored, and then asks the checker for the next one.
        connect(&checker, &AlarmChecker::openAlarm, &window, &AlarmWindowProcess::alarmSignalReceived);
        connect(&window, &AlarmWindowProcess::updateRequired, &checker, &AlarmChecker::updateTodoAlarm);
        connect(&window, &AlarmWindowProcess::nextAlarm, &checker, &AlarmChecker::nextActiveAlarm);
        // Moves the clock and runs one check at that time. The slot is called by name and, as the
        // checker lives in this thread, directly, so the check is over when this returns.
        const auto pass = [&checker](int secs) {
            Tavix::Clock::setFixed(AlarmTime.addSecs(secs));
            QMetaObject::invokeMethod(&checker, "connected_cb");
        };
        pass(0);

        // Later, tapped on the window.
        Tavix::Clock::setFixed(AlarmTime.addSecs(answeredAfter));
        // The clock was moved without a pass, so the checker does not look again between the ring
        // and the tap.
        QVERIFY(screen.answer(AlarmWindowScreen::Later));
        // The answer comes from another process, so the window's going has to be waited for before
        // the store is read.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), AlarmWindowScreen::Timeout);
        // Answered after 70 seconds with an interval of 60, the alarm moves to 130 seconds after
        // its first time. Counted from the due time it would be 60, already past, and would ring
        // again at once.
        QCOMPARE(Tavix::DateText::parse(store.alarmColumn(alarm, "alarm_time").toString()),
                 AlarmTime.addSecs(answeredAfter + interval));
        QCOMPARE(store.alarmColumn(alarm, "is_active").toInt(), 1);
        // The passes until just before the interval is over leave it silent.
        for (int later : {1, interval - 1}) {
            // For that same row the silent passes are at 71 and 129 seconds, and the one after the
            // loop, at 130, must ring.
            pass(answeredAfter + later);
            QVERIFY2(!window.isShowing(), qPrintable(QString::number(later)));
        }
        pass(answeredAfter + interval);
        QVERIFY(window.isShowing());
        QVERIFY(screen.answer(AlarmWindowScreen::Done));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), AlarmWindowScreen::Timeout);
        QCOMPARE(store.cell(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(task)).toInt(), 1);
    }

    void shouldTellHowManyAlarmsWaitBehind_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "1 more alarm waiting";
        QTest::newRow("three") << 3 << "3 more alarms waiting";
    }

    void shouldTellHowManyAlarmsWaitBehind()
    {
        QFETCH(int, waiting);
        QFETCH(QString, text);
        AlarmMainWindow window;
        Ringing ringing("Waiting line", 300);
        // The last argument is true only when no other alarm waits behind this one, which matches
        // the count given next.
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, waiting == 0);
        window.waitingChanged(waiting);
        QLabel* line = window.findChild<QLabel*>("waitingLabel");
        QVERIFY(line);
        QCOMPARE(line->isVisible(), waiting > 0);
        if (waiting > 0) {
            QCOMPARE(line->text(), text);
            // The line must fit on the window with the longer plural text too, stay above the
            // lower edge and keep clear of the Done button.
            QVERIFY(line->fontMetrics().horizontalAdvance(text) < line->width());
            QVERIFY(line->geometry().bottom() < window.height());
            QVERIFY(!line->geometry().intersects(window.findChild<QPushButton*>("doneButton")->geometry()));
        }
        window.alarmWidget()->disableClicked();
    }

    void shouldSnoozeByItselfOnlyWhileShown()
    {
        AlarmMainWindow window;
        Ringing ringing("Nobody answers", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        // The timer's length is checked and its slot is then called directly, so the case need not
        // sit through the wait.
        QCOMPARE(autoSnooze(window.alarmWidget())->interval(), AlarmWidget::AutoSnoozeMs);
        window.alarmWidget()->alarmTimeout();
        // The time-out snoozes from the current time just as a tap on Later does: 25 seconds past
        // the due time plus 300 make 325.
        QCOMPARE(ringing.alarm->alarmTime(Tavix::Utc), AlarmTime.addSecs(325));
        QVERIFY(ringing.alarm->is_active);
        QVERIFY(!window.isVisible());
        // Hidden, a late time-out changes nothing.
        window.alarmWidget()->alarmTimeout();
        QCOMPARE(ringing.alarm->alarmTime(Tavix::Utc), AlarmTime.addSecs(325));
    }

    void shouldGiveTheNextAlarmItsOwnTimeAndRaiseItWhenClosed()
    {
        AlarmMainWindow window;
        Ringing first("First", 300, 1);
        Ringing second("Second", 300, 2);
        int raised = 0;
        connect(&window, &AlarmMainWindow::nextAlarm, this, [&] {
            // Only the first request brings up the second alarm. The answer at the end of the case
            // asks once more, and without the counter the second would ring again.
            if (raised++ == 0)
                window.alarmSignalReceived(second.todo.get(), second.alarm, true);
        });
        window.alarmSignalReceived(first.todo.get(), first.alarm, false);
        QTimer* timer = autoSnooze(window.alarmWidget());
        // The window refuses to close, yet the attempt counts as an answer and snoozes the alarm
        // that was ringing.
        QVERIFY(window.close() == false);
        // The close snoozed the first; the second rings at once with a fresh 30 s.
        QCOMPARE(first.alarm->alarmTime(Tavix::Utc), AlarmTime.addSecs(325));
        QVERIFY(window.isVisible());
        // The second alarm starts from within the closing of the first. The steps left over from
        // that closing must not hide the window again, silence it or stop the new timer.
        QVERIFY(window.alarmWidget()->isRinging());
        QCOMPARE(window.findChild<QLabel*>("label")->text(), QString("Second"));
        QVERIFY(timer->isActive());
        // More than 25 of the 30 seconds must be left. The 5 seconds of slack allow for a slow
        // machine.
        QVERIFY(timer->remainingTime() > AlarmWidget::AutoSnoozeMs - 5000);
        QVERIFY(second.alarm->is_active);
        // Still at its own due time: the close has moved the first alarm only.
        QCOMPARE(second.alarm->alarmTime(Tavix::Utc), AlarmTime);
        window.alarmWidget()->doneClicked();
    }

    void shouldLookFinished()
    {
        setSetting("AlarmSoundType", 2);
        AlarmMainWindow window;
        Ringing ringing("Call Anna Berg about the tickets for Saturday's concert", 300);
        window.alarmSignalReceived(ringing.todo.get(), ringing.alarm, true);
        window.waitingChanged(2);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Tavix Alarm"));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(window.size(), QSize(800, 424));
        QCOMPARE(window.findChild<QLabel*>("label")->palette().color(QPalette::WindowText), QColor(Qt::white));
        // Each round button carries its word beneath it, clear of the button.
        const QList<QPair<QString, QString>> captions{
            {"laterButton", "Snooze"}, {"disableButton", "Turn off"}, {"doneButton", "Done"}};
        for (const auto& entry : captions) {
            auto* caption = window.findChild<QLabel*>(entry.first + "Caption");
            QVERIFY(caption);
            QCOMPARE(caption->text(), entry.second);
            auto* button = window.findChild<QWidget*>(entry.first);
            // Both rectangles are mapped to the window's coordinates, so they can be compared even
            // if the button and its caption have different parents.
            const QRect buttonRect(button->mapTo(&window, QPoint()), button->size());
            const QRect captionRect(caption->mapTo(&window, QPoint()), caption->size());
            QVERIFY(!buttonRect.intersects(captionRect));
            QVERIFY(window.rect().contains(captionRect));
        }
        QVERIFY2(ScreenCheck::problems(&window).isEmpty(), qPrintable(ScreenCheck::problems(&window).join('\n')));
        const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + "/screenshots";
        // Saving a picture does not create its directory, and the check on save() would fail
        // without this. It does no harm if the directory already exists.
        QDir().mkpath(dir);
        QVERIFY(window.grab().save(dir + "/alarm-dialog.png"));
        window.alarmWidget()->disableClicked();
    }
};

// Widgets need a QApplication, which this macro sets up. The moc file is included after the class
// because the class is declared in this source file and not in a header.
QTEST_MAIN(AlarmWidgetTest)
#include "alarmwidgettest.moc"
