// The colour chooser of the program: it starts at the colour in use, a tap on a disc
// chooses, Cancel chooses nothing, and it fills the room under the frame's bar in the
// program's look.
#include "ColorChoiceDialog.h"
#include "Dialogs.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTest>

// Covers the dialog on its own first and then through Dialogs::getColor(). A choice is read from
// color(), which stays invalid until a disc is tapped, while initialColor() keeps the colour the
// dialog was opened with.
class ColorChoiceDialogTest : public QObject
{
    Q_OBJECT

    static QList<QAbstractButton*> checkedDiscs(const ColorChoiceDialog& dialog)
    {
        // Returns every marked disc rather than the first, so a case also notices two discs marked
        // at once.
        QList<QAbstractButton*> checked;
        for (int i = 0; i < ColorChoiceDialog::palette().size(); ++i) {
            if (dialog.swatch(i)->isChecked())
                checked << dialog.swatch(i);
        }
        return checked;
    }

private slots:
    void initTestCase() { Startup::prepareApplication(); }

    void shouldStartAtTheColourInUse_data()
    {
        QTest::addColumn<QColor>("initial");
        QTest::addColumn<int>("marked"); // the disc marked, -1 for none
        // The expected disc is looked up in the palette, so reordering the palette does not break
        // the row.
        QTest::addRow("the pen's blue") << QColor(Qt::blue) << ColorChoiceDialog::palette().indexOf(QColor(Qt::blue));
        QTest::addRow("white") << QColor(Qt::white) << ColorChoiceDialog::palette().indexOf(QColor(Qt::white));
        QTest::addRow("a colour not offered") << QColor(12, 34, 56) << -1;
    }

    void shouldStartAtTheColourInUse()
    {
        QFETCH(QColor, initial);
        QFETCH(int, marked);
        ColorChoiceDialog dialog(initial);
        QCOMPARE(dialog.initialColor(), initial);
        // Opening at a colour is not yet a choice: the result stays invalid even though a disc may
        // be marked.
        QVERIFY(!dialog.color().isValid());
        const QList<QAbstractButton*> expected = marked >= 0 ? QList<QAbstractButton*>{dialog.swatch(marked)}
                                                             : QList<QAbstractButton*>{};
        QCOMPARE(checkedDiscs(dialog), expected);
        // The disc of the current colour carries its value with alpha first, so QColor(12, 34, 56)
        // is named "#ff0c2238".
        QCOMPARE(dialog.currentSwatch()->accessibleName(), initial.name(QColor::HexArgb));
    }

    void shouldChooseTheTappedColourAtOnce_data()
    {
        QTest::addColumn<int>("disc"); // -1: the current colour's disc
        QTest::addRow("first") << 0;
        QTest::addRow("another than the one in use") << 7;
        // Tapping the disc that is already marked must still close the dialog with that colour,
        // although its checked state need not change.
        QTest::addRow("the one in use") << ColorChoiceDialog::palette().indexOf(QColor(Qt::blue));
        QTest::addRow("last") << ColorChoiceDialog::palette().size() - 1;
        QTest::addRow("the current colour apart") << -1;
    }

    void shouldChooseTheTappedColourAtOnce()
    {
        QFETCH(int, disc);
        ColorChoiceDialog dialog(Qt::blue);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QAbstractButton* tapped = disc >= 0 ? dialog.swatch(disc) : dialog.currentSwatch();
        // A single click has to accept and hide the dialog; no confirming button is pressed before
        // the checks.
        QTest::mouseClick(tapped, Qt::LeftButton, {}, tapped->rect().center());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.color(), disc >= 0 ? ColorChoiceDialog::palette().at(disc) : QColor(Qt::blue));
    }

    void shouldChooseNothingOnCancel()
    {
        ColorChoiceDialog dialog(Qt::red);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // An invalid colour is how a caller tells Cancel from a choice. Returning the initial red
        // here would look like a choice of red.
        QVERIFY(!dialog.color().isValid());
    }

    // The helper every colour question goes through runs this chooser.
    void shouldBeTheChooserOfTheDialogHelper_data()
    {
        QTest::addColumn<bool>("tap");
        QTest::addRow("tap") << true;
        QTest::addRow("cancel") << false;
    }

    void shouldBeTheChooserOfTheDialogHelper()
    {
        QFETCH(bool, tap);
        QString shown;
        QTimer answer;
        // getColor() does not return until its dialog closes, so the answer has to come from a
        // timer that fires inside the dialog's own event loop.
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The dialog may not be up at the first tick; the timer simply tries again 20 ms
            // later.
            if (!modal)
                return;
            // Stopped before the answer, so that a later tick cannot answer a second time.
            answer.stop();
            auto* chooser = qobject_cast<ColorChoiceDialog*>(modal);
            // If another kind of dialog comes up, its class name is recorded, so the failing
            // comparison says what was shown. That dialog is rejected below, which keeps the test
            // from hanging.
            shown = chooser ? chooser->windowTitle() + QLatin1Char(' ') + chooser->initialColor().name()
                            : QString::fromLatin1(modal->metaObject()->className());
            if (chooser && tap)
                chooser->swatch(3)->click();
            else
                qobject_cast<QDialog*>(modal)->reject();
        });
        answer.start();
        const QColor chosen = Dialogs::getColor(QColor(Qt::green), nullptr);
        QCOMPARE(shown, QStringLiteral("Select Color #00ff00"));
        // Disc 3 was clicked in the "tap" row; the "cancel" row must give an invalid colour and
        // not the green passed in.
        QCOMPARE(chosen, tap ? ColorChoiceDialog::palette().at(3) : QColor());
    }

    void shouldFillTheRoomUnderTheFrameInTheProgramsLook()
    {
        ColorChoiceDialog dialog(Qt::blue);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The height is that of a window under the frame's bar, not that of the whole screen.
        QCOMPARE(dialog.size(), QSize(Screenshots::ScreenWidth, Screenshots::WindowHeight));
        for (int i = 0; i < ColorChoiceDialog::palette().size(); ++i)
            QVERIFY2(dialog.rect().contains(dialog.swatch(i)->geometry()), qPrintable(dialog.swatch(i)->objectName()));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(dialog.rect().contains(cancel->geometry()));
        // At least 48 pixels high, so that the button can be hit with a finger.
        QVERIFY(cancel->height() >= 48);
        VERIFY_SCREEN(&dialog);
        QVERIFY(Screenshots::save(&dialog, QStringLiteral("ColorChoiceDialog.png"), QStringLiteral("ColorChoiceDialog")));
    }
};

QTEST_MAIN(ColorChoiceDialogTest)
#include "colorchoicedialogtest.moc"
