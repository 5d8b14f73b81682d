// The recurrence editor's pattern pages: the looks of the fixed buttons and the buttons
// made in code (the week page's weekdays and the grid of month days).
#include "Pool.h"
#include "RecurrenceForm.h"
#include "RecurrenceFormPrivate.h"
#include "ui_RecurrenceForm.h"
#include "TextureButton.h"
#include "TextFit.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QUrl>
#include <QVariant>

namespace {

// Five weekday buttons and their row caption side by side fit the 800-pixel screen.
const QSize WeekdayButtonSize(124, 129);

QFont sizedFont(int points)
{
    QFont font(ThemeFont::family());
    font.setPointSize(points);
    return font;
}

// Checkable buttons use the pressed image for their checked look too, so the second name decides
// how a chosen button appears.
void setLook(TextureButton* button, const char* normal, const char* pressed)
{
    ThemeEngine* theme = ThemeEngine::instance();
    button->setNormalPixmap(theme->pixmap(QLatin1String(normal)));
    button->setPressedPixmap(theme->pixmap(QLatin1String(pressed)));
}

// Centred words on a checkable button of the light theme images: dark words with a light
// shadow read on both the plain and the checked look. A word wider than the button
// gets a smaller font.
void styleToggle(TextureButton* button, const QFont& font)
{
    button->setTextMargin(0);
    button->setTextAlignment(Qt::AlignCenter);
    button->setTextColors(QColor(0x1a, 0x1a, 0x1a), QColor(255, 255, 255, 150));
    button->setFont(font);
    button->setCheckable(true);
    // A button with no maximum is measured by its minimum width. Text and size limits therefore
    // have to be set before this runs: a weekday button fixed at 124 pixels leaves 114 for its
    // word.
    const int width = button->maximumWidth() < QWIDGETSIZE_MAX ? button->maximumWidth() : button->minimumWidth();
    TextFit::shrinkToFit(button, button->text(), font.pointSize(), width - 10);
}

} // namespace

