/*
 * Feeds recipe queues to a RecipeDownloader, as bytes through parseAnswer() or from a fake server,
 * and checks the signals, log lines, web views and cache records that follow. Table rows pair an
 * XML body with its outcome, and describe() flattens a delivered list into text so that one
 * comparison covers it. The tests share one environment, whose clock, request list and time-out
 * are set again before each row. Web views are found by scanning the application's widgets, so a
 * test has to wait until its own are gone or the next one would count them.
 */
#include "AdTestEnvironment.h"
#include "BannerConfig.h"
#include "BannerQueue.h"
#include "Clock.h"
#include "LogCapture.h"
#include "RecipeDownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QWebView>
#include <QSignalSpy>
#include <QTest>

using namespace BannerAdFramework;

namespace {

// Validity dates in the test data are judged against this instant: 2026-04-01 lies ahead of it,
// 2026-03-01 behind it.
const QDateTime Now(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// The content goes in unescaped, so a caller can pass CDATA sections or deliberately broken
// markup.
QByteArray answer(const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer>" + content + "</answer>\n";
}

// One line per recipe: id, "c" when cacheable, interval, then size=html pairs.
QString describe(const BannerAdRecipeList& recipes)
{
    // Recipe 3, not cacheable, with interval 45 and html b at size 0 becomes "3 - 45 0=b". An
    // empty list gives an empty string.
    QStringList lines;
    for (const BannerAdRecipe& recipe : recipes) {
        QStringList parts{QString::number(recipe.id), recipe.testFlag(BannerAdRecipe::Cacheable) ? "c" : "-",
                          QString::number(recipe.interval)};
        // The pairs come out in key order, not document order: a row that sends size 21 before
        // size 0 expects 0= first.
        for (auto it = recipe.sizeHtml.cbegin(); it != recipe.sizeHtml.cend(); ++it)
            parts.append(QStringLiteral("%1=%2").arg(int(it.key())).arg(it.value()));
        lines.append(parts.join(QLatin1Char(' ')));
    }
    return lines.join(QStringLiteral(" | "));
}

// Looks through the top-level widgets, where a web view without a parent is listed. The result
// covers the whole application, not one downloader.
QList<QWebView*> renderViews()
{
    QList<QWebView*> views;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<QWebView*>(widget))
            views.append(view);
    }
    return views;
}

// A queue whose limiter stands still, with what its downloader delivers or fails.
struct QueueWatch {
    // Create the watch before the action under test, because a spy records just the signals
    // emitted after it was made.
    explicit QueueWatch(BannerQueue& queue)
        : delivered(queue.recipeDownloader(), &RecipeDownloader::recipesDownloaded)
        , failed(queue.recipeDownloader(), &RecipeDownloader::downloadFailed)
    {
        // With the timer stopped, the limiter moves on through tickLimiter() alone, so a slow run
        // cannot use up seconds between two checks. The lookup goes by object name, which must
        // match the one the queue gives its timer.
        queue.findChild<QTimer*>(QStringLiteral("downloadLimiterTimer"))->stop();
    }
    QSignalSpy delivered;
    QSignalSpy failed;
};

// Plays the seconds at once by calling the timer's slot by name. The queue lives in the calling
// thread, so each call is finished before the next one starts.
void tickLimiter(BannerQueue& queue, int seconds)
{
    for (int i = 0; i < seconds; ++i)
        QMetaObject::invokeMethod(&queue, "downloadLimiterTimerTick");
}

} // namespace

