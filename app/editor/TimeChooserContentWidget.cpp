/*
 * Gives the widget its fixed height and leaves its painting empty.
 */
#include "TimeChooserContentWidget.h"

TimeChooserContentWidget::TimeChooserContentWidget(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(80);
}

void TimeChooserContentWidget::paintEvent(QPaintEvent*)
{
}
