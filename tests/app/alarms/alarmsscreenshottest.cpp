// Saves the alarm editor and the recurrence editor as a user sees them.
#include "AlarmForm.h"
#include "Contrast.h"
#include "GuideMarks.h"
#include "RecurrenceFixture.h"
#include "ScreenCheck.h"
#include "SharedConstants.h"
#include "WindowFrame.h"
#include "Screenshots.h"
#include "TextureButtonComboBoxDialog.h"
#include "Startup.h"
#include "TimeChooser.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

using namespace RecurrenceFixture;

namespace {

bool showAndSave(QWidget& screen, const QString& name)
{
    // Nothing is saved when the screen could not be shown; false stands for either failure.
    return Screenshots::showFramed(&screen) && Screenshots::save(&screen, name + QStringLiteral(".png"));
}

bool isWithin(const QWidget* widget, const QWidget* owner)
{
    // Walks up the parents, starting with the widget itself, so a widget counts as within itself.
    // A null widget is within nothing.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

// The chooser's list as a tap on the chooser opens it, saved over its screen; null when it
// did not open.
QDialog* openPicker(TextureButton* chooser, const QWidget* screen, const QString& name)
{
    QTest::mouseClick(chooser, Qt::LeftButton);
    // Searched among the chooser's direct children, so the list of another chooser on the screen
    // cannot be taken for this one.
    auto* picker = chooser->findChild<TextureButtonComboBoxDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!picker || !QTest::qWaitForWindowExposed(picker))
        return nullptr;
    QApplication::processEvents();
    // Null also when the picture could not be saved, so a caller that checks the result covers
    // both.
    return Screenshots::saveOver(picker, screen, name + QStringLiteral(".png")) ? picker : nullptr;
}

// Rows a finger can hit, every entry whole or elided, nothing to scroll sideways.
void verifyFingerSized(QDialog* picker)
{
    // A failed check returns from this helper alone; the caller goes on and still hides the
    // picker.
    auto* list = picker->findChild<QListWidget*>();
    QVERIFY(list);
    QVERIFY(list->count() > 0);
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        // Hidden entries are let through, such as the "Custom time" row of the alarm's selector,
        // which is in the list but not on the screen.
        QVERIFY2(list->item(row)->isHidden() || rect.height() >= 70, qPrintable(list->item(row)->text()));
        QVERIFY(rect.width() <= list->viewport()->width());
    }
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // Every row in sight reads well, the picked one too.
    const QImage shot = picker->grab().toImage();
    for (int row = 0; row < list->count(); ++row) {
        // Cut to the part inside the viewport. Rows scrolled out, or showing less than 40 pixels,
        // have too little in the picture to measure.
        const QRect rect = list->visualItemRect(list->item(row)) & list->viewport()->rect();
        if (rect.height() < 40 || list->item(row)->isHidden())
            continue;
        // The row is in viewport coordinates but the picture is of the whole picker, so the area
        // has to be moved by the list's position first.
        const QRect onPicker(list->viewport()->mapTo(picker, rect.topLeft()), rect.size());
        QVERIFY2(Contrast::ofText(shot, onPicker) >= 4.5, qPrintable(list->item(row)->text()));
    }
    QVERIFY(picker->width() <= 800 && picker->height() <= 424);
    VERIFY_SCREEN(picker);
}

} // namespace

