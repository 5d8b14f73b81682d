// The project colour chooser and the e-mail plug-in selector, tapped through their windows.
#include "Config.h"
#include "EmailPluginSelectorDialog.h"
#include "ProjectColorChooser.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

// The click goes to the native handle of the top-level window, at a position mapTo() has turned
// into window coordinates, so Qt picks the receiving widget by position as for a real pointer. The
// window must have been shown first, because windowHandle() is null until the native window
// exists.
void tap(QWidget* widget, const QPoint& at)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
}

void tap(QWidget* widget)
{
    tap(widget, widget->rect().center());
}

} // namespace

// Buttons are found by object name, which is the palette index as text, and a pick is followed in
// the signal, the checked button, color() and the window's visibility. A test that taps has to
// call showChooser() first, since tap() needs a native window.
class ColorChooserTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProjectColorChooser> chooser;

    QPushButton* colourButton(int index) const
    {
        return chooser->findChild<QPushButton*>(QString::number(index));
    }

    // Collects the whole list instead of stopping at the first hit, so that a comparison fails for
    // two checked buttons as well as for none.
    QList<QPushButton*> checked() const
    {
        QList<QPushButton*> out;
        for (QPushButton* button : chooser->findChildren<QPushButton*>())
            if (button->isChecked())
                out << button;
        return out;
    }

    bool showChooser()
    {
        chooser->show();
        return QTest::qWaitForWindowExposed(chooser.get());
    }

private slots:
    void initTestCase()
    {
        Config::instance()->load();
    }

    void init()
    {
        // A fresh chooser for each test and each data row keeps a checked button from reaching the
        // next one.
        chooser.reset(new ProjectColorChooser);
    }

    void shouldPlaceThePaletteInRowsOfEight()
    {
        QPushButton* nine = colourButton(9);
        QVERIFY(nine);
        auto* grid = qobject_cast<QGridLayout*>(nine->parentWidget()->layout());
        // The value -1 is no grid cell, so a position that was never filled in cannot pass the
        // checks below.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(nine), &row, &column, &rows, &columns);
        QCOMPARE(row, 4);
        QCOMPARE(column, 2);
        QCOMPARE(nine->styleSheet(), QStringLiteral("background-color: rgba(96,25,100,255);"));
        QCOMPARE(chooser->findChildren<QPushButton*>().count(), 24);
        QVERIFY(!chooser->color().isValid());
    }

    void shouldReportOneColourPerTap()
    {
        QVERIFY(showChooser());
        QSignalSpy changed(chooser.get(), &ProjectColorChooser::colorChanged);

        tap(colourButton(9));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<QColor>(), QColor(96, 25, 100));
        QCOMPARE(checked(), QList<QPushButton*>{colourButton(9)});
        QVERIFY(!chooser->isVisible());
        QCOMPARE(chooser->color(), QColor(96, 25, 100));
    }

    void shouldKeepOneColourChecked_data()
    {
        QTest::addColumn<int>("second");
        QTest::newRow("another colour") << 13;
        QTest::newRow("the same colour") << 9;
    }

    void shouldKeepOneColourChecked()
    {
        QFETCH(int, second);
        QVERIFY(showChooser());
        tap(colourButton(9));
        // The first pick hid the chooser, so it has to be shown again. The spy is made after that
        // and counts the second pick alone.
        QVERIFY(showChooser());
        QSignalSpy changed(chooser.get(), &ProjectColorChooser::colorChanged);

        tap(colourButton(second));

        QCOMPARE(changed.count(), 1);
        // In the row "the same colour" button 9 is tapped twice: it must stay checked, not toggle
        // off, and still report once.
        QCOMPARE(checked(), QList<QPushButton*>{colourButton(second)});
        QCOMPARE(chooser->color(), changed.first().first().value<QColor>());
        QVERIFY(!chooser->isVisible());
    }

    void shouldPreselectSilently_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("button");
        QTest::newRow("in the palette") << QColor(0, 121, 178) << 13;
        // Button -1 stands for no match: the selection must then be empty and color() invalid.
        QTest::newRow("off the palette") << QColor(1, 2, 3) << -1;
    }

    void shouldPreselectSilently()
    {
        QFETCH(QColor, colour);
        QFETCH(int, button);
        QVERIFY(showChooser());
        // Picking button 2 first gives setColor() an earlier selection that it has to replace or
        // clear.
        tap(colourButton(2));
        QVERIFY(showChooser());
        QSignalSpy changed(chooser.get(), &ProjectColorChooser::colorChanged);

        chooser->setColor(colour);

        QCOMPARE(changed.count(), 0);
        QVERIFY(chooser->isVisible());
        if (button < 0) {
            QVERIFY(checked().isEmpty());
            QVERIFY(!chooser->color().isValid());
        } else {
            QCOMPARE(checked(), QList<QPushButton*>{colourButton(button)});
            QCOMPARE(chooser->color(), colour);
        }
    }

    void shouldTellAPickFromADismissal_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("result");
        QTest::newRow("second line") << true << 1 << int(QDialog::Accepted);
        QTest::newRow("closed") << false << -1 << int(QDialog::Rejected);
    }

    void shouldTellAPickFromADismissal()
    {
        QFETCH(bool, pick);
        QFETCH(int, row);
        QFETCH(int, result);
        EmailPluginSelectorDialog dialog;
        dialog.addPlugin("Modest Mail Launcher");
        dialog.addPlugin("Web Mail Launcher");
        // exec() blocks, so the taps are queued beforehand and run inside its event loop. Both
        // branches have to end the dialog, or exec() would not return.
        QTimer::singleShot(0, &dialog, [&dialog, pick] {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            if (!pick) {
                dialog.close();
                return;
            }
            auto* list = dialog.findChild<QListWidget*>("pluginListWidget");
            const QRect line = list->visualItemRect(list->item(1));
            // visualItemRect() answers in viewport coordinates, so the tap is mapped from the
            // viewport and not from the list.
            tap(list->viewport(), line.center());
        });
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(dialog.selectedRow(), row);
    }
};

QTEST_MAIN(ColorChooserTest)
#include "colorchoosertest.moc"
