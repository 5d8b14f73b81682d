// The time-zone menu and dialog: selecting zones by text and by offset, and what
// the user's pick reports.
#include "TextureButtonComboBoxDialog.h"
#include "TimeZoneDialog.h"
#include "TimeZoneMenu.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

// Drives the zone menu and its dialog through their setters and through real mouse clicks. Offsets
// are signed numbers with hours in the hundreds and minutes below, so 545 is +05:45 and -330 is
// -03:30, while -1 stands for no zone because 0 is already UTC. Each test, and each data row,
// builds a fresh widget, so no selection carries over.
class TimeZoneTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldStartWithoutZone();
    void shouldSelectZoneByText_data();
    void shouldSelectZoneByText();
    void shouldSelectZoneByOffset();
    void shouldReportTheOffsetTheUserPicks();
    void shouldGiveDialogZoneWithoutCity_data();
    void shouldGiveDialogZoneWithoutCity();
};

void TimeZoneTest::shouldStartWithoutZone()
{
    TimeZoneMenu menu;
    // The count and the first and last rows pin the list's order, on which the row numbers in the
    // other tests rest.
    QCOMPARE(menu.count(), 31);
    QCOMPARE(menu.timeZoneOffset(), -1);
    QCOMPARE(menu.text(), QString());
    QCOMPARE(menu.itemText(0), QStringLiteral("(UTC-12:00) Eniwetok, Kwajalein"));
    QCOMPARE(menu.itemText(30), QStringLiteral("(UTC+12:00) Auckland, Wellington"));
    QCOMPARE(menu.textMargin(), 12);
}

void TimeZoneTest::shouldSelectZoneByText_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("offset");
    QTest::newRow("UTC") << "UTC" << 13 << 0;
    QTest::newRow("+00:00") << "+00:00" << 13 << 0;
    QTest::newRow("+01:00") << "+01:00" << 14 << 100;
    QTest::newRow("-03:30") << "-03:30" << 9 << -330;
    QTest::newRow("+05:45") << "+05:45" << 22 << 545;
    QTest::newRow("-12:00") << "-12:00" << 0 << -1200;
    // Zero is matched only as UTC or +00:00. A text that matches nothing leaves a new menu without
    // a row, an offset or a text.
    QTest::newRow("-00:00 matches nothing") << "-00:00" << -1 << -1;
    QTest::newRow("utc is case-sensitive") << "utc" << -1 << -1;
}

void TimeZoneTest::shouldSelectZoneByText()
{
    QFETCH(QString, zone);
    QFETCH(int, row);
    QFETCH(int, offset);
    TimeZoneMenu menu;
    menu.setTimeZone(zone);
    QCOMPARE(menu.currentIndex(), row);
    QCOMPARE(menu.timeZoneOffset(), offset);
    QCOMPARE(menu.text(), row >= 0 ? menu.itemText(row) : QString());
}

void TimeZoneTest::shouldSelectZoneByOffset()
{
    TimeZoneMenu menu;
    QSignalSpy picked(&menu, &TimeZoneMenu::currentTimeZoneChanged);
    menu.setTimeZoneOffset(-330);
    QCOMPARE(menu.currentIndex(), 9);
    QCOMPARE(menu.timeZoneOffset(), -330);
    QCOMPARE(menu.text(), QStringLiteral("(UTC-03:30) Newfoundland"));
    // No row has this offset, so the earlier selection must stay. The spy was attached before both
    // calls, and its count of 0 shows that setting a zone from code is not reported as a user's
    // pick.
    menu.setTimeZoneOffset(1245);
    QCOMPARE(menu.currentIndex(), 9);
    QCOMPARE(picked.count(), 0);
}

void TimeZoneTest::shouldReportTheOffsetTheUserPicks()
{
    TimeZoneMenu menu;
    menu.show();
    QSignalSpy picked(&menu, &TimeZoneMenu::currentTimeZoneChanged);
    QTest::mouseClick(&menu, Qt::LeftButton);
    QListWidget* list = menu.findChild<TextureButtonComboBoxDialog*>()->list();
    // Row 22 must be scrolled into view first: visualItemRect() gives viewport coordinates, and a
    // click outside the visible part would miss the item.
    list->scrollToItem(list->item(22));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(22)).center());
    QCOMPARE(picked.count(), 1);
    // The first argument of the first signal is the offset itself, not the row number.
    QCOMPARE(picked.first().first().toInt(), 545);
    QCOMPARE(menu.timeZoneOffset(), 545);
}

void TimeZoneTest::shouldGiveDialogZoneWithoutCity_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("+05:30") << "+05:30" << "UTC+05:30";
    QTest::newRow("+01:00") << "+01:00" << "UTC+01:00";
    QTest::newRow("UTC") << "UTC" << "UTC";
    // The menu's list ends at +12:00, so this zone finds no row and the dialog returns an empty
    // text.
    QTest::newRow("unknown") << "+13:00" << "";
}

void TimeZoneTest::shouldGiveDialogZoneWithoutCity()
{
    QFETCH(QString, zone);
    QFETCH(QString, expected);
    TimeZoneDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Time Zone"));
    QCOMPARE(dialog.maximumHeight(), 100);
    dialog.setTimeZone(zone);
    QCOMPARE(dialog.timeZone(), expected);
}

QTEST_MAIN(TimeZoneTest)
#include "timezonetest.moc"
