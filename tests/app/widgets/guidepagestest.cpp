/*
 * Loads the guide's QML pages and checks that they have the expected steps, run, and finish by
 * opening their dialog without logging anything. The real pages are tested twice from one table:
 * shown in a QQuickWidget, and played to the end on an animation clock moved by hand. Single
 * behaviours are tested on small pages written inline and run in real time. Where gestures matter,
 * they go to a plain widget that counts presses and releases. The one-time setup has to succeed
 * first, since the QML imports depend on it.
 */
#include "GestureSimulator.h"
#include "GuideViews.h"
#include "GuideModule.h"
#include "LogCapture.h"
#include "Startup.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the presses that reach it.
class PressCounter : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// A page made from text, with the guide modules importable.
class InlinePage
{
public:
    // Takes the QML text that goes inside the root object. On failure the root stays null and the
    // errors hold the reason, so check the root before using it.
    explicit InlinePage(const QByteArray& steps)
    {
        // Has to come before the component is compiled, or the import of TavixGuide is not found.
        engine.addImportPath(GuideModule::importPath());
        QQmlComponent component(&engine);
        // The URL places the text among the real pages, so relative references resolve as they
        // would for those.
        component.setData("import QtQuick 2.15\nimport TavixGuide 0.1\nTavixGuide {\n" + steps + "\n}\n",
                          QUrl(QStringLiteral("qrc:/guide/screens/inline.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        errors = component.errorString();
    }

    // Aims the page's gestures at the widget and starts the demonstration.
    void runOn(QWidget* target)
    {
        // Set before the restart, so that the very first gesture already has a receiver.
        root->setProperty("targetWidget", QVariant::fromValue<QObject*>(target));
        QMetaObject::invokeMethod(root.data(), "restart");
    }

    // Declared before the root so that it is destroyed after it; QML objects should not outlive
    // their engine.
    QQmlEngine engine;
    QScopedPointer<QQuickItem> root;
    QString errors;
};

// Drives every animation by hand, so that a whole page plays in a moment.
class FastAnimationDriver : public QAnimationDriver
{
public:
    // Virtual time in milliseconds; it moves only through step().
    qint64 now = 0;
    // Replaces the default, which follows the wall clock.
    qint64 elapsed() const override { return now; }
    void step(int milliseconds)
    {
        // Pauses alone would stop the driver and wait on a real timer.
        if (!isRunning())
            start();
        // The time must move first, because advance() makes the animations read elapsed().
        now += milliseconds;
        advance();
    }
};

} // namespace

class GuidePagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shouldLoadEveryPageWithItsSteps_data();
    void shouldLoadEveryPageWithItsSteps();
    void shouldPlayEveryPageToItsDialogWithoutWarnings_data();
    void shouldPlayEveryPageToItsDialogWithoutWarnings();
    void shouldRejectInvalidValues_data();
    void shouldRejectInvalidValues();
    void shouldOpenTheDialogWhenTheDemonstrationEnds();
    void shouldSendARepeatedDragOnce();
    void shouldDropPendingGesturesWhenStopped();
};

void GuidePagesTest::initTestCase()
{
    Startup::prepareApplication();
    GuideModule::initialise();
    // Its plug-in makes the gesture simulator known to QML.
    QVERIFY(GuideViews::factory());
}

void GuidePagesTest::shouldLoadEveryPageWithItsSteps_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("steps");
    // The number is the count of entries in the page's "elements" list; adding or removing a step
    // in a page means changing it here.
    const QList<QPair<const char*, int>> pages = {
        {"main-lite.qml", 6}, {"something_to_do2.qml", 3}, {"new_form.qml", 9},
        {"between_newform_reports.qml", 7}, {"reports.qml", 13}, {"reports-end.qml", 13},
        {"alarm.qml", 4}, {"alarm_settings.qml", 12}, {"background.qml", 3},
        {"calendar.qml", 8}, {"calendar_week.qml", 7}, {"calendar_day.qml", 5},
        {"new_action.qml", 6}, {"new_action_delete.qml", 5}, {"new_action_edit.qml", 6},
        {"recurrence_plain.qml", 5}, {"recurrence_week.qml", 8}, {"recurrence_month_days.qml", 9},
        {"recurrence_month_pattern.qml", 12}, {"regional_settings.qml", 4},
        {"todo_manager_settings-lite.qml", 4}, {"voice_start.qml", 1}};
    for (const auto& page : pages)
        QTest::newRow(page.first) << QString::fromLatin1(page.first) << page.second;
}