// Runs once from the constructor, after setupUi() has made the fixed buttons. The order in which
// buttons join the lists is part of the stored format, since the handlers turn a list index
// straight into a mask bit.
void RecurrenceForm::buildPatternPages()
{
    Ui_RecurrenceForm& ui = d->ui;
    const QFont fontA = sizedFont(20);
    const QFont fontB = sizedFont(24);
    ui.enableButton->setFont(fontA);

    for (TextureButton* button : {ui.recurrenceButton, ui.repeatEveryButton, ui.fromDateButton, ui.toDateButton}) {
        button->setTextMargin(14);
        button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setFont(fontA);
        button->setTextColors(Qt::white, Qt::black);
    }
    ThemeEngine* theme = ThemeEngine::instance();
    for (TextureButton* button : {ui.fromDateButton, ui.toDateButton}) {
        button->setNormalPixmap(theme->comboBoxPixmap(QSize(192, 56), 0));
        button->setPressedPixmap(theme->comboBoxPixmap(QSize(192, 56), 1));
    }
    // Fills the kind button, which needs its entries before an index can be selected.
    showKindNames();
    ui.recurrenceButton->setCurrentIndex(0);

    // The checked one of the two is the sub-page shown: it takes the highlighted image.
    for (TextureButton* button : {ui.monthDaysButton, ui.monthPatternButton}) {
        setLook(button, "PatternTypeButtonDisabled", "PatternTypeButtonEnabled");
        styleToggle(button, fontB);
    }
    // Matches page 0 of the month stack, the chosen days, as selectMonthSubPage() pairs them.
    ui.monthDaysButton->setChecked(true);
    ui.monthPatternButton->setChecked(false);

    d->weekdayButtons.clear();
    for (int i = 0; i < 7; ++i) {
        auto* button = new TextureButton(ui.weekPage);
        // Weekdays count from 1 for Monday, as QDate does, so loadRecurrence() finds the button at
        // dayOfWeek() - 1.
        button->setText(Tavix::Pool::localizedShortWeekDay(i + 1));
        button->setFixedSize(WeekdayButtonSize);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setLook(button, "PatternTypeButtonDisabled", "RecurrencePatternHugeButtonPressed");
        styleToggle(button, fontA);
        d->weekdayButtons.append(button);
        connect(button, &TextureButton::clicked, this, &RecurrenceForm::weekPatternWeekdayButtonClicked);
        // Five to a row, starting at column 2: Friday, i = 4, is in row 0 at column 6, and
        // Saturday, i = 5, opens row 1 at column 2.
        ui.gridLayout_3->addWidget(button, i / 5, i % 5 + 2);
    }

    auto* dayGrid = new QGridLayout;
    dayGrid->setContentsMargins(0, 0, 0, 0);
    dayGrid->setSpacing(6);
    ui.gridLayout_4->setContentsMargins(0, 0, 0, 0);
    ui.monthStackedWidget->setContentsMargins(0, 0, 0, 0);
    d->monthDayButtons.clear();
    // Every month has days 1 to 28. With the marker they fill the 29 characters that a rule of
    // this kind stores.
    for (int day = 1; day <= 28; ++day) {
        auto* button = new TextureButton(ui.monthDaysPage);
        button->setText(QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
        setLook(button, "PatternDaySmallButtonNormal", "PatternDaySmallButtonPressed");
        styleToggle(button, fontA);
        button->setFixedSize(72, 64);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &TextureButton::clicked, this, &RecurrenceForm::monthDayButtonClicked);
        d->monthDayButtons.append(button);
        // Seven to a row: day 15 goes to row 14 / 7 = 2, column 0.
        dayGrid->addWidget(button, (day - 1) / 7, (day - 1) % 7);
    }
    // Row 4 lies below the four rows of days and takes the spare height, which keeps the buttons
    // together at the top.
    dayGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    // The grid was made without a parent; the page takes it over here.
    ui.monthDaysPage->setLayout(dayGrid);

    d->monthPatternWeekdayButtons.clear();
    // Monday first: index j becomes bit 24 - j and character 7 + j.
    for (TextureButton* button : {ui.patternMonButton, ui.patternTueButton, ui.patternWedButton, ui.patternThuButton,
                                  ui.patternFriButton, ui.patternSatButton, ui.patternSunButton}) {
        setLook(button, "PatternDaySmallButtonNormal", "PatternDaySmallButtonPressed");
        d->monthPatternWeekdayButtons.append(button);
    }

    d->monthPatternButtons.clear();
    // First to fourth week take indexes 0 to 3, which are bits 30 to 27.
    for (TextureButton* button : {ui.patternFirstDayButton, ui.patternSecondDayButton, ui.patternThirdDayButton,
                                  ui.patternFourthDayButton}) {
        setLook(button, "RecurrencePatternDoubleButtonNormal", "RecurrencePatternDoubleButtonPressed");
        d->monthPatternButtons.append(button);
    }
    // Holds index 4, the place of the last week, so that the last day gets index 5 and bit 25.
    // Without it, the last day would be stored as the last week. It is hidden, has no size and
    // belongs to the form, not to the pattern page.
    d->placeholder = new TextureButton(this);
    d->placeholder->setMinimumSize(0, 0);
    d->placeholder->setMaximumSize(0, 0);
    d->placeholder->setText(QStringLiteral("dummy"));
    d->placeholder->hide();
    d->monthPatternButtons.append(d->placeholder);
    setLook(ui.patternLastDayButton, "PatternTypeButtonDisabled", "RecurrencePatternHugeButtonPressed");
    d->monthPatternButtons.append(ui.patternLastDayButton);

    for (TextureButton* button : qAsConst(d->monthPatternWeekdayButtons))
        connect(button, &TextureButton::clicked, this, &RecurrenceForm::monthPatternWeekdayButtonClicked);
    for (TextureButton* button : qAsConst(d->monthPatternButtons))
        connect(button, &TextureButton::clicked, this, &RecurrenceForm::monthPatternButtonClicked);
    // Finds the pattern buttons through their page, so the placeholder, a child of the form, is
    // not styled.
    for (TextureButton* button : ui.monthPatternPage->findChildren<TextureButton*>())
        styleToggle(button, fontA);

    // Entry n sits at index n - 1, the relation that loading and repeatsEverychanged() both use;
    // loading limits the stored number to the same 99.
    for (int n = 1; n <= 99; ++n)
        ui.repeatEveryButton->addItem(QString::number(n));
    ui.repeatEveryButton->setCurrentIndex(0);
    // The help page for a daily rule, so that the property is set even before setRecurrenceType()
    // has run.
    setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/recurrence_plain.qml")));
}
