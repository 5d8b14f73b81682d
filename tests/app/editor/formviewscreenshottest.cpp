// Saves the task editor's pages as a user sees them.
#include "AlarmForm.h"
#include "FieldValueSource.h"
#include "FormViewFixture.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "QContact.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "TimeZoneDialog.h"
#include "TimeZoneMenu.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>

using namespace FormViewFixture;
using QtMobility::QContact;

namespace {

// Grabs the window that holds screen, looks for layout problems and cut buttons, and writes the
// picture as name plus ".png". False comes back when a problem is found, and then no picture is
// written. With over set, the layout check looks at that widget instead of the window, while the
// button check still goes through the buttons of screen.
bool save(QWidget* screen, const QString& name, QWidget* over = nullptr)
{
    // The fit comes before the grab, and the events after it let the new size take effect, so the
    // picture and the measurements below share one layout.
    Screenshots::fitUnderFrame(screen->window());
    // The window lays itself out again without its menu bar before it paints.
    QApplication::processEvents();
    QPixmap picture = screen->window()->grab();
    if (over) {
        QPainter painter(&picture);
        // A grab of one window leaves out other windows, so over is painted in by hand. Its place
        // is the difference of the two global origins: over at (150, 100) and the window at (50,
        // 40) give (100, 60) in the picture.
        painter.drawPixmap(over->mapToGlobal(QPoint()) - screen->window()->mapToGlobal(QPoint()), over->grab());
    }
    QStringList problems = ScreenCheck::problems(over ? over : screen->window());
    // Every button of the screen stands whole between the window's top and bottom: none
    // cut at an edge (a list's rows scroll out of sight on purpose; the end switcher
    // stands out at the side).
    const int height = screen->window()->height();
    // Climbs from the parent upwards and answers true at the first scroll area, so the widget
    // itself does not count, only what it stands in.
    const auto scrolls = [](const QWidget* widget) {
        for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea*>(w))
                return true;
        }
        return false;
    };
    // Places are taken in window coordinates. QRect::bottom() is top plus height minus one, so in
    // a window 480 high a button may end at 479, and 480 is already cut. isVisibleTo() leaves out
    // buttons hidden within the window, such as those of another page.
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        const QRect place(button->mapTo(screen->window(), QPoint()), button->size());
        if (button->isVisibleTo(screen->window()) && !scrolls(button) && (place.top() < 0 || place.bottom() >= height))
            problems << QStringLiteral("%1 at %2 to %3 is cut by the window's edge")
                            .arg(button->objectName())
                            .arg(place.top())
                            .arg(place.bottom());
    }
    // The picture's name leads the warning, so the log tells which screen the lines belong to when
    // several data rows run.
    if (!problems.isEmpty()) {
        qWarning().noquote() << name << problems.join(QLatin1Char('\n'));
        return false;
    }
    return Screenshots::save(over ? over : screen, picture.toImage(), name + QStringLiteral(".png"));
}

} // namespace

