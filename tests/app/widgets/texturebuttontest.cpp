// The textured button: which image each state shows, where label and number go,
// and the item chooser with its list dialog.
#include "TextureButton.h"
#include "TextureButtonComboBoxDialog.h"
#include "Theme.h"
#include "ThemeEngine.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

QPixmap solid(const QColor& colour)
{
    // Smaller than the 100 by 60 buttons it is put on, so a test that reads pixel (1, 1) as well
    // as the centre also checks that the image covers the whole button.
    QPixmap pixmap(20, 20);
    pixmap.fill(colour);
    return pixmap;
}

// The extent of dark pixels inside a column range of a picture on a white ground.
struct Ink {
    // A bound of -1 means no ink was found, which the tests use to prove a range blank. darkest
    // starts at white, so any pixel can only lower it.
    int left = -1, right = -1, top = -1, bottom = -1, darkest = 255;
};

// Both column bounds are inclusive and are not clipped, so callers must keep them inside the
// picture. Ranges 0 to 149 and 150 to 299 split a 300 pixel wide picture without sharing a column.
Ink inkIn(const QImage& picture, int fromX, int toX)
{
    Ink ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = fromX; x <= toX; ++x) {
            const int grey = qGray(picture.pixel(x, y));
            ink.darkest = std::min(ink.darkest, grey);
            // Pale antialiased edges above 200 do not widen the extent. darkest is taken before
            // this test, so it also tells how dark text is that is too faint to count as ink.
            if (grey > 200)
                continue;
            // left and top need the extra test because their start value of -1 is below every
            // coordinate; right and bottom start below the first pixel and simply grow.
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            if (ink.top < 0 || y < ink.top) ink.top = y;
            if (y > ink.bottom) ink.bottom = y;
        }
    }
    return ink;
}

// A label button on a white ground with pure black text and no shadow.
void prepareLabelButton(TextureButton& button, const QString& text, int number)
{
    // inkIn takes every pixel of grey 200 or less for ink, so the ground has to be painted white.
    // The palette colour alone does not do that; the automatic background fill has to be on as
    // well.
    QPalette palette = button.palette();
    palette.setColor(QPalette::Window, Qt::white);
    button.setPalette(palette);
    button.setAutoFillBackground(true);
    button.setTextColors(Qt::black, Qt::transparent);
    // A shadow would add dark pixels beside the letters and shift the measured edges.
    button.setTextShadowEnabled(false);
    button.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button.setText(text);
    button.setNumber(number);
}

// The dialog is a window of its own but still a direct child object of its button. The result is
// null while the button has no dialog, which some tests check for.
TextureButtonComboBoxDialog* dialogOf(TextureButton& button)
{
    return button.findChild<TextureButtonComboBoxDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

// Clicks the middle of a row as a user would; visualItemRect is in viewport coordinates, so the
// click goes to the viewport and not to the list. The dialog must exist, as it is not checked
// here, and the row must be visible. Hidden rows count: with row 0 hidden, the first row in sight
// is still row 1.
void pickRow(TextureButton& button, int row)
{
    TextureButtonComboBoxDialog* dialog = dialogOf(button);
    QListWidget* list = dialog->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

// QTest runs the private slots in the order they are declared, and a slot ending in _data supplies
// the rows for its namesake. Each test makes its own buttons, but the theme engine and its cache
// are shared by the whole run. A test placed earlier that loads the pressed theme image would
// break shouldReadThePressedThemeImageOnTheFirstPress.
class TextureButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldPickTheImageOfItsState_data();
    void shouldPickTheImageOfItsState();
    void shouldReadThePressedThemeImageOnTheFirstPress();
    void shouldDrawLabelAfterMarginAndNumberAtTheRight();
    void shouldShrinkWideLabelOnlyBesideANumber();
    void shouldBreakALabelBetweenWordsBeforeEliding_data();
    void shouldBreakALabelBetweenWordsBeforeEliding();
    void shouldKeepTheLabelClearOfTheNumber_data();
    void shouldKeepTheLabelClearOfTheNumber();
    void shouldDimLabelButNotNumberWhenDisabled();
    void shouldDrawNothingWithoutText();
    void shouldSetTextSilentlyFromCode();
    void shouldEmitWhenTheUserPicksInTheList();
    void shouldKeepHiddenFirstRowIndexed();
    void shouldShowNoItemsAfterRemovingTheLast();
    void shouldShowFirstRowAgainInANewList();
    void shouldAnswerOutOfRangeIndexesQuietly();
};

// In these rows a checkable button goes by its checked state alone: checked shows the pressed
// image even when disabled, unchecked shows the normal one even when held down or disabled. Only
// the buttons that are not checkable react to down and to disabled.
void TextureButtonTest::shouldPickTheImageOfItsState_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("expected");
    const QColor normal(Qt::red), pressed(Qt::green), disabled(Qt::blue);
    QTest::newRow("idle") << false << false << false << true << normal;
    QTest::newRow("down") << false << false << true << true << pressed;
    QTest::newRow("disabled") << false << false << false << false << disabled;
    QTest::newRow("checked") << true << true << false << true << pressed;
    QTest::newRow("unchecked held down") << true << false << true << true << normal;
    QTest::newRow("checked disabled") << true << true << false << false << pressed;
    QTest::newRow("unchecked disabled") << true << false << false << false << normal;
}

