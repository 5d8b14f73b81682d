#include "TavixScrollArea_TimeChooser.h"

#include <QScrollBar>
#include <QScroller>

TavixScrollArea_TimeChooser::TavixScrollArea_TimeChooser(QWidget* parent)
    : QScrollArea(parent)
{
    setMinimumHeight(80);
    setMaximumHeight(80);
    viewport()->setMinimumHeight(80);
    viewport()->setMaximumHeight(80);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // The chooser's background shows through the row.
    viewport()->setAutoFillBackground(false);

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::AxisLockThreshold, 0.0);
    scroller->setScrollerProperties(properties);
}
