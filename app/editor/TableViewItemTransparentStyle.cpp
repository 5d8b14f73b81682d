/*
 * Fills item and row panels with a colour of alpha 0 and returns, so the selection and background
 * colours QCommonStyle would paint there are left out.
 */
#include "TableViewItemTransparentStyle.h"

#include <QPainter>
#include <QStyleOption>

void TableViewItemTransparentStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                                  QPainter* painter, const QWidget* widget) const
{
    if (element == PE_PanelItemViewItem || element == PE_PanelItemViewRow) {
        painter->save();
        painter->fillRect(option->rect, QColor(255, 255, 255, 0));
        painter->restore();
        return;
    }
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}
