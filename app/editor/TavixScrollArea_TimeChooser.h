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
};

#endif
