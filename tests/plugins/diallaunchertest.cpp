// The dial launcher as the host loads it: which references it accepts, the one manager it
// keeps, and the contact page it opens, whose Call button asks the phone's connection for a call.
#include "Contrast.h"
#include "ContactFixture.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "PluginInterfaces.h"
#include "Screenshots.h"
#include "XServer.h"

#include <QTest>
#include <QTimer>

#include "OssoAbook.h"
#include <gtk/gtk.h>

namespace {

// The page's green of a placed call, as its status line writes it.
const QString SuccessGreen = QStringLiteral("#8fd14f");

// Walks the widget tree depth first, so labels and buttons arrive in the order their containers
// list them; the tests rely on this when they take the first button for the first number. A button
// is a container too, so its caption also lands among the labels.
void collect(GtkWidget* widget, QStringList* labels, QList<GtkWidget*>* buttons)
{
    if (GTK_IS_LABEL(widget))
        labels->append(QString::fromUtf8(gtk_label_get_text(GTK_LABEL(widget))));
    // A widget without a name of its own answers with its type's name, so plain buttons do not
    // match and are not counted.
    if (GTK_IS_BUTTON(widget) && !g_strcmp0(gtk_widget_get_name(widget), "call-button"))
        buttons->append(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next)
            collect(GTK_WIDGET(c->data), labels, buttons);
        // The list belongs to the caller, the widgets in it to their container: free the list and
        // leave the children alone.
        g_list_free(children);
    }
}

// The contact page on show, if any.
GtkWidget* shownPage()
{
    // With several visible toplevels the last one listed wins; with none the result stays null,
    // which the tests read as "the page is closed".
    GtkWidget* page = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (GTK_WIDGET_VISIBLE(GTK_WIDGET(w->data)))
            page = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    return page;
}

// Runs both event loops until the shown windows are drawn.
void settle()
{
    // Work done in one loop can queue work in the other, so the two are drained in turn for a
    // fixed number of rounds. The GTK iteration is told not to block, so an idle page cannot hang
    // the test.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        // Paints pending exposes at once instead of leaving them to an idle handler.
        gdk_window_process_all_updates();
    }
    // Waits until the X server has handled the drawing requests; a picture read back earlier could
    // lack the last of them.
    gdk_flush();
}

// The page's picture as it shows now; a null image when it is not drawn.
QImage pictureOf(GtkWidget* window)
{
    // The pixels are read back from the X window itself, so the picture holds what was really
    // drawn there, not what the widgets intend to show.
    GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, window->window, nullptr, 0, 0, 0, 0,
                                                   window->allocation.width, window->allocation.height);
    if (!shot)
        return QImage();
    // The row stride must be passed along because pixbuf rows may be padded: 5 RGB pixels take 15
    // bytes, but the row may occupy 16. Without it the picture could come out skewed.
    const QImage picture(gdk_pixbuf_get_pixels(shot), gdk_pixbuf_get_width(shot), gdk_pixbuf_get_height(shot),
                         gdk_pixbuf_get_rowstride(shot),
                         gdk_pixbuf_get_has_alpha(shot) ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The image above merely borrows the pixbuf's memory, so a deep copy has to be made before the
    // pixbuf is released.
    const QImage copy = picture.copy();
    g_object_unref(shot);
    return copy;
}

// Unlike collect(), this keeps the widgets themselves, for their allocation and markup, and leaves
// out labels that are hidden.
void collectLabels(GtkWidget* widget, QList<GtkLabel*>* labels)
{
    if (GTK_IS_LABEL(widget) && GTK_WIDGET_VISIBLE(widget))
        labels->append(GTK_LABEL(widget));
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next)
            collectLabels(GTK_WIDGET(c->data), labels);
        g_list_free(children);
    }
}