void TextureButtonTest::shouldPickTheImageOfItsState()
{
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, down);
    QFETCH(bool, enabled);
    QFETCH(QColor, expected);
    TextureButton button;
    button.resize(100, 60);
    button.setNormalPixmap(solid(Qt::red));
    button.setPressedPixmap(solid(Qt::green));
    button.setDisabledPixmap(solid(Qt::blue));
    // The order matters: a Qt button ignores setChecked(true) until it is checkable.
    button.setCheckable(checkable);
    button.setChecked(checked);
    button.setDown(down);
    button.setEnabled(enabled);
    // grab() paints the widget into a pixmap without showing it, so the test needs no window on
    // the screen.
    const QImage picture = button.grab().toImage();
    QCOMPARE(QColor(picture.pixel(50, 30)), expected);
    QCOMPARE(QColor(picture.pixel(1, 1)), expected);
}

void TextureButtonTest::shouldReadThePressedThemeImageOnTheFirstPress()
{
    ThemeEngine* theme = ThemeEngine::instance();
    const QString pressedPath = QStringLiteral(":/%1/ThingsButtonPressed").arg(theme->currentTheme()->prefix());
    // Guards the test's own premise: if the image were cached already, the checks below could not
    // tell when the button reads it.
    QVERIFY(!theme->isCached(pressedPath));
    TextureButton lazy;
    lazy.resize(292, 105);
    lazy.setNormalPixmap(theme->pixmap(QStringLiteral("ThingsButtonNormal")));
    lazy.setPressedThemeImage(QStringLiteral("ThingsButtonPressed"));
    const QImage idle = lazy.grab().toImage();
    // Painting the idle button must not have loaded the pressed image; only the name is waiting.
    QVERIFY(!theme->isCached(pressedPath));

    // The first press shows the pressed picture as a button given it at once would.
    lazy.setDown(true);
    // Painting in the down state is what makes the button fetch the image, as the cache check
    // after it shows.
    const QImage pressed = lazy.grab().toImage();
    QVERIFY(theme->isCached(pressedPath));
    TextureButton eager;
    eager.resize(lazy.size());
    eager.setNormalPixmap(theme->pixmap(QStringLiteral("ThingsButtonNormal")));
    eager.setPressedPixmap(theme->pixmap(QStringLiteral("ThingsButtonPressed")));
    eager.setDown(true);
    QCOMPARE(pressed, eager.grab().toImage());
    // Without this the comparison above would also pass if both buttons went on drawing their
    // normal image.
    QVERIFY(pressed != idle);

    // A pressed image set later replaces the theme's waiting one.
    TextureButton replaced;
    replaced.resize(100, 60);
    replaced.setPressedThemeImage(QStringLiteral("ThingsButtonPressed"));
    // This has to drop the waiting name. If the name stayed, the first painting in the down state
    // could put the theme's image over the green one.
    replaced.setPressedPixmap(solid(Qt::green));
    replaced.setDown(true);
    QCOMPARE(QColor(replaced.grab().toImage().pixel(50, 30)), QColor(Qt::green));
}

void TextureButtonTest::shouldDrawLabelAfterMarginAndNumberAtTheRight()
{
    TextureButton button;
    button.resize(300, 80);
    prepareLabelButton(button, QStringLiteral("Hi"), 12);
    const QImage picture = button.grab().toImage();
    const Ink label = inkIn(picture, 0, 149);
    const Ink number = inkIn(picture, 150, 299);
    // The ranges leave a few pixels for the blank space a font keeps beside its glyphs, so the
    // test does not hang on one font.
    QVERIFY2(label.left >= 72 && label.left <= 76, qPrintable(QString::number(label.left)));
    // On a width of 300 the last inked column of the number must lie from 275 to 279.
    QVERIFY2(number.right <= 300 - 21 && number.right >= 300 - 25, qPrintable(QString::number(number.right)));

    button.setTextMargin(10);
    const Ink nearer = inkIn(button.grab().toImage(), 0, 149);
    // Ink starts 2 to 6 pixels after the margin of 10. The same allowance on the 72 to 76 above
    // fits a default margin of 70.
    QVERIFY2(nearer.left >= 12 && nearer.left <= 16, qPrintable(QString::number(nearer.left)));
}