class RecipeDownloaderTest : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase() to cleanupTestCase(), so each test has to set the server answers
    // it depends on.
    AdTestEnvironment* env = nullptr;

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariant, so this pointer type must be known before
        // a spy is put on QNetworkAccessManager::finished.
        qRegisterMetaType<QNetworkReply*>();
        env = new AdTestEnvironment;
        QVERIFY(AdTestEnvironment::goOnline());
    }

    void cleanupTestCase()
    {
        delete env;
        Tavix::Clock::setFixed(QDateTime());
    }

    void init()
    {
        Tavix::Clock::setFixed(Now);
        env->server.clearRequests();
        // One test lowers the time-out to a second; writing 30 here keeps that from reaching the
        // tests after it.
        AdTestEnvironment::setBannerSetting(QStringLiteral("RequestTimeout"), 30);
    }

    // The waiting comparison runs the event loop between its attempts, which lets the views be
    // deleted; a plain comparison would still find them.
    void cleanup()
    {
        // Simple banners load while the view is set up; their views go at the next turn.
        QTRY_COMPARE(renderViews().size(), 0);
    }

    // The first three result columns mirror the arguments of recipesDownloaded, renders is the
    // number of views open right after parsing, and warnings counts log lines about the validity
    // date. An unreadable id is expected as -1, an unreadable interval as 60.
    void shouldReadTheQueueAnswer_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("recipes");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("runDays");
        QTest::addColumn<int>("renders");
        QTest::addColumn<int>("warnings");

        // About three weeks after the fixed clock, so a cacheable recipe with this attribute is
        // still valid. XML attribute names are case-sensitive, so the capital C matters.
        const QByteArray valid = "Cache_valid_to=\"2026-04-01T00:00:00Z\"";
        QTest::newRow("round robin and two recipes")
            << QByteArray("<roundrobin rounds=\"2\" days=\"7\"/><recipe id=\"5\"><code size=\"21\"><![CDATA[a]]></code>"
                          "</recipe><recipe id=\"3\" interval=\"45\"><code size=\"0\"><![CDATA[b]]></code></recipe>")
            << "5 - 60 21=a | 3 - 45 0=b" << 2 << 7 << 0 << 0;
        QTest::newRow("no round robin") << QByteArray("<recipe id=\"5\"/>") << "5 - 60" << 0 << 0 << 0 << 0;
        // The last element replaces both values: x reads as 0, and the absent days read as 0 too,
        // so the 7 of the first element does not survive.
        QTest::newRow("last round robin counts")
            << QByteArray("<roundrobin rounds=\"2\" days=\"7\"/><roundrobin rounds=\"x\"/>") << "" << 0 << 0 << 0 << 0;
        // An id such as x12 is not searched for its digits; it reads as -1, like a missing one.
        QTest::newRow("ids missing or not numbers")
            << QByteArray("<recipe/><recipe id=\"x12\"/>") << "-1 - 60 | -1 - 60" << 0 << 0 << 0 << 0;
        // Each code element gets a view of its own, so sizes 21 and 0 make two renders.
        QTest::newRow("cacheable in capitals with a future date")
            << QByteArray("<recipe id=\"8\" cacheable=\"TRUE\" " + valid + "><code size=\"21\"><![CDATA[<b>8</b>]]>"
                          "</code><code size=\"0\"><![CDATA[<i>8</i>]]></code></recipe>")
            << "8 c 60 0=<i>8</i> 21=<b>8</b>" << 0 << 0 << 2 << 0;
        // Without a date the recipe loses its cacheable mark, no view is opened and nothing is
        // logged.
        QTest::newRow("cacheable without a date")
            << QByteArray("<recipe id=\"8\" cacheable=\"true\"><code size=\"21\"><![CDATA[x]]></code></recipe>")
            << "8 - 60 21=x" << 0 << 0 << 0 << 0;
        // The word true counts in capitals too, but yes and 1 do not, even with a valid date.
        QTest::newRow("cacheable yes and 1")
            << QByteArray("<recipe id=\"1\" cacheable=\"yes\" " + valid + "/><recipe id=\"2\" cacheable=\"1\" " + valid
                          + "/>")
            << "1 - 60 | 2 - 60" << 0 << 0 << 0 << 0;
        // The mark and the render are decided separately. The readable date keeps the c, but it
        // lies nine days before the clock, so no view is opened.
        QTest::newRow("validity in the past")
            << QByteArray("<recipe id=\"9\" cacheable=\"true\" Cache_valid_to=\"2026-03-01T00:00:00Z\">"
                          "<code size=\"21\"><![CDATA[x]]></code></recipe>")
            << "9 c 60 21=x" << 0 << 0 << 0 << 0;
        // Unlike an absent date, an unreadable one is logged, once for the recipe.
        QTest::newRow("validity not a date")
            << QByteArray("<recipe id=\"9\" cacheable=\"true\" Cache_valid_to=\"soon\"/>") << "9 - 60" << 0 << 0 << 0
            << 1;
        QTest::newRow("interval not a number or missing")
            << QByteArray("<recipe id=\"1\" interval=\"ten\"/><recipe id=\"2\"/>") << "1 - 60 | 2 - 60" << 0 << 0 << 0
            << 0;
        // The html is kept although its size cannot be read; it is filed under key 255.
        QTest::newRow("size not a number")
            << QByteArray("<recipe id=\"1\"><code size=\"big\"><![CDATA[x]]></code></recipe>") << "1 - 60 255=x" << 0
            << 0 << 0 << 0;
        // Text outside a CDATA section is not taken, so size 0 ends up empty. A code element is
        // found inside the div as well, and of its two sections the later one stays, with the
        // blanks and line break trimmed off.
        QTest::newRow("plain text and two sections")
            << QByteArray("<recipe id=\"1\"><code size=\"0\">plain</code><div><code size=\"1\"><![CDATA[first]]>"
                          "<![CDATA[  second \n]]></code></div></recipe>")
            << "1 - 60 0= 1=second" << 0 << 0 << 0 << 0;
        QTest::newRow("same size twice")
            << QByteArray("<recipe id=\"1\"><code size=\"4\"><![CDATA[old]]></code><code size=\"4\"><![CDATA[new]]>"
                          "</code></recipe>")
            << "1 - 60 4=new" << 0 << 0 << 0 << 0;
    }

    void shouldReadTheQueueAnswer()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, recipes);
        QFETCH(int, rounds);
        QFETCH(int, runDays);
        QFETCH(int, renders);
        QFETCH(int, warnings);

        RecipeDownloader downloader;
        QSignalSpy delivered(&downloader, &RecipeDownloader::recipesDownloaded);
        LogCapture log;
        // XML allows no text before its declaration, so this passes only when the document is cut
        // out of the surrounding bytes before parsing.
        downloader.parseAnswer("HTTP junk\n" + answer(content) + "trailer");
        // The signal is expected without running the event loop, so parseAnswer() has to deliver
        // before it returns.
        QCOMPARE(delivered.count(), 1);
        QCOMPARE(describe(delivered.first().at(0).value<BannerAdRecipeList>()), recipes);
        QCOMPARE(delivered.first().at(1).toInt(), rounds);
        QCOMPARE(delivered.first().at(2).toInt(), runDays);
        // This has to come before the event loop runs again, since views of simple html are gone
        // after its next turn.
        QCOMPARE(renderViews().size(), renders);
        QCOMPARE(log.count(QStringLiteral("[Banner: WARN] Cache validity date is invalid.")), warnings);
        // Comparing the total as well rules out log lines other than the date warning.
        QCOMPARE(log.plainLines().size(), warnings);
    }

    // These bodies lack the closing answer tag and are refused with a message that gives no line
    // number. Qt Test pairs this table by name with the test further down.
    void shouldDeliverNothingForABrokenAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("error page") << QByteArray("<html><body>Internal error</body></html>");
        QTest::newRow("no end tag") << QByteArray("<?xml version=\"1.0\"?><answer><recipe id=\"1\"/>");
        QTest::newRow("empty") << QByteArray();
    }

    // These bodies do contain the closing answer tag, so the damage has to be found inside, and
    // the warning then tells the line.
    void shouldKeepThePreviousQueueForADamagedAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");

        // Recipes 1 and 2 are whole, so a reader that delivered as it went would hand over part of
        // a queue.
        QTest::newRow("broken inside the third recipe")
            << answer("<recipe id=\"1\"/><recipe id=\"2\"/><recipe id=\"3\" interval=\"9\"><code size=\"0\">"
                      "<![CDATA[x]]></code><code size=\"1\"><![CDATA[y]]></wrong></code></recipe>")
            << "Opening and ending tag mismatch.";
        // The unfinished url runs into the end tag, so a search for that tag succeeds and the XML
        // parser has to report the damage.
        QTest::newRow("cut half-way, ending in the end tag")
            << QByteArray("<?xml version=\"1.0\"?><answer><recipe id=\"1\"/><recipe id=\"2\" url=\"https://ads.ex</answer>")
            << "";
        // Each of the nine entities b to j repeats the one before it ten times, so &j; stands for
        // 1000000000 copies of a. The expected reason names the declaration, which means the
        // answer is refused without expanding it.
        QByteArray laughs = "<!DOCTYPE answer [<!ENTITY a \"hahahahahahahahahaha\">";
        for (char name = 'b'; name <= 'j'; ++name) {
            laughs += QByteArray("<!ENTITY ") + name + " \"";
            for (int i = 0; i < 10; ++i)
                laughs += QByteArray("&") + char(name - 1) + ";";
            laughs += "\">";
        }
        laughs += "]>";
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?>" + laughs + "<answer><recipe id=\"1\" url=\"&j;\"/></answer>")
            << "The answer declares entities.";
        // Expanding this entity would copy a local file into the banner html; the declaration
        // alone is reason enough to refuse the answer.
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE answer [<!ENTITY key SYSTEM \"file:///home/user/.tavix/private.key\">]>"
                          "<answer><recipe id=\"1\"><code size=\"0\">&key;</code></recipe></answer>")
            << "The answer declares entities.";
        // Nothing is declared here, so the refusal comes from XML's own rule against using an
        // unknown entity.
        QTest::newRow("undeclared entity") << answer("<recipe id=\"1\" url=\"&nothing;\"/>") << "";
    }

    // The queue keeps its list; nothing is delivered.
    void shouldKeepThePreviousQueueForADamagedAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);

        BannerAdRecipe previous;
        previous.id = 41;
        previous.sizeHtml.insert(Size300x50, QStringLiteral("<b>previous</b>"));
        Config* config = Config::instance();
        // Stored before the BannerQueue is built, so recipe 41 is in place whenever the queue
        // reads its list.
        config->writeQueueRecipes({previous});
        config->queuePosition = 0;
        config->save();
        BannerQueue queue;
        QueueWatch watch(queue);
        RecipeDownloader* downloader = queue.recipeDownloader();
        QSignalSpy& delivered = watch.delivered;
        QSignalSpy& failed = watch.failed;
        LogCapture log;
        downloader->parseAnswer(body);
        // An empty list is a valid delivery, as the round robin row shows, so a refusal has to
        // show as downloadFailed without recipesDownloaded.
        QCOMPARE(delivered.count(), 0);
        QCOMPARE(failed.count(), 1);
        const QStringList lines = log.plainLines();
        QCOMPARE(lines.size(), 1);
        // The line number and the parser's wording lie between the fixed start and end, so the
        // message is checked in pieces.
        QVERIFY2(lines.first().startsWith(QStringLiteral("[Banner: WARN] Invalid Banner XML response. Line "))
                     && lines.first().contains(reason) && lines.first().endsWith(QStringLiteral("The queue stays as it was.")),
                 qPrintable(lines.first()));
        // The list is checked in the settings and again through the queue, which must still hand
        // out recipe 41.
        QCOMPARE(config->queueRecipes().size(), 1);
        QCOMPARE(queue.nextRecipe({Size300x50}).id, 41);
        // Config is one shared instance, so recipe 41 would otherwise be left in the queue for
        // later tests.
        config->writeQueueRecipes({});
    }

    void shouldReadNegativeRoundsAndDaysAsNone()
    {
        RecipeDownloader downloader;
        QSignalSpy delivered(&downloader, &RecipeDownloader::recipesDownloaded);
        LogCapture log;
        // Both negative values together give a single warning, and the recipe is still delivered.
        // An unreadable count such as x becomes 0 without a warning.
        downloader.parseAnswer(answer("<roundrobin rounds=\"-1\" days=\"-5\"/><recipe id=\"5\"/>"));
        QCOMPARE(delivered.count(), 1);
        QCOMPARE(delivered.first().at(1).toInt(), 0);
        QCOMPARE(delivered.first().at(2).toInt(), 0);
        QCOMPARE(log.plainLines(),
                 QStringList{QStringLiteral("[Banner: WARN] Negative rounds or days in the banner queue answer; read as 0.")});
    }

    void shouldDeliverNothingForABrokenAnswer()
    {
        QFETCH(QByteArray, body);
        RecipeDownloader downloader;
        QSignalSpy delivered(&downloader, &RecipeDownloader::recipesDownloaded);
        QSignalSpy failed(&downloader, &RecipeDownloader::downloadFailed);
        LogCapture log;
        downloader.parseAnswer(body);
        QCOMPARE(delivered.count(), 0);
        QCOMPARE(failed.count(), 1);
        // This must be the whole log. The missing line number tells this refusal from one made by
        // the XML parser.
        QCOMPARE(log.plainLines(), QStringList{QStringLiteral("[Banner: WARN] Invalid Banner XML response.")});
    }

    void shouldFetchTheQueueFromTheServer()
    {
        env->server.setAnswer("/givequeue", FakeAdServer::body(answer("<recipe id=\"77\"/>")));
        RecipeDownloader downloader;
        QSignalSpy delivered(&downloader, &RecipeDownloader::recipesDownloaded);
        QVERIFY(downloader.downloadRecipes());
        // The request has just been started at this point; the wait runs the event loop in which
        // it is sent and answered, for up to ten seconds.
        QVERIFY(delivered.wait(10000));
        QCOMPARE(describe(delivered.first().at(0).value<BannerAdRecipeList>()), QStringLiteral("77 - 60"));
        QCOMPARE(env->server.requests().size(), 1);
        QCOMPARE(env->server.requests().first().method, QByteArray("GET"));
        QCOMPARE(env->server.requests().first().path, QByteArray("/givequeue"));
    }

    void shouldTakeOnlyTheAnswerToTheLatestRequest()
    {
        env->server.setAnswer("/givequeue", FakeAdServer::body(answer("<recipe id=\"1\"/>")));
        RecipeDownloader downloader;
        QSignalSpy delivered(&downloader, &RecipeDownloader::recipesDownloaded);
        QVERIFY(downloader.downloadRecipes());
        // Counting two finished requests shows that the first is over as well, so its queue cannot
        // still arrive after the checks. The event loop has not run since the request was started,
        // so this spy misses nothing.
        QSignalSpy finished(downloader.findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        // The server must have seen the first request before its answer changes, or both requests
        // could be given recipe 2.
        QVERIFY(env->server.waitForRequests(1));
        env->server.setAnswer("/givequeue", FakeAdServer::body(answer("<recipe id=\"2\"/>")));
        QVERIFY(downloader.downloadRecipes());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QCOMPARE(delivered.count(), 1);
        QCOMPARE(describe(delivered.first().at(0).value<BannerAdRecipeList>()), QStringLiteral("2 - 60"));
    }

    void shouldTreatAFailedRequestAsNoAnswerAndWaitBeforeTheNext_data()
    {
        QTest::addColumn<FakeAdServer::Answer>("reply");
        QTest::addColumn<QString>("warning");

        // The body is a good queue, so the status alone has to cause the refusal.
        QTest::newRow("status 500 with a queue")
            << FakeAdServer::body(answer("<recipe id=\"1\"/>"), 500) << "Ad server request failed. Status: 500";
        // The status is 200, so the failure has to be noticed from the body that ends early.
        FakeAdServer::Answer truncated = FakeAdServer::body(answer("<recipe id=\"1\"/>"));
        truncated.truncated = true;
        QTest::newRow("cut short") << truncated << "Ad server request failed. Status: 200";
        QTest::newRow("no end tag") << FakeAdServer::body("<?xml version=\"1.0\"?><answer><recipe id=\"1\"/>")
                                    << "Invalid Banner XML response.";
        // The 5242880 blanks sit in a well-formed answer, so its size is what gets it refused:
        // five times the limit.
        QTest::newRow("5 MiB") << FakeAdServer::body(answer(QByteArray(5 * 1024 * 1024, ' ')))
                               << "Ad server answer refused. Status: 200 Error: the answer exceeds 1048576 bytes.";
        FakeAdServer::Answer slow = FakeAdServer::body(answer("<recipe id=\"1\"/>"));
        // Four seconds against a time-out of one. No status has arrived by then, so the log shows
        // 0.
        slow.delayMs = 4000;
        QTest::newRow("slower than the time-out") << slow << "Ad server request failed. Status: 0";
    }

    void shouldTreatAFailedRequestAsNoAnswerAndWaitBeforeTheNext()
    {
        QFETCH(FakeAdServer::Answer, reply);
        QFETCH(QString, warning);
        // The slow server is waited for one second, not thirty.
        AdTestEnvironment::setBannerSetting(QStringLiteral("RequestTimeout"), 1);
        env->server.setAnswer("/givequeue", reply);
        // With no stored recipes, nextRecipe() has nothing to give and starts a download instead.
        Config::instance()->writeQueueRecipes({});

        BannerQueue queue;
        QueueWatch watch(queue);
        QSignalSpy& delivered = watch.delivered;
        QSignalSpy& failed = watch.failed;
        LogCapture log;
        QVERIFY(queue.nextRecipe({Size300x50}).isEmpty());
        QVERIFY(queue.isDownloadPending());
        QVERIFY(failed.wait(15000));
        QCOMPARE(delivered.count(), 0);
        QCOMPARE(log.plainLines().size(), 1);
        QVERIFY2(log.plainLines().first().startsWith(QStringLiteral("[Banner: WARN] ") + warning),
                 qPrintable(log.plainLines().first()));
        QVERIFY(!queue.isDownloadPending());

        // The next request waits for the limiter's thirty seconds.
        QCOMPARE(env->server.requests().size(), 1);
        // After 29 ticks a call still starts nothing; the thirtieth tick opens the way. The ticks
        // do not send a request themselves, so nextRecipe() has to be called again.
        tickLimiter(queue, 29);
        QVERIFY(queue.nextRecipe({Size300x50}).isEmpty());
        QVERIFY(!queue.isDownloadPending());
        tickLimiter(queue, 1);
        QVERIFY(queue.nextRecipe({Size300x50}).isEmpty());
        QVERIFY(queue.isDownloadPending());
        QVERIFY(env->server.waitForRequests(2));
    }

    void shouldRenderAtMostFourBannersAtATime()
    {
        FakeAdServer::Answer image = FakeAdServer::body("GIF89a");
        image.contentType = "image/gif";
        // The delay keeps each load open long enough for renders to overlap and reach the limit.
        image.delayMs = 20;
        QByteArray recipes;
        for (int id = 1; id <= 100; ++id) {
            // A path for each recipe makes the loads countable, and no picture can be reused for
            // another banner.
            const QByteArray path = "/img/" + QByteArray::number(id) + ".gif";
            env->server.setAnswer(path, image);
            recipes += "<recipe id=\"" + QByteArray::number(id)
                       + "\" cacheable=\"true\" Cache_valid_to=\"2026-04-01T00:00:00Z\"><code size=\"21\"><![CDATA["
                       + "<img src=\"https://127.0.0.1:" + QByteArray::number(env->server.port()) + path
                       + "\">]]></code></recipe>";
        }
        int mostViews = 0;
        QTimer watcher;
        // A timer with interval 0 fires on each turn of the event loop, so the views are counted
        // throughout the wait below.
        connect(&watcher, &QTimer::timeout, this, [&mostViews] { mostViews = qMax(mostViews, renderViews().size()); });
        watcher.start(0);

        RecipeDownloader downloader;
        downloader.parseAnswer(answer(recipes));
        // The first views open inside parseAnswer(), before the timer has had a turn.
        mostViews = qMax(mostViews, renderViews().size());
        QTRY_VERIFY_WITH_TIMEOUT(renderViews().isEmpty(), 60000);
        // Exactly four: a lower peak would mean that the renders do not use the room they have.
        QCOMPARE(mostViews, 4);
        // This also shows that the wait did not end in a gap between two renders, with recipes
        // still to be loaded.
        QCOMPARE(env->server.requests().size(), 100);
        // Records from other tests may lie in the same settings, so the number is a lower bound.
        QCOMPARE(Config::instance()->cacheRecords().size() >= 100, true);
    }

    void shouldEndARenderThatTakesLongerThanAMinute()
    {
        FakeAdServer::Answer hanging = FakeAdServer::body("GIF89a");
        // Ten minutes, so the picture cannot arrive before the render is ended.
        hanging.delayMs = 600000;
        env->server.setAnswer("/hanging.gif", hanging);
        const QByteArray html =
            "<img src=\"https://127.0.0.1:" + QByteArray::number(env->server.port()) + "/hanging.gif\">";
        RecipeDownloader downloader;
        downloader.parseAnswer(answer("<recipe id=\"404\" cacheable=\"true\" Cache_valid_to=\"2026-04-01T00:00:00Z\">"
                                      "<code size=\"21\"><![CDATA[" + html + "]]></code></recipe>"));
        QCOMPARE(renderViews().size(), 1);
        // Once the picture has been asked for, the load is known to be under way and held up by
        // the server.
        QVERIFY(env->server.waitForRequests(1));
        QTimer* timer = renderViews().first()->findChild<QTimer*>(QStringLiteral("renderTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 60000);
        QSignalSpy gone(renderViews().first(), &QObject::destroyed);
        // Emits the timer's signal by hand, so the test need not wait out the sixty seconds it has
        // just checked.
        QMetaObject::invokeMethod(timer, "timeout");
        QVERIFY(gone.wait(5000));
        // The record written before the load stays.
        BannerCacheRecord key;
        // The record is looked up by recipe id and size; the html sent with size 21 is found under
        // Size300x50.
        key.adId = 404;
        key.sizeType = Size300x50;
        QCOMPARE(Config::instance()->readCacheRecord(key).bannerHtml, QString::fromUtf8(html));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. As the class with
// Q_OBJECT stands in a .cpp file, its generated moc code has to be included after it.
QTEST_MAIN(RecipeDownloaderTest)
#include "recipedownloadertest.moc"