// What a person would call unfinished on the page, as the screen check finds it on the
// program's own windows: a page larger than the screen, a label's words wider than the
// label, words that stand out from their ground by less than 4.5:1.
QStringList pageProblems(GtkWidget* window, const QImage& picture)
{
    QStringList problems;
    const int width = window->allocation.width;
    const int height = window->allocation.height;
    // The page may fit either way the screen is held: 800 x 480 and 480 x 800 pass, while 700 x
    // 500 fails both halves, being too high for the first and too wide for the second.
    if (!((width <= 800 && height <= 480) || (width <= 480 && height <= 800)))
        problems << QStringLiteral("the page is %1 x %2, larger than the screen").arg(width).arg(height);
    QList<GtkLabel*> labels;
    collectLabels(window, &labels);
    for (GtkLabel* label : qAsConst(labels)) {
        const QString text = QString::fromUtf8(gtk_label_get_text(label));
        // A blank label has no words to be cut off or to stand out from their ground, so neither
        // measurement applies.
        if (text.trimmed().isEmpty())
            continue;
        const GtkAllocation room = GTK_WIDGET(label)->allocation;
        int needed = 0;
        // Compares the width of the laid-out text with the width the label was given: 210 px of
        // text in a 200 px label is a problem, an exact fit is not.
        pango_layout_get_pixel_size(gtk_label_get_layout(label), &needed, nullptr);
        if (needed > room.width)
            problems << QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room.width);
        int x = 0;
        int y = 0;
        // The picture starts at the window's corner, so the label's own origin has to be
        // translated into window coordinates before its rectangle is cut out of the picture.
        gtk_widget_translate_coordinates(GTK_WIDGET(label), window, 0, 0, &x, &y);
        const double measured = Contrast::ofText(picture, QRect(x, y, room.width, room.height));
        if (measured < 4.5)
            problems << QStringLiteral("\"%1\": %2").arg(text).arg(measured, 0, 'f', 2);
    }
    return problems;
}

// Saves the page's picture as it shows now and adds the problems it shows to the list;
// false when the page was not drawn or not saved.
bool savePage(GtkWidget* window, const QString& fileName, QStringList* problems)
{
    // Sizes and pixels are valid only after layout and drawing, so both loops run before anything
    // is measured.
    settle();
    const QImage picture = pictureOf(window);
    if (picture.isNull() || !picture.save(Screenshots::path(fileName)))
        return false;
    // Problems do not make the result false; they gather in the caller's list, each with its
    // picture's name, since one test may save several pictures into the same list.
    for (const QString& problem : pageProblems(window, picture))
        problems->append(fileName + QStringLiteral(": ") + problem);
    return true;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here: the tests
// that do without a display come before the first one that sets DISPLAY for the whole process. The
// helpers between the slot sections are not slots, so they are not run as tests.
class DialLauncherTest : public QObject
{
    Q_OBJECT

    QPluginLoader loader{pluginFile("DialLauncher")};
    // Points into the plug-in's root object, which the loader owns; the test must not delete it.
    StarterPluginInterface* dial = nullptr;
    // Filled in by initTestCase(). Zero is no valid contact id, as the "zero" row below also
    // expects.
    QtMobility::QContactLocalId pat = 0;
    XServer xserver;

private Q_SLOTS:
    void initTestCase()
    {
        // The name carries a semicolon, quotes, a comma, a backslash and an accented letter, which
        // must reach the page unchanged. The two numbers are why later tests expect two call
        // buttons.
        pat = addContact(QString::fromUtf8("Pat; \"Jr\", \\é"), "Sample", {"+49 123 45", "555-0100"}, {"pat@example.org"});
        QObject* instance = loader.instance();
        QVERIFY2(instance, qPrintable(loader.errorString()));
        dial = qobject_cast<StarterPluginInterface*>(instance);
        QVERIFY(dial);
    }

    void shouldBeTheStarterOfCall()
    {
        QCOMPARE(loader.metaData().value("IID").toString(), QString(StarterPluginInterface_iid));
        // The plug-in must offer the starter interface alone, so the cast to the provider
        // interface has to give null.
        QVERIFY(!qobject_cast<ProviderPluginInterface*>(loader.instance()));
        QCOMPARE(dial->identity.action, QString("call"));
        QCOMPARE(dial->identity.requiredFieldTypes, QList<int>{1});
    }

    void shouldRefuseMalformedReferences_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("warning");
        // Rows with a list differ from a well-formed reference in one respect each, and the
        // warning tells a missing argument, a bad format and an unknown contact apart.
        QTest::newRow("empty list") << QVariant(QVariantList{}) << "No arguments specified";
        QTest::newRow("invalid variant") << QVariant() << "No arguments specified";
        QTest::newRow("lower case") << QVariant(QVariantList{"qcontactlocalid:1"}) << "Argument format invalid";
        QTest::newRow("leading blank") << QVariant(QVariantList{" QCONTACTLOCALID:1"}) << "Argument format invalid";
        QTest::newRow("trailing blank") << QVariant(QVariantList{"QCONTACTLOCALID:1 "}) << "Argument format invalid";
        QTest::newRow("no digits") << QVariant(QVariantList{"QCONTACTLOCALID:"}) << "Argument format invalid";
        // U+0661 is the Arabic-Indic digit one: a digit to Unicode-aware checks, yet not an ASCII
        // digit, so it must be refused.
        QTest::newRow("other script's digits")
            << QVariant(QVariantList{QString::fromUtf8("QCONTACTLOCALID:\u0661")}) << "Argument format invalid";
        // 4294967296 is 2^32, one more than a 32-bit id can hold; cut down to 32 bits it would
        // become 0.
        QTest::newRow("too many digits") << QVariant(QVariantList{"QCONTACTLOCALID:4294967296"})
                                         << "Argument format invalid";
        QTest::newRow("zero") << QVariant(QVariantList{"QCONTACTLOCALID:0"}) << "Argument format invalid";
        // Well formed, so it passes the format check and fails in the lookup, with a different
        // message.
        QTest::newRow("no such contact") << QVariant(QVariantList{"QCONTACTLOCALID:42"}) << "No contacts found.";
        QTest::newRow("a name typed by hand") << QVariant(QVariantList{"Pat"}) << "Argument format invalid";
        // The second entry is well formed, so the refusal shows that a bad first entry is not
        // skipped in favour of a later one.
        QTest::newRow("only the first counts")
            << QVariant(QVariantList{"QCONTACTLOCALID:x", QStringLiteral("QCONTACTLOCALID:1")}) << "Argument format invalid";
    }

    void shouldRefuseMalformedReferences()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, warning);
        LogCapture log;
        QVERIFY(!dial->execute(argument));
        QVERIFY2(log.contains(warning), qPrintable(log.plainLines().join('\n')));
    }

    void shouldFailWithoutADisplay()
    {
        // The reference is valid, so the execution gets as far as opening the page. The test
        // counts on DISPLAY being unset, hence its place before the tests that start the X server.
        LogCapture log;
        QVERIFY(!dial->execute(QVariantList{QStringLiteral("QCONTACTLOCALID:%1").arg(pat)}));
        QVERIFY(log.contains("The contact page cannot be shown: GTK is not available"));
    }

    void shouldKeepOneManagerAcrossExecutions()
    {
        // The capture begins after earlier tests have already executed the launcher, so the
        // opening of the manager is not in it. The results of both calls are ignored because there
        // is still no display; the log alone is judged.
        LogCapture log;
        dial->execute(QVariantList{QStringLiteral("QCONTACTLOCALID:%1").arg(pat)});
        dial->execute(QVariantList{QStringLiteral("QCONTACTLOCALID:%1").arg(pat)});
        QCOMPARE(log.count("1 contact managers loaded"), 2);
        QCOMPARE(log.count("Contact manager found"), 0);  // opened by an earlier execution
    }

