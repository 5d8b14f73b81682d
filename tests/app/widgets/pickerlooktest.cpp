// The item chooser's list as a finger meets it: whole rows of a finger's height, a scroll
// bar only where the rows do not fit, its handle as long as the share of the rows in view,
// and the last row whole at the end of the list.
#include "Dialogs.h"
#include "PickerLook.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TextureButtonComboBoxDialog.h"

#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

// The length of the scroll bar's handle as the style paints it.
int handleLength(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).height();
}

QStringList entries(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("Remind me %1 minutes before").arg((i + 1) * 5);
    return rows;
}

} // namespace

class PickerLookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::prepareApplication(); }

    void shouldShowWholeRowsAndScrollOnlyWhenTheyDoNotFit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("dialogLook");
        QTest::addColumn<int>("shownRows");
        QTest::addColumn<QString>("picture");
        // The list windows' pickers (page size, display, sort, clean-up) stand in a
        // dialog with the dialogs' look; the chooser of a textured button in none.
        QTest::newRow("page size: three rows") << 3 << true << 3 << "";
        QTest::newRow("clean-up: five rows") << 5 << true << 5 << "";
        QTest::newRow("sort: six rows fill the window") << 6 << true << 6 << "picker-sort.png";
        QTest::newRow("one row of a chooser") << 1 << false << 1 << "";
        QTest::newRow("six rows of a chooser") << 6 << false << 6 << "";
        QTest::newRow("seven rows scroll by one") << 7 << true << 6 << "";
        QTest::newRow("time zones: 31 rows") << 31 << false << 6 << "picker-scrolled-to-its-end.png";
    }

    void shouldShowWholeRowsAndScrollOnlyWhenTheyDoNotFit()
    {
        QFETCH(int, count);
        QFETCH(bool, dialogLook);
        QFETCH(int, shownRows);
        QFETCH(QString, picture);
        // The screen a picker opens over, as its button's window.
        QWidget screen;
        QVERIFY(Screenshots::showFramed(&screen));
        TextureButtonComboBoxDialog picker(&screen);
        if (dialogLook)
            picker.setStyleSheet(Dialogs::styleSheet());
        picker.setItems(entries(count));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QListWidget* list = picker.list();

        QCOMPARE(picker.width(), Screenshots::ScreenWidth);
        QVERIFY(picker.height() <= Screenshots::WindowHeight);
        const int row = list->sizeHintForRow(0);
        QVERIFY(row >= PickerLook::RowHeight);
        QCOMPARE(list->viewport()->height(), shownRows * row);

        QScrollBar* bar = list->verticalScrollBar();
        const bool scrolls = shownRows < count;
        QCOMPARE(bar->isVisible(), scrolls);
        QCOMPARE(bar->maximum(), (count - shownRows) * row);
        if (scrolls) {
            // The handle's share of the track is the share of the rows in view, or the
            // shortest handle a finger can hold.
            const int track = bar->height();
            const int proportional = track * shownRows / count;
            QVERIFY2(qAbs(handleLength(bar) - qMax(proportional, 40)) <= 2,
                     qPrintable(QStringLiteral("handle %1 px of %2, rows in view %3 of %4")
                                    .arg(handleLength(bar)).arg(track).arg(shownRows).arg(count)));
        }

        list->scrollToBottom();
        const QRect last = list->visualItemRect(list->item(count - 1));
        QVERIFY2(list->viewport()->rect().contains(last),
                 qPrintable(QStringLiteral("last row at %1..%2 of %3").arg(last.top()).arg(last.bottom()).arg(list->viewport()->height())));
        if (!picture.isEmpty())
            QVERIFY(Screenshots::saveOver(&picker, &screen, picture));
    }
};

QTEST_MAIN(PickerLookTest)
#include "pickerlooktest.moc"
