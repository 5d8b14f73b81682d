#include "WindowGraphicsView.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPainter>

WindowGraphicsView::WindowGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
}

void WindowGraphicsView::setPageScene(QGraphicsScene* scene)
{
    setScene(scene);
    // The background is filled by drawBackground() while the scene lives; a view without
    // one fills its viewport as any widget does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, scene != nullptr);
    if (scene) {
        QWidget* shown = viewport();
        connect(scene, &QObject::destroyed, shown, [shown] { shown->setAttribute(Qt::WA_OpaquePaintEvent, false); });
    }
}

QRegion WindowGraphicsView::coveredByOpaquePages() const
{
    QRegion covered;
    // A view scaled (a turned screen) or sheared leaves a page's edges between pixels.
    if (!scene() || viewportTransform().type() > QTransform::TxTranslate)
        return covered;
    const QList<QGraphicsItem*> items = scene()->items();
    for (const QGraphicsItem* item : items) {
        if (item->type() != QGraphicsProxyWidget::Type || item->parentItem() || !item->isVisible()
            || item->effectiveOpacity() < 1.0 || item->graphicsEffect()
            || item->sceneTransform().type() > QTransform::TxTranslate)
            continue;
        const QWidget* page = static_cast<const QGraphicsProxyWidget*>(item)->widget();
        if (!page || !page->testAttribute(Qt::WA_OpaquePaintEvent))
            continue;
        const QRectF shown = viewportTransform().mapRect(item->sceneBoundingRect());
        if (shown == QRectF(shown.toRect()))
            covered += shown.toRect();
    }
    return covered;
}

void WindowGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // What the viewport's own fill would have painted, where no page paints over it;
        // the paint's clip keeps it to what is exposed.
        const QRegion uncovered = QRegion(viewport()->rect()) - coveredByOpaquePages();
        if (!uncovered.isEmpty()) {
            const QBrush brush = viewport()->palette().brush(viewport()->backgroundRole());
            painter->save();
            painter->resetTransform();
            for (const QRect& part : uncovered)
                painter->fillRect(part, brush);
            painter->restore();
        }
    }
    QGraphicsView::drawBackground(painter, rect);
}
