/*
 * Sets up a row of fixed height whose viewport scrolls by dragging with the left button, and lets
 * the chooser jump to an item in it without waiting for the event loop.
 */
#include "TavixScrollArea_TimeChooser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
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

// The item must be a direct child of the contents, as its x() is taken as the scroll value. Layout
// and range come first, because setValue() cuts the value to the current range: with a maximum of
// 200, an item at 300 gives 200, and the contents move to x = -200. A null item shows the start.
void TavixScrollArea_TimeChooser::showFrom(const QWidget* item)
{
    QWidget* contents = widget();
    if (contents && contents->layout())
        contents->layout()->activate();
    // The scroll area sizes its contents and sets the bar's range on a layout request.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(item ? item->x() : 0);
    if (contents)
        contents->move(-bar->value(), -verticalScrollBar()->value());
}

void TavixScrollArea_TimeChooser::showFromStart()
{
    showFrom(nullptr);
}
