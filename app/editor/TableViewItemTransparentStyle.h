#ifndef TAVIX_TABLEVIEWITEMTRANSPARENTSTYLE_H
#define TAVIX_TABLEVIEWITEMTRANSPARENTSTYLE_H

#include <QCommonStyle>

// The style of the task editor's value tables: item and row panels are see-through, so
// the screen background shows behind the cells; the style sheet draws the rest.
class TableViewItemTransparentStyle : public QCommonStyle
{
    Q_OBJECT

public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

#endif