public:
    // What the contact page offered, seen from inside execute() while it waits for the page.
    struct Page
    {
        // Taken before the step acts, so the labels and the button count describe the untouched
        // page.
        QStringList labels;
        int callButtons = 0;
        bool screenshot = false;
        // What is unfinished on the page as it first shows and with its status line.
        QStringList problems;
        // Filled by the step, not by runPage(); it stays empty when the step presses nothing.
        QString status;
        bool stillOpen = false;
    };

    // Executes the call (of Pat unless another argument is given) while the user does what
    // the step says on the page it opens.
    bool runPage(Page* seen, const std::function<void(GtkWidget* window, QList<GtkWidget*> buttons)>& step,
                 QVariant argument = QVariant())
    {
        // execute() blocks until the page is gone, so the user's part is queued first and runs
        // from the event loop that turns inside execute(). If no page is up by then, the fields
        // keep their defaults and the caller's check of the button count fails.
        QTimer::singleShot(0, [seen, step]() {
            GtkWidget* window = shownPage();
            if (!window)
                return;
            QList<GtkWidget*> buttons;
            collect(window, &seen->labels, &buttons);
            seen->callButtons = buttons.size();
            // Set here and narrowed with &= by steps that save a second picture, so it ends true
            // only if both were saved.
            seen->screenshot = savePage(window, QStringLiteral("ContactPage.png"), &seen->problems);
            step(window, buttons);
        });
        // A step that went wrong leaves the page up: a user leaves it in the end.
        QTimer guard;
        // The guard is local: when execute() returns in time, its destructor stops it and no later
        // page is closed by it.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, []() {
            if (GtkWidget* page = shownPage())
                gtk_widget_destroy(page);
        });
        guard.start(30000);
        // An invalid variant stands for "Pat's reference", so the invalid argument itself has to
        // be tested by calling execute() directly, as the malformed rows do.
        if (!argument.isValid())
            argument = QVariantList{QStringLiteral("QCONTACTLOCALID:%1").arg(pat)};
        return dial->execute(argument);
    }

    // The status line as written, with its colour.
    static QString statusOf(GtkWidget* window)
    {
        QList<GtkLabel*> labels;
        collectLabels(window, &labels);
        QStringList lines;
        for (GtkLabel* label : labels) {
            // get_label returns the source with its markup, while get_text would strip the colour
            // that the callers check.
            const QString markup = QString::fromUtf8(gtk_label_get_label(label));
            if (markup.contains(QStringLiteral("Call")))
                lines << markup;
        }
        // Button captions containing "Call" would match as well, so callers look for a part of the
        // result and do not compare the whole.
        return lines.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    void shouldSucceedOnlyOnceTheCallIsPlacedFromTheContactPage()
    {
        const QString display = xserver.start();
        QVERIFY(!display.isEmpty());
        // GTK reads DISPLAY when it opens its display, so it must be set before the page is asked
        // for. It stays set for the tests that follow.
        qputenv("DISPLAY", display.toLocal8Bit());
        FakeDBusService telepathy(FakeDBusService::Bus::Session, "org.freedesktop.Telepathy.Connection.ring.tel.ring",
                                  "/org/freedesktop/Telepathy/Connection/ring/tel/ring");
        QVERIFY(telepathy.start());
        Page seen;

        // The first number's Call: the page says so and closes by itself.
        const bool placed = runPage(&seen, [&seen](GtkWidget* window, QList<GtkWidget*> buttons) {
            // Without a button no call can be placed; leaving at once lets execute() return
            // instead of waiting 30 seconds for the guard.
            if (buttons.isEmpty()) {
                gtk_widget_destroy(window);
                return;
            }
            // The click handlers run before this call returns, so the status line can be read on
            // the next line, before the page closes itself.
            gtk_button_clicked(GTK_BUTTON(buttons.first()));
            seen.status = statusOf(window);
            seen.screenshot &= savePage(window, QStringLiteral("ContactPage-calling.png"), &seen.problems);
        });

        QVERIFY(placed);
        QVERIFY2(seen.labels.contains(QString::fromUtf8("Pat; \"Jr\", \\é Sample")), qPrintable(seen.labels.join('|')));
        QVERIFY(seen.labels.contains("+49 123 45"));
        QVERIFY(seen.labels.contains("555-0100"));
        QVERIFY(seen.labels.contains("pat@example.org"));
        // One button for each of the two numbers; the mail address gets none.
        QCOMPARE(seen.callButtons, 2);
        QVERIFY(seen.screenshot);
        QVERIFY2(seen.problems.isEmpty(), qPrintable(seen.problems.join(QLatin1Char('\n'))));
        QVERIFY2(seen.status.contains(QString::fromUtf8("Calling +49 123 45…")), qPrintable(seen.status));
        QVERIFY2(seen.status.contains(SuccessGreen), qPrintable(seen.status));
        QCOMPARE(telepathy.calls().size(), 1);
        const FakeDBusService::Call call = telepathy.calls().first();
        QCOMPARE(call.interface, QString("org.freedesktop.Telepathy.Connection.Interface.Requests"));
        QCOMPARE(call.member, QString("CreateChannel"));
        QCOMPARE(call.arguments,
                 QStringList{"{org.freedesktop.Telepathy.Channel.ChannelType="
                             "org.freedesktop.Telepathy.Channel.Type.StreamedMedia, "
                             "org.freedesktop.Telepathy.Channel.TargetHandleType=1, "
                             "org.freedesktop.Telepathy.Channel.TargetID=+49 123 45}"});
        // The page must be gone by the time execute() returns, not merely about to close.
        QVERIFY(!shownPage());
    }

    void shouldFailWhenThePageIsLeftWithoutACall_data()
    {
        QTest::addColumn<bool>("withPhone");
        QTest::addColumn<QString>("status");
        // An empty status means that no button is pressed and the status checks below are skipped.
        QTest::newRow("left untouched") << true << QString();
        QTest::newRow("the call failed") << false << "Calls are not available.";
    }

    void shouldFailWhenThePageIsLeftWithoutACall()
    {
        QFETCH(bool, withPhone);
        QFETCH(QString, status);
        // Normally the previous test has left DISPLAY set and its server running; this starts one
        // when the test is run by itself.
        if (qgetenv("DISPLAY").isEmpty()) {
            const QString display = xserver.start();
            QVERIFY(!display.isEmpty());
            qputenv("DISPLAY", display.toLocal8Bit());
        }
        // Without the phone's connection on the bus the call cannot be placed.
        FakeDBusService telepathy(FakeDBusService::Bus::Session, "org.freedesktop.Telepathy.Connection.ring.tel.ring",
                                  "/org/freedesktop/Telepathy/Connection/ring/tel/ring");
        // The service object exists in both rows, so its calls can be counted at the end, but it
        // is started only for the row with a phone.
        if (withPhone)
            QVERIFY(telepathy.start());
        Page seen;
        LogCapture log;

        const bool placed = runPage(&seen, [&seen, withPhone](GtkWidget* window, QList<GtkWidget*> buttons) {
            if (!withPhone && !buttons.isEmpty()) {
                gtk_button_clicked(GTK_BUTTON(buttons.first()));
                // Gives the failure time to arrive and be painted before the status is read.
                settle();
                seen.status = statusOf(window);
                // After a failed call the page has to stay up so that the user can read why; only
                // a placed call closes it.
                seen.stillOpen = shownPage() == window;
                seen.screenshot &= savePage(window, QStringLiteral("ContactPage-nocalls.png"), &seen.problems);
            }
            // The user leaves the page.
            gtk_widget_destroy(window);
        });

        QVERIFY(!placed);
        QCOMPARE(seen.callButtons, 2);
        QVERIFY(seen.screenshot);
        QVERIFY2(seen.problems.isEmpty(), qPrintable(seen.problems.join(QLatin1Char('\n'))));
        if (!status.isEmpty()) {
            QVERIFY2(seen.status.contains(status), qPrintable(seen.status));
            QVERIFY(seen.stillOpen);
            // A failure is never told in the green of a placed call.
            QVERIFY2(!seen.status.contains(SuccessGreen), qPrintable(seen.status));
        }
        QVERIFY(log.contains("The contact page was left without a call"));
        // Holds for both rows: in one nobody pressed Call, in the other there was no service to
        // receive it.
        QCOMPARE(telepathy.calls().size(), 0);
    }

    void shouldShowThePageOfATypedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("callButtons");
        // "+4912345" has to find the stored "+49 123 45" although the blanks differ, which brings
        // up Pat's page with both numbers. The unknown number gets a page headed by the number
        // itself, with a single button.
        QTest::newRow("a contact's number, written otherwise") << "+4912345" << QString::fromUtf8("Pat; \"Jr\", \\é Sample") << 2;
        QTest::newRow("no contact's number") << "030 999 888" << "030 999 888" << 1;
    }

    void shouldShowThePageOfATypedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(int, callButtons);
        if (qgetenv("DISPLAY").isEmpty()) {
            const QString display = xserver.start();
            QVERIFY(!display.isEmpty());
            qputenv("DISPLAY", display.toLocal8Bit());
        }
        Page seen;
        // The page is left at once, so a false result is expected even though the number was
        // accepted; the labels show which page came up.
        const bool placed = runPage(&seen, [](GtkWidget* window, QList<GtkWidget*>) { gtk_widget_destroy(window); },
                                    QVariantList{typed});
        QVERIFY(!placed);
        QVERIFY2(seen.labels.contains(name), qPrintable(seen.labels.join('|')));
        // A contact's page may show the number as stored, not as typed, so the typed form is
        // demanded only where no contact was found.
        QVERIFY(seen.labels.contains(typed) || callButtons == 2);
        QCOMPARE(seen.callButtons, callButtons);
    }
};

// Qt itself runs without a GUI and needs no display, so the test program can start while DISPLAY
// is unset; the windows here are GTK's.
QTEST_GUILESS_MAIN(DialLauncherTest)
#include "diallaunchertest.moc"
