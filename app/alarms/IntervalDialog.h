#ifndef TAVIX_INTERVALDIALOG_H
#define TAVIX_INTERVALDIALOG_H

#include "FormBackground.h"

#include <QDialog>

// The recurrence editor's range dialog: a dialog on the screen background, under the
// date chooser's see-through rows.
class IntervalDialog : public QDialog
{
    Q_OBJECT

public:
    explicit IntervalDialog(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FormBackground m_background;
};

#endif
