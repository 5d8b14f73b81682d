#ifndef TAVIX_SKETCHWIDGET_H
#define TAVIX_SKETCHWIDGET_H

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QWidget>

// The sketch pad's canvas: a white picture drawn on with the left button, free hand or
// as rectangles, ellipses and straight lines. Shapes show a preview while dragged that
// never reaches the picture.
class SketchWidget : public QWidget
{
    Q_OBJECT

public:
    enum SketchTool { Pen = 0, Rectangle = 1, Circle = 2, Line = 3 };

    explicit SketchWidget(QWidget* parent = nullptr);

    // The whole picture as PNG bytes.
    QByteArray pngData() const;
    const QImage& image() const;
    QColor penColor() const;
    int penWidth() const;
    int tool() const;
    QRect rubberRect() const;
    QLine rubberLine() const;
    // Whether anything was drawn or loaded since the canvas was made or last cleared.
    bool isDrawnOn() const;

public slots:
    void clearImage();
    void changePenColor();
    void changePenSize();
    bool openImage();
    bool saveImage();
    void setTool0();
    void setTool1();
    void setTool2();
    void setTool3();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawLineTo(const QPoint& end);
    void drawShapeTo(const QPoint& end);
    static void resizeImage(QImage* image, const QSize& size);

    QColor m_penColor = Qt::blue;
    bool scribbling = false;
    int m_penWidth = 5;
    QImage m_image;
    QRect m_rubberRect = QRect(-10, -10, -10, -10);
    QLine m_rubberLine = QLine(-10, -10, -10, -10);
    QPoint lastPoint;
    QPoint startPoint;
    int m_tool = Pen;
    bool m_drawnOn = false;
};

#endif
