/*
 * Checks the small widgets of the action editor and its list without a task store. A field label
 * takes brightness values but restyles only on a clear change; it pulses while it has the focus
 * and comes to rest bright after losing it. An action row shows its name followed by its field
 * labels, and the time chooser's content keeps its height whatever the window does. The focus test
 * needs a shown, active window, since the pulse follows real focus changes.
 */
#include "ActionListItemWidget.h"
#include "FieldLabel.h"
#include "TimeChooserContentWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

class FieldLabelTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldRestyleOnlyWhenThePulseMovesByMoreThanTwenty_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("applied");
        QTest::addColumn<bool>("styled");
        // A new label counts as styled at 255. 235 is exactly 20 away and is ignored, while 234 in
        // the next row is 21 away and is applied.
        QTest::newRow("first steps down from 255") << QList<int>{250, 240, 235} << 255 << false;
        QTest::newRow("first restyle at 234") << QList<int>{240, 234} << 234 << true;
        QTest::newRow("plus 20 after a restyle") << QList<int>{100, 120} << 100 << true;
        QTest::newRow("minus 20 after a restyle") << QList<int>{100, 80} << 100 << true;
        QTest::newRow("plus 21 after a restyle") << QList<int>{100, 121} << 121 << true;
        QTest::newRow("minus 21 after a restyle") << QList<int>{100, 79} << 79 << true;
    }

    void shouldRestyleOnlyWhenThePulseMovesByMoreThanTwenty()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, applied);
        QFETCH(bool, styled);
        FieldLabel label;
        QCOMPARE(label.styleSheet(), QString());
        // The distance is taken from the last applied value, not the last one passed in: 240 then
        // 234 differ by only 6, yet 234 is applied because it is 21 below 255.
        for (int value : values)
            label.setPulse(value);
        QCOMPARE(label.pulse(), applied);
        QCOMPARE(label.styleSheet(),
                 styled ? QStringLiteral("QLabel { color: rgba(255, 255, 255, %1) }").arg(applied) : QString());
    }

    void shouldPulseWhileFocusedAndRestBrightAfter()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* first = new FieldLabel(&window);
        auto* second = new FieldLabel(&window);
        first->setText(QStringLiteral("<contact>"));
        second->setText(QStringLiteral("<when>"));
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy firstClicked(first, &FieldLabel::clicked);
        QSignalSpy secondClicked(second, &FieldLabel::clicked);
        auto touch = [&](FieldLabel* label) {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              label->mapTo(&window, label->rect().center()));
        };

        QVERIFY(!first->isAnimating());
        touch(first);
        QCOMPARE(firstClicked.count(), 1);
        QVERIFY(first->isAnimating());
        // clicked is tied to gaining the focus, so a second touch on the same label must leave the
        // count at 1.
        touch(first); // it has the focus already
        QCOMPARE(firstClicked.count(), 1);

        touch(second);
        QCOMPARE(secondClicked.count(), 1);
        QVERIFY(second->isAnimating());
        // isPulsing ends as soon as the focus goes, while isAnimating may stay true until the
        // running cycle is over; hence the wait below.
        QVERIFY(!first->isPulsing());
        // The first finishes its cycle and rests on the bright end.
        QTRY_VERIFY(!first->isAnimating());
        // The resting value can lag behind 255 by the 20 steps that cause no restyle, so 235 is
        // the lowest bright end.
        QVERIFY(first->pulse() >= 235);
        QVERIFY(second->isAnimating());
    }

    void shouldShowTheActionAndItsFieldsInOrder()
    {
        ActionListItemWidget item;
        QCOMPARE(item.actionName(), QStringLiteral("not set yet"));
        QCOMPARE(item.size(), QSize(391, 33));
        item.setActionName(QStringLiteral("Call"));
        for (const char* name : {"<contact>", "<when>", "<place>"})
            item.addFieldLabel(QString::fromLatin1(name));
        QCOMPARE(item.actionName(), QStringLiteral("Call"));
        QStringList shown;
        auto* layout = item.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout"));
        for (int i = 0; i < layout->count(); ++i)
            shown << qobject_cast<QLabel*>(layout->itemAt(i)->widget())->text();
        // The placeholders lose their angle brackets in the row: "<contact>" is shown as
        // "contact".
        QCOMPARE(shown, (QStringList{"Call", "contact", "when", "place"}));

        // A language change sets the row's texts anew, which puts the default back in place of the
        // action name. Whoever shows the row has to set the name again afterwards.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&item, &change);
        QCOMPARE(item.actionName(), QStringLiteral("not set yet"));
    }

    void shouldKeepTheChooserRowEightyHigh()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* contents = new TimeChooserContentWidget(&window);
        contents->setMinimumSize(749, 80);
        layout->addWidget(contents);
        window.resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(contents->height(), 80);
        // The layout's minimum size holds the window above the 30 asked for, so the content is not
        // squeezed below 80; the 400 before showed that it does not stretch either.
        window.resize(800, 30);
        QCOMPARE(contents->height(), 80);
    }
};

QTEST_MAIN(FieldLabelTest)
#include "fieldlabeltest.moc"