// Tests run in the order they are declared, and the last one changes the process for good by
// installing the frame. New tests belong before it.
class AlarmsScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pool();
        Startup::prepareApplication();
    }

    void shouldPictureTheAlarmEditor_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void shouldPictureTheAlarmEditor()
    {
        QFETCH(bool, on);
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 15), QTime(12, 0), Qt::UTC));
        // The same alarm in both rows, one hour before with a reminder every ten minutes; the
        // active flag is the only difference between the pictures.
        storeAlarm(todo, 3600, 600, on);
        AlarmForm form;
        form.setTodo(todo, -1);
        QVERIFY(showAndSave(form, on ? QStringLiteral("AlarmForm-on") : QStringLiteral("AlarmForm-off")));
        VERIFY_SCREEN(&form);
        // Its guide points at the switch, the two choosers and the presets.
        if (on) {
            const QString misplaced = GuideMarks::misplacedOn(
                &form, "alarm.qml", {"alarmEnabled", "beforeSelector", "snoozeIntervalSelector", "horizontalSlider"});
            QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        }
        // Switching the alarm off disables the selectors, and a disabled button ignores the tap,
        // so the list is opened for the active alarm.
        if (on) {
            QDialog* picker = openPicker(button(form, "beforeSelector"), &form, QStringLiteral("AlarmForm-picker"));
            QVERIFY(picker);
            verifyFingerSized(picker);
            picker->hide();
        }
    }

    void shouldPictureTheRecurrenceEditor_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("guide");
        QTest::addColumn<QStringList>("marks");
        // The controls all four rows share. The week and month rows put those of their own page in
        // front.
        const QStringList common{"enableButton", "repeatEveryButton", "recurrenceButton", "fromDateButton",
                                 "toDateButton"};
        QTest::newRow("day") << 1 << "" << "RecurrenceForm-day" << "recurrence_plain.qml" << common;
        QTest::newRow("week") << 2 << "1010000" << "RecurrenceForm-week" << "recurrence_week.qml"
                              << QStringList{"weekPage", "weekPage", "weekPage"} + common;
        QTest::newRow("month days") << 3 << "01000000000000100000000000001" << "RecurrenceForm-monthdays"
                                    << "recurrence_month_days.qml"
                                    << QStringList{"monthDaysPage", "monthDaysPage", "monthDaysPage",
                                                   "monthPatternButton"} + common;
        QTest::newRow("month pattern") << 3 << "10100000100000" << "RecurrenceForm-monthpattern"
                                       << "recurrence_month_pattern.qml"
                                       << QStringList{"patternFirstDayButton", "patternSecondDayButton",
                                                      "patternTueButton", "patternWedButton", "patternFriButton",
                                                      "patternLastDayButton", "monthDaysButton"} + common;
    }

    void shouldPictureTheRecurrenceEditor()
    {
        QFETCH(int, repeats);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, guide);
        QFETCH(QStringList, marks);
        RecurrenceForm form;
        // The rule is stored with an interval of 2 and bound before the form is shown, so the page
        // for its kind is in place when the picture is taken.
        form.setTodo(storeRecurringTodo(Tavix::Repeats(repeats), text, 2));
        QVERIFY(showAndSave(form, name));
        VERIFY_SCREEN(&form);
        // Its guide points at the controls it names.
        const QString misplaced = GuideMarks::misplacedOn(&form, guide, marks);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        // One kind opens the list, as the picture's name is fixed and another row would overwrite
        // it.
        if (repeats == 2) {
            QDialog* picker = openPicker(button(form, "repeatEveryButton"), &form, QStringLiteral("RecurrenceForm-picker"));
            QVERIFY(picker);
            verifyFingerSized(picker);
            picker->hide();
        }
    }

    void shouldPictureTheIntervalDialog()
    {
        RecurrenceForm form;
        form.setTodo(storeRecurringTodo(Rule()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The click returns while the dialog is still open, which lets the lines below find and
        // picture it.
        button(form, "fromDateButton")->click();
        // Takes the first dialog below the form. A chooser's list is a QDialog as well, so no list
        // should be opened on this form before.
        auto* dialog = form.findChild<QDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QApplication::processEvents();
        VERIFY_SCREEN(dialog);
        QVERIFY(Screenshots::saveOver(dialog, &form, QStringLiteral("RecurrenceForm-interval.png")));
        // Closed without taking a choice, before the form that owns it goes out of scope.
        dialog->reject();
    }

    // Last: the frame, once installed, frames every window shown after it.
    void shouldLeaveTheRoundSwitchUncoveredUnderTheFrame()
    {
        // Installed before the form is built, so that the form's window is framed when it is
        // shown.
        Tavix::Platform::WindowFrame* frame = Tavix::Platform::WindowFrame::install();
        RecurrenceForm form;
        form.setTodo(storeRecurringTodo(Tavix::Repeats(2), QStringLiteral("1010000"), 2));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* bar = form.findChild<QMenuBar*>();
        QVERIFY(bar);
        // Polls, because the bar may be hidden a moment after the window appears. The areas are
        // compared after that, when the layout has settled.
        QTRY_VERIFY(!bar->isVisible());
        // Nothing stands over the switch ...
        TextureButton* toggle = button(form, "enableButton");
        // Positions are relative to each widget's parent, so the switch and the others are all
        // mapped to the form before they are compared.
        const QRect switchArea(toggle->mapTo(&form, QPoint(0, 0)), toggle->size());
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            // Containers of the switch surround it and its own children lie on it, so both overlap
            // by nature and are left out, as is the switch itself.
            if (!widget->isVisible() || isWithin(toggle, widget) || isWithin(widget, toggle))
                continue;
            const QRect area(widget->mapTo(&form, QPoint(0, 0)), widget->size());
            QVERIFY2(!area.intersects(switchArea), qPrintable(widget->objectName() + " " + widget->metaObject()->className()));
        }
        // ... and the help is an entry of the frame's menu.
        frame->showMenu();
        QTRY_VERIFY(frame->openMenu() && frame->openMenu()->isVisible());
        QStringList entries;
        for (const QAction* action : frame->openMenu()->actions())
            entries << action->text();
        // On failure the message lists the entries that were found.
        QVERIFY2(entries.contains(helpText), qPrintable(entries.join(", ")));
        frame->openMenu()->close();
    }
};

QTEST_MAIN(AlarmsScreenshotTest)
#include "alarmsscreenshottest.moc"