// Opens stored tasks in the one shared editor, brings up a page, dialog or question, and hands the
// result to save(). The tests hide what they opened at their end, because the editor and the alarm
// form live on from one test to the next.
class FormViewScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
        home();
        // The provider ignores the field type and the prefix and gives the same five contacts for
        // any request, so the pictures do not depend on an address book. It stays set for the
        // whole run.
        FieldValueSource::setProvider([](int, const QString&) {
            return QVariantList{QVariant::fromValue(QContact(1, "Anna Berg")), QVariant::fromValue(QContact(2, "Ben Carter")),
                                QVariant::fromValue(QContact(3, "Clara Diaz")), QVariant::fromValue(QContact(4, "David Ek")),
                                QVariant::fromValue(QContact(5, "Eva Fischer"))};
        });
    }

    void shouldPictureEachPage_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("actions") << 0 << "FormView-actions";
        QTest::newRow("contacts") << 1 << "FormView-contacts";
        QTest::newRow("dates") << 2 << "FormView-dates";
    }

    void shouldPictureEachPage()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        Task task;
        task.start = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        task.end = task.start.addSecs(3600);
        Window* window = open(store(task));
        editor()->entry()->nthLineEditClicked(field);
        window->hide();
    }

    // The field being edited shows whole beside erase once the row has scrolled to it,
    // a date with another zone's offset too.
    void shouldShowTheSelectedFieldWholeBesideErase_data()
    {
        // days is the distance from the start's day to the end's: 0 gives 15:00 to 16:00 on one
        // day, 1 ends at 16:00 on the next. zonePicked tells whether the offset comes from the
        // dialog or is stored with the task.
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("zonePicked");
        QTest::addColumn<QString>("name");
        QTest::newRow("one day") << 0 << false << "FormView-date-zone";
        QTest::newRow("two days") << 1 << false << "FormView-dates-zone";
        QTest::newRow("zone picked") << 0 << true << "FormView-date-zone-picked";
    }

    void shouldShowTheSelectedFieldWholeBesideErase()
    {
        QFETCH(int, days);
        QFETCH(bool, zonePicked);
        QFETCH(QString, name);
        Task task;
        task.start = QDateTime(QDate::currentDate().addDays(9), QTime(15, 0));
        task.end = task.start.addDays(days).addSecs(3600);
        // Both ways lead to a date ending in "+02:00": stored with the task, or picked later over
        // a stored "+00:00".
        task.zone = zonePicked ? QStringLiteral("+00:00") : QStringLiteral("+02:00");
        Window* window = open(store(task));
        // save() fits the window as well; doing it here first means the tap and the widths are
        // measured at the size that is pictured.
        Screenshots::fitUnderFrame(editor()->window());
        MultiFieldEntry* row = editor()->entry();
        LineEdit* date = row->lineEditAt(2);
        // A tap on the part of the date that shows before the row scrolls.
        const QWidget* viewport = date->parentWidget()->parentWidget();
        // Left edge of the field as the viewport shows it. With a viewport 600 wide and the field
        // starting at 400, 200 pixels show and the tap lands 100 into the field.
        const int shownLeft = date->mapTo(viewport, QPoint()).x();
        QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier,
                          QPoint((viewport->width() - shownLeft) / 2, date->height() / 2));
        if (zonePicked) {
            // The zone picked in the menu's dialog adds its offset to the date.
            QTRY_VERIFY(row->findChildren<QPropertyAnimation*>().isEmpty());
            QMetaObject::invokeMethod(editor(), "timeZoneButtonClicked");
            auto* dialog = editor()->findChild<TimeZoneDialog*>();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            auto* menu = dialog->findChild<TimeZoneMenu*>();
            // The signal is emitted by hand after the setter, so the editor hears of the pick
            // whether or not the setter announces it.
            menu->setTimeZoneOffset(200);
            emit menu->currentTimeZoneChanged(200);
            dialog->done(QDialog::Accepted);
        }
        // Without the offset the text would be shorter, and the width check at the end could pass
        // without having tested the long case.
        QVERIFY2(date->text().endsWith(QStringLiteral("+02:00")), qPrintable(date->text()));
        const QWidget* erase = row->findChild<QWidget*>(QStringLiteral("backspaceButton"));
        // Right end of the visible part, in row coordinates: the field's own edge or the
        // viewport's, whichever comes first. A field reaching to 900 in a viewport that ends at
        // 620 shows to 620.
        const auto shownRight = [row, date, viewport] {
            const QRect text(date->mapTo(row, QPoint()), date->size());
            return qMin(text.right(), viewport->mapTo(row, QPoint(viewport->width(), 0)).x());
        };
        // End of the text from the font's measure. Both lambdas compute at the moment of the call,
        // so they see the positions after the scroll although they are defined before it ends.
        const auto textRight = [row, date] {
            return date->mapTo(row, QPoint()).x() + date->fontMetrics().horizontalAdvance(date->text());
        };
        // The row's scroll to the field is over.
        QTRY_VERIFY(row->findChildren<QPropertyAnimation*>().isEmpty());
        // The picture is saved before the positions are compared, so it is there to look at when
        // the comparison fails.
        QVERIFY(save(editor(), name));
        QVERIFY2(textRight() <= shownRight() && shownRight() < erase->geometry().left(),
                 qPrintable(QStringLiteral("\"%1\" ends at %2, shown to %3, erase from %4")
                                .arg(date->text())
                                .arg(textRight())
                                .arg(shownRight())
                                .arg(erase->geometry().left())));
        window->hide();
    }

    void shouldPictureTheAlarmOption()
    {
        Task task;
        task.start = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        Tavix::Todo* todo = store(task);
        addAlarm(todo, 3600);
        Window* window = open(todo);
        // The chooser's signal gives the editor the text of a deadline with a clock time, which it
        // wants before it opens the alarm form.
        emit editor()->timeChooser()->timeStringChanged(QStringLiteral("Tomorrow 10:00"));
        editor()->alarmButtonClicked();
        QVERIFY(QTest::qWaitForWindowExposed(AlarmForm::instance()));
        QVERIFY(save(AlarmForm::instance(), QStringLiteral("FormView-options")));
        // The form is a single shared instance, so it has to be hidden here or it would still
        // stand over the next test's window.
        Window::fromWidget(AlarmForm::instance())->hide();
        window->hide();
    }

    void shouldPictureTheZoneDialog()
    {
        Task task;
        task.start = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
        task.zone = QStringLiteral("+01:00");
        Window* window = open(store(task));
        // The local variable hides the fixture's function of the same name, hence the qualified
        // call.
        FormView* editor = FormViewFixture::editor();
        QMetaObject::invokeMethod(editor, "timeZoneButtonClicked");
        auto* dialog = editor->findChild<TimeZoneDialog*>();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The dialog is a window apart from the editor, so it goes in as the widget to paint over
        // it.
        QVERIFY(save(editor, QStringLiteral("FormView-zone"), dialog));
        dialog->done(QDialog::Rejected);
        window->hide();
    }

    void shouldPictureTheDeleteQuestion()
    {
        Task task;
        // A format with a single field, so emptying that field below leaves the task without text
        // while its two attachments remain.
        task.format = QStringLiteral("%0%");
        task.fields = QStringList{QStringLiteral("0=Call")};
        Tavix::Todo* todo = store(task);
        addBinary(todo, QStringLiteral("Photo"));
        addBinary(todo, QStringLiteral("Recording"));
        pool()->synchronizeToDatabase();
        Window* window = open(todo);
        editor()->entry()->lineEditAt(0)->setText(QString());
        // The answer has to be in place before the click, because the question is asked while the
        // click is being handled.
        answerWith(QMessageBox::No);
        click("saveButton");
        QCOMPARE(Dialogs::requests().size(), 1);
        const Dialogs::Request asked = Dialogs::requests().first();
        QVERIFY(asked.text.startsWith(QStringLiteral("Delete this task?")));
        QVERIFY(editor()->isVisible());
        QVERIFY(!todo->is_deleted);
        // The box as the dialog helper builds it, shown over the editor without its loop.
        const std::unique_ptr<QMessageBox> box = Dialogs::newMessageBox(editor(), asked);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("Yes"));
        QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("No"));
        QVERIFY(save(editor(), QStringLiteral("FormView-delete-question"), box.get()));
        box->hide();
        window->forceClose();
        QVERIFY(!todo->is_deleted);
    }
};

QTEST_MAIN(FormViewScreenshotTest)
#include "formviewscreenshottest.moc"
