// The installed program with its installed plug-ins, end to end, under a private X server
// and on the private bus: a user taps a "Call" task and a "Mail to" task in the task list
// and runs each from the task popup. The call opens the contact's page in the program's
// frame, which the frame's back arrow and Escape leave without a call, and whose Call
// button asks the phone's connection for the call; the mail goes to the phone's mail
// service. Both tasks are done in the store file once the program has ended.
#include "Clock.h"
#include "FakeDBusService.h"
#include "Field.h"
#include "InstalledPrograms.h"
#include "Paths.h"
#include "Pool.h"
#include "Screenshots.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "Todo.h"
#include "XDriver.h"
#include "XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using namespace Tavix;

namespace {

const int Timeout = 60000;
const int TapTimeout = TavixDesktop::TapTimeout;
const char* const ReadyLine = "Home shown with ";

// Where the controls are, in their window's coordinates below the frame's bar.
const QPoint ThingsPreview(445, 83);  // the home's list of all tasks
const QPoint FirstRow(400, 45);       // the task list's rows, newest first
const QPoint SecondRow(400, 125);
const QPoint PopupPanel(240, 305);    // a bare spot of the task popup's light panel
const QPoint ExecuteButton(276, 200);
const QPoint FirstCallButton(660, 111); // left of its caption
const QPoint FrameBack(30, 28);          // the back arrow of the frame's bar
// Where every window of the program stands: below the frame's bar, at the phone's size.
const QRect ContentArea(0, 56, 800, 424);

// The address book: the contacts' local ids follow the order of the cards from 1.
const char* const AddressBook = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sample;Pat\r\nFN:Pat Sample\r\n"
                                "TEL:+49 30 1234567\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kärnwald;Ilse\r\nFN:Ilse Kärnwald\r\n"
                                "EMAIL:ilse.kärnwald@example.fi\r\nEND:VCARD\r\n";

bool isLight(const QColor& colour)
{
    return colour.lightness() > 170;
}

bool isGreen(const QColor& colour)
{
    return colour.green() > 100 && colour.green() > colour.red() + 40;
}

// A stored task with an action and a contact field: the words "<action> <contact>".
Todo* storeTask(Pool& pool, const QString& action, int contact, const QString& name, const QDateTime& created)
{
    Todo* task = pool.newTodo();
    task->format_string = QStringLiteral("%0% %1%");
    task->note = action + QLatin1Char(' ') + name;
    task->creation_date = created;
    task->setTimeZone(QStringLiteral("+00:00"));
    task->setStartDate(created.addDays(1));
    task->setEndDate(created.addDays(1).addSecs(3600));
    Field* actionField = pool.newField();
    actionField->setFieldType(pool.fieldTypeById(0));
    actionField->value = action;
    task->addField(actionField);
    Field* contactField = pool.newField();
    contactField->setFieldType(pool.fieldTypeById(1));
    contactField->value = name;
    contactField->contact_id = QStringLiteral("QCONTACTLOCALID:%1").arg(contact);
    task->addField(contactField);
    return task;
}

QVariant storeCell(const QString& sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(Paths::databaseFile());
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

} // namespace

class ContactActionsProgramTest : public QObject
{
    Q_OBJECT

    InstalledPrograms programs;
    XServer xvfb;
    XDriver x;
    QString display;
    QProcess tavix;
    QByteArray log;
    int callTask = 0;
    int mailTask = 0;

