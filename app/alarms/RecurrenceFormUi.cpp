/*
 * Builds the recurrence editor's widget tree in code and fills in its texts. setupUi() lays
 * everything into one five-column grid: the switch, the interval and range rows, a separator line,
 * and below them a stack with the day, week, month and year pages. The small helpers at the top
 * create a widget, name it and fix its size limits, so setupUi() is left with placement. It ends
 * by calling retranslateUi(), which writes the captions and can be run again later on the same
 * widgets.
 */
#include "RecurrenceFormUi.h"

#include "TextureButton.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Creates a widget of type T and gives it an object name, by which findChild() and style sheets
// can reach it. A null parent is allowed for pages that are handed to a stacked widget right
// afterwards.
template<typename T>
T* make(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The text is right-aligned within at most 145 pixels, so it ends close to the button in the next
// grid column.
QLabel* rowTitle(QWidget* parent, const char* name)
{
    QLabel* label = make<QLabel>(parent, name);
    label->setMaximumWidth(145);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

TextureButton* chooser(QWidget* parent, const char* name)
{
    TextureButton* button = make<TextureButton>(parent, name);
    button->setFixedSize(200, 56);
    return button;
}

// Unlike chooser(), this leaves the layout a range to work in: the button may grow from minimum to
// maximum but not beyond either.
TextureButton* sized(QWidget* parent, const char* name, const QSize& minimum, const QSize& maximum)
{
    TextureButton* button = make<TextureButton>(parent, name);
    button->setMinimumSize(minimum);
    button->setMaximumSize(maximum);
    return button;
}

} // namespace

// Meant to run once for a form: it installs a new top-level layout and overwrites every pointer
// member. The widgets belong to the form through Qt's parent chain, so nothing here is deleted by
// hand.
void Ui_RecurrenceForm::setupUi(QWidget* form)
{
    // A name the caller has already given the form is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("RecurrenceForm"));
    // The starting size is also the maximum, so the form can shrink but never grow past 800 by
    // 424.
    form->resize(800, 424);
    form->setMaximumSize(800, 424);

    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(1);
    gridLayout->setContentsMargins(6, 6, 6, 6);

    enableButton = make<TextureButton>(form, "enableButton");
    enableButton->setMinimumSize(133, 129);
    enableButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Spans rows 0 and 1, so the switch stands beside both the interval row and the range row.
    gridLayout->addWidget(enableButton, 0, 0, 2, 1);

    label = rowTitle(form, "label");
    gridLayout->addWidget(label, 0, 1);
    repeatEveryButton = chooser(form, "repeatEveryButton");
    gridLayout->addWidget(repeatEveryButton, 0, 2);
    recurrenceButton = chooser(form, "recurrenceButton");
    // Column 3 stays empty in this row because the range row puts its middle label there. That
    // places this button in column 4, directly above toDateButton.
    gridLayout->addWidget(recurrenceButton, 0, 4);

    label_2 = rowTitle(form, "label_2");
    gridLayout->addWidget(label_2, 1, 1);
    fromDateButton = chooser(form, "fromDateButton");
    gridLayout->addWidget(fromDateButton, 1, 2);
    label_3 = make<QLabel>(form, "label_3");
    label_3->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(label_3, 1, 3);
    toDateButton = chooser(form, "toDateButton");
    gridLayout->addWidget(toDateButton, 1, 4);

    label_4 = make<QLabel>(form, "label_4");
    label_4->setMaximumHeight(4);
    // The pixmap is stretched to the label's size by setScaledContents(), so one image serves as a
    // line across all five columns, held to 4 pixels in height.
    label_4->setPixmap(QPixmap(QStringLiteral(":/Theme/HorizontalSeparator")));
    label_4->setScaledContents(true);
    gridLayout->addWidget(label_4, 2, 0, 1, 5);

    // The order of the addWidget() calls below sets the page indexes: 0 day, 1 week, 2 month, 3
    // year. Code that switches pages by index depends on this order.
    recurrenceStacketWidget = make<QStackedWidget>(form, "recurrenceStacketWidget");
    gridLayout->addWidget(recurrenceStacketWidget, 3, 0, 1, 5);

    // The pages start without a parent; addWidget() on the stack reparents them, and from then on
    // the stack owns them.
    dayPage = make<QWidget>(nullptr, "dayPage");
    // No member keeps this grid; it is reached through dayPage->layout() or by its object name.
    auto* dayGrid = new QGridLayout(dayPage);
    dayGrid->setObjectName(QStringLiteral("gridLayout_2"));
    recurrenceStacketWidget->addWidget(dayPage);

    weekPage = make<QWidget>(nullptr, "weekPage");
    gridLayout_3 = new QGridLayout(weekPage);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(1);
    gridLayout_3->setContentsMargins(1, 1, 1, 1);
    label_5 = make<QLabel>(weekPage, "label_5");
    gridLayout_3->addWidget(label_5, 0, 0);
    label_6 = make<QLabel>(weekPage, "label_6");
    gridLayout_3->addWidget(label_6, 1, 0);
    // Two empty pages, at indexes 0 and 1, share the area to the right of both labels, since the
    // stack spans rows 0 and 1.
    weekStackedWidget = make<QStackedWidget>(weekPage, "weekStackedWidget");
    weekStackedWidget->addWidget(make<QWidget>(nullptr, "page"));
    weekStackedWidget->addWidget(make<QWidget>(nullptr, "page_2"));
    gridLayout_3->addWidget(weekStackedWidget, 0, 1, 2, 1);
    recurrenceStacketWidget->addWidget(weekPage);

    monthPage = make<QWidget>(nullptr, "monthPage");
    gridLayout_4 = new QGridLayout(monthPage);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setSpacing(1);
    monthDaysButton = make<TextureButton>(monthPage, "monthDaysButton");
    monthDaysButton->setMinimumSize(133, 129);
    gridLayout_4->addWidget(monthDaysButton, 0, 0);
    monthPatternButton = make<TextureButton>(monthPage, "monthPatternButton");
    monthPatternButton->setMinimumSize(133, 129);
    gridLayout_4->addWidget(monthPatternButton, 1, 0);
    // Spans the rows of the Days and Pattern buttons; index 0 is the day page and index 1 the
    // pattern page.
    monthStackedWidget = make<QStackedWidget>(monthPage, "monthStackedWidget");
    monthStackedWidget->setLineWidth(0);
    gridLayout_4->addWidget(monthStackedWidget, 0, 1, 2, 1);
    monthDaysPage = make<QWidget>(nullptr, "monthDaysPage");
    monthStackedWidget->addWidget(monthDaysPage);
    monthPatternPage = make<QWidget>(nullptr, "monthPatternPage");
    monthStackedWidget->addWidget(monthPatternPage);

    auto* patternGrid = new QGridLayout(monthPatternPage);
    patternGrid->setObjectName(QStringLiteral("gridLayout_5"));
    patternGrid->setSpacing(2);
    // The expanding spacer in row 0 takes up spare height, which pushes the pattern buttons in row
    // 1 towards the bottom.
    patternGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    // The nesting is a row holding a column and, added later, the last-day button. The column
    // stacks the week buttons above the weekday buttons, so the last-day button stands to the
    // right of both. Each inner layout is owned by the one it is added to.
    auto* patternRow = new QHBoxLayout;
    patternRow->setObjectName(QStringLiteral("horizontalLayout"));
    patternGrid->addLayout(patternRow, 1, 0, 1, 7);
    auto* patternColumn = new QVBoxLayout;
    patternColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    patternRow->addLayout(patternColumn);
    auto* weeks = new QHBoxLayout;
    weeks->setObjectName(QStringLiteral("horizontalLayout_2"));
    patternColumn->addLayout(weeks);
    auto* weekdays = new QHBoxLayout;
    weekdays->setObjectName(QStringLiteral("horizontalLayout_3"));
    patternColumn->addLayout(weekdays);

    // The limits keep the two button rows about equally wide: four week buttons need at least 4 x
    // 110 = 440 pixels and seven weekday buttons 7 x 63 = 441, before spacing.
    const QSize weekMin(110, 56), weekMax(120, 64);
    patternFirstDayButton = sized(monthPatternPage, "patternFirstDayButton", weekMin, weekMax);
    patternSecondDayButton = sized(monthPatternPage, "patternSecondDayButton", weekMin, weekMax);
    patternThirdDayButton = sized(monthPatternPage, "patternThirdDayButton", weekMin, weekMax);
    patternFourthDayButton = sized(monthPatternPage, "patternFourthDayButton", weekMin, weekMax);
    // The list order is the order on screen, from left to right.
    for (TextureButton* button : {patternFirstDayButton, patternSecondDayButton, patternThirdDayButton,
                                  patternFourthDayButton})
        weeks->addWidget(button);

    const QSize dayMin(63, 56), dayMax(64, 64);
    patternMonButton = sized(monthPatternPage, "patternMonButton", dayMin, dayMax);
    patternTueButton = sized(monthPatternPage, "patternTueButton", dayMin, dayMax);
    patternWedButton = sized(monthPatternPage, "patternWedButton", dayMin, dayMax);
    patternThuButton = sized(monthPatternPage, "patternThuButton", dayMin, dayMax);
    patternFriButton = sized(monthPatternPage, "patternFriButton", dayMin, dayMax);
    patternSatButton = sized(monthPatternPage, "patternSatButton", dayMin, dayMax);
    patternSunButton = sized(monthPatternPage, "patternSunButton", dayMin, dayMax);
    for (TextureButton* button : {patternMonButton, patternTueButton, patternWedButton, patternThuButton,
                                  patternFriButton, patternSatButton, patternSunButton})
        weekdays->addWidget(button);

    patternLastDayButton = make<TextureButton>(monthPatternPage, "patternLastDayButton");
    // Roughly as tall as the two rows beside it, which reach at most 2 x 64 = 128 pixels plus the
    // gap between them.
    patternLastDayButton->setFixedSize(138, 138);
    patternRow->addWidget(patternLastDayButton);
    recurrenceStacketWidget->addWidget(monthPage);

    yearPage = make<QWidget>(nullptr, "yearPage");
    recurrenceStacketWidget->addWidget(yearPage);
    recurrenceStacketWidget->setCurrentIndex(0);

    // Must come last, because it dereferences the labels and buttons created above.
    retranslateUi(form);
}

// Sets texts only, so page choice and button states are left alone when it runs again after a
// language change. The switch, the two choosers and the two date buttons get no text here.
void Ui_RecurrenceForm::retranslateUi(QWidget* form)
{
    // The context string is part of the lookup key, so it must match the one in the translation
    // files; a text without a translation comes back unchanged.
    auto tr = [](const char* text) { return QCoreApplication::translate("RecurrenceForm", text); };
    form->setWindowTitle(tr("Form"));
    label->setText(tr("Repeat every"));
    label_2->setText(tr("from"));
    label_3->setText(tr("to"));
    label_5->setText(tr("Weekdays"));
    label_6->setText(tr("Weekend"));
    monthDaysButton->setText(tr("Days"));
    monthPatternButton->setText(tr("Pattern"));
    patternFirstDayButton->setText(tr("1st"));
    patternSecondDayButton->setText(tr("2nd"));
    patternThirdDayButton->setText(tr("3rd"));
    patternFourthDayButton->setText(tr("4th"));
    patternMonButton->setText(tr("Mon"));
    patternTueButton->setText(tr("Tue"));
    patternWedButton->setText(tr("Wed"));
    patternThuButton->setText(tr("Thu"));
    patternFriButton->setText(tr("Fri"));
    patternSatButton->setText(tr("Sat"));
    patternSunButton->setText(tr("Sun"));
    // The line break belongs to the source text and so to the lookup key; a translation entered
    // without it would not be found.
    patternLastDayButton->setText(tr("Last\nday"));
}
