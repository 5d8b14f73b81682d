#ifndef TAVIX_TAVIXSCROLLAREA_TIMECHOOSER_H
#define TAVIX_TAVIXSCROLLAREA_TIMECHOOSER_H

#include <QScrollArea>

// One 80-pixel row of the time chooser that the finger scrolls sideways: kinetic, with
// no overshoot up or down and no axis lock, so that a sideways drag moves the row and an
// upright one is left to the chooser's outer area.
class TavixScrollArea_TimeChooser : public QScrollArea
{
    Q_OBJECT

public:
    explicit TavixScrollArea_TimeChooser(QWidget* parent = nullptr);

    // Shows the row from the item on (or as far as the row reaches), and from its start.
    // The row is laid out first, so that the item's place and the scroll range are
    // current, and the contents stand where the scroll bar says even when its value
    // does not change.
    void showFrom(const QWidget* item);
    void showFromStart();
};

#endif