    bool waitForLog(const QByteArray& text, int timeoutMs = Timeout)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            log += tavix.readAll();
            if (log.contains(text))
                return true;
            if (deadline.hasExpired() || tavix.state() != QProcess::Running)
                return false;
            tavix.waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 200)));
        }
    }

    // The task list reached from the home (its title ends with the page's range); its
    // window id, or empty. Taps may land while
    // the splash still covers the home, so the tap is repeated until the list shows.
    QString openTaskList()
    {
        const QString home = x.waitForWindow(QStringLiteral("Tavix"), Timeout);
        if (home.isEmpty())
            return QString();
        for (int attempt = 0; attempt < 10; ++attempt) {
            x.click(home, ThingsPreview);
            const QString list = x.waitForWindow(QStringLiteral("Tasks .*"), TapTimeout);
            if (!list.isEmpty())
                return list;
        }
        return QString();
    }

    // Taps a row and then Execute in the popup over it, once the popup is painted; the
    // taps are repeated while input may still be blocked, until the log shows the plug-in
    // taking the task's contact.
    bool executeRow(const QString& list, const QPoint& row, int contact, const QString& screenshot = QString())
    {
        const QByteArray taken = QStringLiteral("ID string: \"QCONTACTLOCALID:%1\"").arg(contact).toUtf8();
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!x.waitForPixel(list, PopupPanel, isLight, 1000)) {
                x.click(list, row);
                if (!x.waitForPixel(list, PopupPanel, isLight, TapTimeout))
                    continue;
            }
            if (!screenshot.isEmpty())
                x.grab(list).save(Screenshots::path(screenshot));
            x.click(list, ExecuteButton);
            if (waitForLog(taken, TapTimeout))
                return true;
        }
        return false;
    }

    // Without a window manager nothing keeps the new page above the program's windows: the
    // user brings it to the front until its Call button shows.
    bool bringToFront(const QString& page)
    {
        for (QDeadlineTimer deadline(Timeout); !deadline.hasExpired();) {
            x.xdotool({"windowraise", page});
            if (x.waitForPixel(page, FirstCallButton, isGreen, 3000))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(programs.install(), qPrintable(programs.errorText()));
        display = xvfb.start(Timeout);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        x.setDisplay(display);

        QDir().mkpath(Paths::userDataDir());
        QFile book(Paths::addressBookFile());
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write(AddressBook);
        book.close();

        const QDateTime created(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        Clock::setFixed(created);
        {
            Pool pool(Paths::databaseFile(), QStringLiteral("fixture"));
            pool.start();
            StoreLocker locker;
            Todo* mail = storeTask(pool, QStringLiteral("Mail to"), 2, QStringLiteral("Ilse Kärnwald"), created);
            Todo* call = storeTask(pool, QStringLiteral("Call"), 1, QStringLiteral("Pat Sample"), created.addSecs(60));
            pool.synchronizeToDatabase();
            mailTask = mail->todo_id;
            callTask = call->todo_id;
        }
        Clock::setFixed(QDateTime());
        QCOMPARE(storeCell(QStringLiteral("SELECT COUNT(*) FROM FIELD WHERE contact_id LIKE 'QCONTACTLOCALID:%'")).toInt(), 2);

        QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
        settings.setValue(QStringLiteral("FirstStart"), false);
        // Tavix would start the background service, which outlives the test.
        settings.setValue(QStringLiteral("EnableDaemon"), false);
        // A configured ad server: the offline start announces itself.
        settings.setValue(QStringLiteral("BannerAds/Host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("BannerAds/CaCertificateData"), QStringLiteral("U2FsdGVkX1+test"));
    }

    void cleanupTestCase()
    {
        if (tavix.state() != QProcess::NotRunning) {
            tavix.kill();
            tavix.waitForFinished(10000);
        }
    }

    void shouldCallAndMailTheTasksContactsFromTheTaskPopup()
    {
        FakeDBusService telepathy(FakeDBusService::Bus::Session,
                                  QStringLiteral("org.freedesktop.Telepathy.Connection.ring.tel.ring"),
                                  QStringLiteral("/org/freedesktop/Telepathy/Connection/ring/tel/ring"));
        FakeDBusService modest(FakeDBusService::Bus::System, QStringLiteral("com.nokia.modest"),
                               QStringLiteral("/com/nokia/modest"));
        QScopedPointer<FakeDBusService> notes(FakeDBusService::notifications());
        QVERIFY(telepathy.start());
        QVERIFY(modest.start());
        QVERIFY(notes->start());

        QProcessEnvironment environment = programs.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("TAVIX_DEVICE_ONLINE"), QStringLiteral("0"));
        tavix.setProcessEnvironment(environment);
        tavix.setProcessChannelMode(QProcess::MergedChannels);
        tavix.start(programs.program(QStringLiteral("Tavix")), QStringList());
        QVERIFY2(tavix.waitForStarted(Timeout) && waitForLog(ReadyLine), log.constData());
        QVERIFY2(x.answerBox(QStringLiteral("Offline mode"), Timeout), log.constData());

        // The plug-ins run from the install folder.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(tavix.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray libraries = maps.readAll();
        const QByteArray installed = QFile::encodeName(programs.environment().value("TAVIX_SHARE_DIR")) + "/tavix/plugins/";
        for (const char* plugin : {"libAddressBookFeed.so", "libDialLauncher.so", "libMailLauncher.so"})
            QVERIFY2(libraries.contains(installed + plugin), plugin);
        QVERIFY2(!log.contains("Plug-in cannot be loaded!"), log.constData());
        // GTK comes with the first contact page, not with the plug-in; nor does the home bring
        // the guides' Qt Quick before Help is near.
        QVERIFY(!libraries.contains("libgtk-x11-2.0.so"));
        QVERIFY(!libraries.contains("libQt5Quick.so"));

        const QString list = openTaskList();
        QVERIFY2(!list.isEmpty(), log.constData());

        // "Call Pat Sample": the contact's page stands in the frame like every window, and
        // the frame's back arrow and Escape leave it without a call.
        const QString frame = x.waitForWindow(QStringLiteral("Tavix window frame"), Timeout);
        QVERIFY(!frame.isEmpty());
        for (const bool byArrow : {true, false}) {
            QVERIFY2(executeRow(list, FirstRow, 1), log.constData());
            const QString page = x.waitForWindow(QStringLiteral("Contact"), Timeout);
            QVERIFY2(!page.isEmpty(), log.constData());
            QVERIFY(x.waitForPixel(page, FirstCallButton, isGreen, Timeout));
            QCOMPARE(x.geometry(page), ContentArea);
            if (byArrow) {
                // The page's library, from the install folder.
                QFile pageMaps(maps.fileName());
                QVERIFY(pageMaps.open(QIODevice::ReadOnly));
                QVERIFY(pageMaps.readAll().contains(QFile::encodeName(programs.environment().value("TAVIX_SHARE_DIR"))
                                                    + "/tavix/lib/libtavix-abook.so"));
            }
            if (byArrow) {
                x.click(frame, FrameBack);
            } else {
                x.click(page, QPoint(400, 400));
                x.xdotool({"key", "Escape"});
            }
            QVERIFY2(x.waitForNoWindow(QStringLiteral("Contact"), Timeout), byArrow ? "arrow" : "Escape");
            QVERIFY(waitForLog("The contact page was left without a call"));
            QVERIFY(x.isMapped(list));
            log.clear();
        }
        QCOMPARE(storeCell(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(callTask)).toInt(), 0);

        // The page again, and its Call button.
        QVERIFY2(executeRow(list, FirstRow, 1, QStringLiteral("TodoPopupWindow-running.png")), log.constData());
        const QString page = x.waitForWindow(QStringLiteral("Contact"), Timeout);
        QVERIFY2(!page.isEmpty(), log.constData());
        QVERIFY(bringToFront(page));
        x.grab(page).save(Screenshots::path(QStringLiteral("ContactPage-running.png")));
        x.click(page, FirstCallButton);
        QVERIFY2(telepathy.waitForCalls(1, Timeout), log.constData());
        const FakeDBusService::Call call = telepathy.calls().first();
        QCOMPARE(call.interface, QStringLiteral("org.freedesktop.Telepathy.Connection.Interface.Requests"));
        QCOMPARE(call.member, QStringLiteral("CreateChannel"));
        QCOMPARE(call.arguments, QStringList{QStringLiteral("{org.freedesktop.Telepathy.Channel.ChannelType="
                                                            "org.freedesktop.Telepathy.Channel.Type.StreamedMedia, "
                                                            "org.freedesktop.Telepathy.Channel.TargetHandleType=1, "
                                                            "org.freedesktop.Telepathy.Channel.TargetID=+49 30 1234567}")});
        QVERIFY(x.closeWindow(page));
        QVERIFY(x.waitForNoWindow(QStringLiteral("Contact"), Timeout));

        // "Mail to Ilse Kärnwald": the mail service gets the address, encoded.
        QVERIFY2(executeRow(list, SecondRow, 2), log.constData());
        QVERIFY2(modest.waitForCalls(1, Timeout), log.constData());
        const FakeDBusService::Call mail = modest.calls().first();
        QCOMPARE(mail.interface, QStringLiteral("com.nokia.modest"));
        QCOMPARE(mail.member, QStringLiteral("MailTo"));
        QCOMPARE(mail.arguments, QStringList{QStringLiteral("mailto:ilse.k%C3%A4rnwald@example.fi")});

        // The program ends on the signal and writes what changed.
        QVERIFY(::kill(pid_t(tavix.processId()), SIGTERM) == 0);
        QVERIFY(tavix.waitForFinished(Timeout));
        log += tavix.readAll();
        QCOMPARE(tavix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.exitCode(), 0);
        for (int task : {callTask, mailTask}) {
            const QString done = QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(task);
            QVERIFY2(storeCell(done).toInt() == 1, log.constData());
        }
        QCOMPARE(telepathy.calls().size(), 1);
        QCOMPARE(modest.calls().size(), 1);
    }
};

QTEST_GUILESS_MAIN(ContactActionsProgramTest)
#include "contactactionsprogramtest.moc"
