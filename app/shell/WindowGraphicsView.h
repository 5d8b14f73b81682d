#ifndef TAVIX_WINDOWGRAPHICSVIEW_H
#define TAVIX_WINDOWGRAPHICSVIEW_H

#include <QGraphicsView>

// The view that shows the program's pages. Its viewport is filled with its background
// colour only where no page that paints itself whole (an opaque content widget, in sight,
// not faded, on whole pixels) lies: a frame of such a page fills and copies each pixel of
// the window once, not a fill of the whole window first.
class WindowGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit WindowGraphicsView(QWidget* parent = nullptr);

    // Shows the scene, which the view then paints whole, background included.
    void setPageScene(QGraphicsScene* scene);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    // What the opaque pages in sight paint whole, in the viewport's pixels.
    QRegion coveredByOpaquePages() const;
};

#endif