void GuidePagesTest::shouldLoadEveryPageWithItsSteps()
{
    QFETCH(QString, page);
    QFETCH(int, steps);

    // Created before the page is loaded, so that warnings from loading count as well as those from
    // running.
    LogCapture log;
    QWidget target;
    target.resize(800, 424);
    QQuickWidget view;
    view.engine()->addImportPath(GuideModule::importPath());
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.resize(800, 424);
    view.setSource(QUrl(GuideModule::pageUrl(page)));
    QCOMPARE(view.status(), QQuickWidget::Ready);
    QQuickItem* root = view.rootObject();
    QVERIFY(root);
    QCOMPARE(QQmlListReference(root, "elements").count(), steps);
    // indexOfMethod() needs the full signature, so "()" is added to the name; it returns -1 for an
    // unknown method.
    for (const char* method : {"restart", "onShown", "stop"})
        QVERIFY2(root->metaObject()->indexOfMethod(QByteArray(method) + "()") >= 0, method);

    // Running compiles the steps into the demonstration.
    root->setProperty("targetWidget", QVariant::fromValue<QObject*>(&target));
    // Reads the value back, because a write that QML refuses would otherwise go unnoticed.
    QCOMPARE(root->property("targetWidget").value<QObject*>(), &target);
    view.show();
    QVERIFY(QMetaObject::invokeMethod(root, "restart"));
    QVERIFY(QMetaObject::invokeMethod(root, "onShown"));
    // Long enough for the demonstration to get going, but too short for it to end, as the next
    // check needs it running.
    QTest::qWait(100);
    QVERIFY(root->property("running").toBool());
    QVERIFY(QMetaObject::invokeMethod(root, "stop"));
    // The QML engine reports problems such as failed bindings as warnings and carries on, so only
    // an empty log shows that none occurred.
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.plainLines().join('\n')));
}

void GuidePagesTest::shouldPlayEveryPageToItsDialogWithoutWarnings_data()
{
    // Shares the table of pages; the column of step counts is not read by this test.
    shouldLoadEveryPageWithItsSteps_data();
}

void GuidePagesTest::shouldPlayEveryPageToItsDialogWithoutWarnings()
{
    QFETCH(QString, page);

    LogCapture log;
    FastAnimationDriver driver;
    // Installed before the page is created, so that none of its animations run on the default
    // driver.
    driver.install();
    QWidget target;
    target.resize(800, 424);
    QQmlEngine engine;
    engine.addImportPath(GuideModule::importPath());
    QQmlComponent component(&engine, QUrl(GuideModule::pageUrl(page)));
    QScopedPointer<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    // There is no view here to give the root item its size.
    root->setSize(QSizeF(800, 424));
    root->setProperty("targetWidget", QVariant::fromValue<QObject*>(&target));
    // The signal is declared in QML, so there is no C++ member pointer to connect to and the
    // string form is needed.
    QSignalSpy opened(root.data(), SIGNAL(dialogOpened()));
    QMetaObject::invokeMethod(root.data(), "restart");
    QMetaObject::invokeMethod(root.data(), "onShown");
    // Every page is over well within three minutes of its own time.
    for (int played = 0; opened.isEmpty() && played < 180000; played += 16) {
        // Each pass plays 16 ms, about one frame at 60 Hz; the limit of 180000 ms allows 11250
        // passes before the test gives up.
        driver.step(16);
        QCoreApplication::processEvents();
    }
    QCOMPARE(opened.count(), 1);
    QVERIFY(!root->property("running").toBool());
    // The page goes before its driver is removed. Warnings from its destruction still reach the
    // log check below.
    root.reset();
    driver.uninstall();
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.plainLines().join('\n')));
}