void TextureButtonTest::shouldShrinkWideLabelOnlyBesideANumber()
{
    // Compare the height of the first letter, drawn in the same columns each time.
    auto letterHeight = [](const QString& text, int number) {
        TextureButton button;
        button.resize(400, 100);
        QFont font = button.font();
        font.setPointSize(40);
        button.setFont(font);
        prepareLabelButton(button, text, number);
        const Ink ink = inkIn(button.grab().toImage(), 72, 90);
        return ink.bottom - ink.top;
    };
    const QString wide = QStringLiteral("HHHHHHHHHHHHHH");
    const int plain = letterHeight(wide, -1);
    // The strict comparison also fails when nothing is drawn, since both heights would then be 0.
    // The product is taken before the division, so integer rounding costs less than one pixel.
    QVERIFY(letterHeight(wide, 3) < plain * 3 / 4);
    // A label that fits beside the number keeps its size, so the number alone does not cause
    // shrinking.
    QCOMPARE(letterHeight(QStringLiteral("HH"), 3), letterHeight(QStringLiteral("HH"), -1));
}

void TextureButtonTest::shouldBreakALabelBetweenWordsBeforeEliding_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits on one line") << QStringLiteral("new") << false << true;
    QTest::newRow("two words beside a number") << QStringLiteral("new task") << true << true;
    // With no space to break at, the label stays on one line and is cut short: neither wrapped nor
    // whole.
    QTest::newRow("one word too wide") << QStringLiteral("notificationcentre") << false << false;
}

void TextureButtonTest::shouldBreakALabelBetweenWordsBeforeEliding()
{
    // The narrow home button: its caption shares the width with a two-digit count.
    QFETCH(QString, label);
    QFETCH(bool, wrapped);
    QFETCH(bool, whole);
    TextureButton button;
    button.resize(150, 95);
    QFont font = button.font();
    font.setPointSize(16);
    font.setItalic(true);
    button.setFont(font);
    button.setTextMargin(8);
    button.setText(label);
    button.setNumber(11);
    QCOMPARE(button.isLabelWrapped(), wrapped);
    // A wrapped label still compares equal to the text that was set, so shownLabel() carries no
    // trace of the line break; only an elided label differs.
    QCOMPARE(button.shownLabel() == label, whole);
}

void TextureButtonTest::shouldKeepTheLabelClearOfTheNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("one digit") << 7;
    QTest::newRow("three digits") << 121;
    QTest::newRow("five digits") << 12345;
}

void TextureButtonTest::shouldKeepTheLabelClearOfTheNumber()
{
    QFETCH(int, number);
    // The home's count button: its caption at the start-up font's size.
    TextureButton button;
    button.resize(260, 105);
    QFont font = button.font();
    font.setPointSize(28);
    button.setFont(font);
    prepareLabelButton(button, QStringLiteral("new task"), number);
    const QImage picture = button.grab().toImage();
    QFont numberFont = font;
    // The number is measured at 24 points although the button's font, used for the label, is set
    // to 28.
    numberFont.setPointSize(24);
    // The number ends 21 pixels before the right edge. One that is 40 pixels wide would start at
    // 260 - 21 - 40 = 199, which makes columns 191 to 198 the gap.
    const int numberLeft = 260 - 21 - QFontMetrics(numberFont).horizontalAdvance(QString::number(number));
    // A clear gap between the caption's ink and the number's.
    const Ink gap = inkIn(picture, numberLeft - 8, numberLeft - 1);
    QVERIFY2(gap.left < 0, qPrintable(QStringLiteral("ink at x=%1").arg(gap.left)));
    // The gap must not be blank merely because nothing was drawn, so label and number each have to
    // leave ink on their own side. The three ranges together cover all 260 columns once.
    QVERIFY(inkIn(picture, 0, numberLeft - 9).left >= 0);
    QVERIFY(inkIn(picture, numberLeft, 259).left >= 0);
}

void TextureButtonTest::shouldDimLabelButNotNumberWhenDisabled()
{
    TextureButton button;
    button.resize(300, 80);
    prepareLabelButton(button, QStringLiteral("Hi"), 12);
    button.setEnabled(false);
    const QImage picture = button.grab().toImage();
    // Text was set to pure black, so a darkest grey above 100 shows that the label was dimmed,
    // while the number must stay close to black.
    QVERIFY(inkIn(picture, 0, 149).darkest > 100);
    QVERIFY(inkIn(picture, 150, 299).darkest < 40);
}

void TextureButtonTest::shouldDrawNothingWithoutText()
{
    TextureButton button;
    button.resize(300, 80);
    prepareLabelButton(button, QString(), 12);
    // The whole width is searched: with an empty label the number 12 is left out too.
    QCOMPARE(inkIn(button.grab().toImage(), 0, 299).left, -1);
}

