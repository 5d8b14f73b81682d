#ifndef TAVIX_TIMECHOOSERCONTENTWIDGET_H
#define TAVIX_TIMECHOOSERCONTENTWIDGET_H

#include <QWidget>

// The plain container of one row of the time chooser's buttons: 80 pixels high, and
// painting nothing of its own, so the chooser's background shows between its buttons.
class TimeChooserContentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TimeChooserContentWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif
