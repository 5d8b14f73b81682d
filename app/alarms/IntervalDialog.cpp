/*
 * Paints the form background before the dialog's own painting runs.
 */
#include "IntervalDialog.h"

IntervalDialog::IntervalDialog(QWidget* parent)
    : QDialog(parent)
{
}

void IntervalDialog::paintEvent(QPaintEvent* event)
{
    m_background.paint(this);
    QDialog::paintEvent(event);
}