void TextureButtonTest::shouldSetTextSilentlyFromCode()
{
    TextureButton button;
    button.setItems({"first", "second", "third"});
    QSignalSpy changed(&button, &TextureButton::currentIndexChanged);
    // Filling the list selects nothing; the index stays at -1 and the text empty until a row is
    // chosen.
    QCOMPARE(button.currentIndex(), -1);
    QCOMPARE(button.text(), QString());
    button.setCurrentIndex(2);
    QCOMPARE(button.text(), QStringLiteral("third"));
    QCOMPARE(button.currentIndex(), 2);
    QCOMPARE(button.currentText(), QStringLiteral("third"));
    QCOMPARE(changed.count(), 0);
    // Having items gives the button a minimum width, which clearItems() takes back to 0 in a later
    // test.
    QCOMPARE(button.minimumWidth(), 75);
}

void TextureButtonTest::shouldEmitWhenTheUserPicksInTheList()
{
    TextureButton button;
    button.resize(200, 56);
    button.show();
    button.addItem(QStringLiteral("first"));
    button.addItem(QStringLiteral("second"));
    button.addItem(QStringLiteral("third"));
    QSignalSpy changed(&button, &TextureButton::currentIndexChanged);
    // The click returns while the dialog is still open, so the test can go on to pick a row in it.
    QTest::mouseClick(&button, Qt::LeftButton);
    TextureButtonComboBoxDialog* dialog = dialogOf(button);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Select item"));
    pickRow(button, 2);
    // One pick gives one signal, with the row as its argument, and the dialog closes by itself.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QCOMPARE(button.text(), QStringLiteral("third"));
    QCOMPARE(button.currentIndex(), 2);
    QVERIFY(!dialog->isVisible());
}

void TextureButtonTest::shouldKeepHiddenFirstRowIndexed()
{
    TextureButton button;
    button.show();
    button.setItems({"none", "one", "two"});
    button.setFirstItemHidden(true);
    QListWidget* list = dialogOf(button)->list();
    QVERIFY(list->item(0)->isHidden());
    // A hidden row can still be chosen from code. This comes before the spy is made, so the user's
    // pick is the first signal it records.
    button.setCurrentIndex(0);
    QCOMPARE(button.text(), QStringLiteral("none"));
    QSignalSpy changed(&button, &TextureButton::currentIndexChanged);
    QTest::mouseClick(&button, Qt::LeftButton);
    pickRow(button, 1);
    // The index counts the hidden row: picking "one" reports 1, not 0.
    QCOMPARE(changed.first().first().toInt(), 1);
    QCOMPARE(button.text(), QStringLiteral("one"));
}

void TextureButtonTest::shouldShowNoItemsAfterRemovingTheLast()
{
    TextureButton button;
    button.show();
    button.setItems({"only"});
    button.setCurrentIndex(0);
    button.removeItem(0);
    QCOMPARE(button.text(), QStringLiteral("No items"));
    QCOMPARE(button.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    TextureButtonComboBoxDialog* dialog = dialogOf(button);
    // Either no dialog or a hidden one will do; what matters is that a click on an empty chooser
    // opens nothing.
    QVERIFY(!dialog || !dialog->isVisible());
}

void TextureButtonTest::shouldShowFirstRowAgainInANewList()
{
    TextureButton button;
    button.setItems({"a", "b"});
    button.setFirstItemHidden(true);
    button.clearItems();
    // The dialog has to be gone as soon as clearItems() returns, since no event loop runs in
    // between.
    QCOMPARE(dialogOf(button), nullptr);
    QCOMPARE(button.minimumWidth(), 0);
    button.addItem(QStringLiteral("c"));
    QVERIFY(button.isFirstItemHidden());
    // The flag still reads true, yet the first row of the new list is visible, so the flag does
    // not tell whether row 0 is hidden now.
    QVERIFY(!dialogOf(button)->list()->item(0)->isHidden());
}

void TextureButtonTest::shouldAnswerOutOfRangeIndexesQuietly()
{
    TextureButton button;
    QCOMPARE(button.itemText(0), QString());
    button.setItems({"a", "b", "c"});
    QCOMPARE(button.itemText(5), QString());
    QCOMPARE(button.itemText(-1), QString());
    button.setCurrentIndex(1);
    // 3 is one past the last of three rows. Neither it nor -1 changes the selection, so -1 cannot
    // be used to deselect.
    button.setCurrentIndex(3);
    button.setCurrentIndex(-1);
    QCOMPARE(button.currentIndex(), 1);
    button.removeItem(7);
    QCOMPARE(button.count(), 3);
    QCOMPARE(button.text(), QStringLiteral("b"));
}

// Makes the QApplication that widgets and pixmaps need before the slots run. The .moc include has
// to follow because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TextureButtonTest)
#include "texturebuttontest.moc"