void GuidePagesTest::shouldRejectInvalidValues_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("action") << QByteArray("WhatsThisElement { action: \"poke\" }")
                            << "invalid string specified for WhatsThisElement.action";
    QTest::newRow("action text location")
        << QByteArray("WhatsThisElement { actionTextLocation: \"middle\" }")
        << "invalid string specified for WhatsThisElement.actionTextLocation";
    // The caption location is handed on to another type, so the message names that type's property
    // and not the one written in the step.
    QTest::newRow("caption location") << QByteArray("WhatsThisElement { textLocation: \"side\" }")
                                      << "invalid string specified for MainText.location";
}

void GuidePagesTest::shouldRejectInvalidValues()
{
    QFETCH(QByteArray, step);
    QFETCH(QString, message);

    LogCapture log;
    InlinePage page(step);
    // A wrong value must not keep the page from loading; it is only reported in the log, possibly
    // some time after the restart, hence the repeated check.
    QVERIFY2(page.root, qPrintable(page.errors));
    QMetaObject::invokeMethod(page.root.data(), "restart");
    QTRY_VERIFY2(log.plainLines().join('\n').contains(message), qPrintable(log.plainLines().join('\n')));
}

void GuidePagesTest::shouldOpenTheDialogWhenTheDemonstrationEnds()
{
    LogCapture log;
    InlinePage page("WhatsThisElement { text: \"First\"; x: 100; y: 100; action: \"none\"; duration: 10 }\n"
                    "WhatsThisElement { x: 110; y: 100; duration: 400 }");
    QVERIFY2(page.root, qPrintable(page.errors));
    QSignalSpy opened(page.root.data(), SIGNAL(dialogOpened()));
    QSignalSpy finished(page.root.data(), SIGNAL(finished()));
    QMetaObject::invokeMethod(page.root.data(), "restart");
    QVERIFY(opened.wait(5000));
    // One run ends with one signal, although the page has two steps.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!page.root->property("running").toBool());

    // "Watch again" reuses the compiled demonstration and ends the same way.
    QMetaObject::invokeMethod(page.root.data(), "start");
    // Waits for a further signal, so the dialog of the first run cannot satisfy it; the other spy
    // then stands at 2 in total.
    QVERIFY(opened.wait(5000));
    QCOMPARE(finished.count(), 2);
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.plainLines().join('\n')));
}

void GuidePagesTest::shouldSendARepeatedDragOnce()
{
    PressCounter target;
    // The step plays its drag twice on the page, but the target may receive it only once.
    InlinePage page("WhatsThisElement { x: 100; y: 100; action: \"drag\"; dragToX: 300; dragToY: 100;"
                    " performActionForReal: true; duration: 300; repeat: 2 }");
    QVERIFY2(page.root, qPrintable(page.errors));
    QSignalSpy opened(page.root.data(), SIGNAL(dialogOpened()));
    page.runOn(&target);
    // The dialog opens after the last repetition, so a second drag would already have been started
    // by the time the presses are counted.
    QVERIFY(opened.wait(5000));
    QCOMPARE(target.presses, 1);
    QCOMPARE(target.releases, 1);
}

void GuidePagesTest::shouldDropPendingGesturesWhenStopped()
{
    PressCounter target;
    InlinePage page("WhatsThisElement { x: 100; y: 100; action: \"longtap\";"
                    " performActionForReal: true; duration: 1100 }");
    QVERIFY2(page.root, qPrintable(page.errors));
    page.runOn(&target);
    // Stops only after the press has arrived, which puts the stop between the press and the
    // release of the long tap.
    QTRY_COMPARE(target.presses, 1);
    QMetaObject::invokeMethod(page.root.data(), "stop");
    // Gives the dropped release time to turn up if it was still queued after all.
    QTest::qWait(1000);
    QCOMPARE(target.releases, 0);
}

QTEST_MAIN(GuidePagesTest)
#include "guidepagestest.moc"
