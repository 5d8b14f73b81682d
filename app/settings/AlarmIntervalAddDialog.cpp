/*
 * Builds the dialog's two lists and turns the picked number and unit into seconds. The constructor
 * fills the lists and connects the button to okButtonClicked(), which multiplies the number by the
 * matching entry of unitSeconds, emits newInterval() and then hides the dialog.
 */
#include "AlarmIntervalAddDialog.h"

#include "Dialogs.h"
#include "ThemeFont.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Seconds per unit, in the order of the unit list.
const int unitSeconds[] = {60, 3600, 86400, 604800};

} // namespace

AlarmIntervalAddDialog::AlarmIntervalAddDialog(QWidget* parent)
    : QDialog(parent)
    , valueBox(new QComboBox(this))
    , unitBox(new QComboBox(this))
    , addButton(new QPushButton(this))
    , hintLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("alarmIntervalAddDialog"));
    valueBox->setObjectName(QStringLiteral("valueBox"));
    unitBox->setObjectName(QStringLiteral("unitBox"));
    addButton->setObjectName(QStringLiteral("addButton"));
    hintLabel->setObjectName(QStringLiteral("hintLabel"));

    setWindowTitle(tr("Add alarm interval"));
    for (int value = 1; value <= 100; ++value)
        valueBox->addItem(QStringLiteral("%1").arg(value));
    valueBox->setCurrentIndex(0);
    // The order must match unitSeconds, because the row picked here is the index into that table.
    unitBox->addItems({tr("mins"), tr("hours"), tr("days"), tr("weeks")});
    unitBox->setCurrentIndex(0);
    addButton->setText(tr("Add interval"));
    hintLabel->setWordWrap(true);
    hintLabel->setText(tr("Select the new interval value from the first drop down list and then select the "
                          "desired time unit from the second list."));

    setStyleSheet(Dialogs::styleSheet());
    setFont(ThemeFont::font(18));
    setMinimumWidth(640);

    auto* layout = new QGridLayout(this);
    layout->addWidget(hintLabel, 0, 0, 1, 2);
    layout->addWidget(valueBox, 1, 0);
    layout->addWidget(unitBox, 1, 1);
    layout->addWidget(addButton, 0, 2, 2, 1);

    connect(addButton, &QPushButton::clicked, this, &AlarmIntervalAddDialog::okButtonClicked);
}

AlarmIntervalAddDialog::~AlarmIntervalAddDialog() = default;

void AlarmIntervalAddDialog::okButtonClicked()
{
    const int value = valueBox->currentText().toInt(nullptr, 10);
    // currentIndex() is -1 when nothing is selected, so the clamp keeps the index inside the four
    // entries of the table.
    const int unit = qBound(0, unitBox->currentIndex(), 3);
    // With 3 and "hours" this emits 3 * 3600 = 10800; the largest choice, 100 weeks, is 60480000
    // and fits an int.
    emit newInterval(value * unitSeconds[unit]);
    hide();
}
