/*
 * Keeps the drawing in one RGB32 image and turns left-button drags into changes to it. A press
 * stores the start point. Moves with the pen paint into the image at once, while moves with a
 * shape tool only set a preview, and the release then paints the finished shape. Painting copies
 * the image to the screen and lays the preview over it, so the image must be at least as large as
 * the widget; resizing and loading both see to that.
 */
#include "SketchWidget.h"

#include "Dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

SketchWidget::SketchWidget(QWidget* parent)
    : QWidget(parent)
{
    // Ties the contents to the top left corner, so a resize repaints only the newly exposed parts;
    // resizeEvent() asks for a full update itself when the image grows.
    setAttribute(Qt::WA_StaticContents);
}

QByteArray SketchWidget::pngData() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes the spare margin from resizeEvent() too: a canvas that starts empty at 1000 x 1000
    // gives a 1128 x 1128 PNG.
    m_image.save(&buffer, "PNG");
    return bytes;
}

const QImage& SketchWidget::image() const
{
    return m_image;
}

QColor SketchWidget::penColor() const
{
    return m_penColor;
}

int SketchWidget::penWidth() const
{
    return m_penWidth;
}

int SketchWidget::tool() const
{
    return m_tool;
}

QRect SketchWidget::rubberRect() const
{
    return m_rubberRect;
}

QLine SketchWidget::rubberLine() const
{
    return m_rubberLine;
}

bool SketchWidget::isDrawnOn() const
{
    return m_drawnOn;
}

void SketchWidget::clearImage()
{
    // Opaque white; the image keeps its size and so still covers the widget.
    m_image.fill(0xFFFFFFFF);
    m_drawnOn = false;
    update();
}

void SketchWidget::changePenColor()
{
    // The chooser starts at the colour in use and stands over the sketch pad.
    const QColor colour = Dialogs::getColor(m_penColor, this);
    if (colour.isValid())
        m_penColor = colour;
}

void SketchWidget::changePenSize()
{
    bool ok = false;
    const int size = Dialogs::getInt(this, tr("Sketcher"), tr("Select pen size:"), 0, 1, 50, 1, &ok);
    if (ok)
        m_penWidth = size;
}

bool SketchWidget::openImage()
{
    const QString path = Dialogs::getOpenFileName(this, tr("Open File"), QDir::currentPath(), QString());
    if (path.isEmpty())
        return false;
    QImage loaded;
    if (!loaded.load(path))
        return false;
    // Converted first because resizeImage() returns early when the size already fits, which would
    // leave the file's own format, possibly one QPainter cannot draw on.
    QImage grown = loaded.convertToFormat(QImage::Format_RGB32);
    // A 400 x 1200 picture on a 1000 x 1000 widget grows to 1000 x 1200, white on the right, so
    // the whole widget stays covered.
    resizeImage(&grown, loaded.size().expandedTo(size()));
    m_image = grown;
    m_drawnOn = true;
    update();
    return true;
}

bool SketchWidget::saveImage()
{
    const QString format = QStringLiteral("png");
    const QString path = Dialogs::getSaveFileName(
        this, tr("Save As"), QDir::currentPath() + QStringLiteral("/untitled.") + format,
        tr("%1 Files (*.%2);;All Files (*)").arg(format.toUpper(), format));
    if (path.isEmpty())
        return false;
    QImage visible = m_image;
    // Cuts off the spare margin; only this copy is replaced, m_image keeps its size.
    resizeImage(&visible, size());
    return visible.save(path, "png");
}

void SketchWidget::setTool0()
{
    m_tool = Pen;
}

void SketchWidget::setTool1()
{
    m_tool = Rectangle;
}

void SketchWidget::setTool2()
{
    m_tool = Circle;
}

void SketchWidget::setTool3()
{
    m_tool = Line;
}

void SketchWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        scribbling = true;
        lastPoint = event->pos();
        startPoint = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void SketchWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A drag counts only if its press arrived here, since that is where startPoint and lastPoint
    // are set.
    if (!(event->buttons() & Qt::LeftButton) || !scribbling)
        return;
    drawLineTo(event->pos());
    if (m_tool == Rectangle || m_tool == Circle) {
        m_rubberRect = QRect(startPoint, event->pos());
        // Repaints the whole widget at once, which wipes the preview of the previous move.
        repaint();
    } else if (m_tool == Line) {
        m_rubberLine = QLine(startPoint, event->pos());
        repaint();
    }
}

void SketchWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !scribbling)
        return;
    drawLineTo(event->pos());
    scribbling = false;
    if (m_tool != Pen)
        drawShapeTo(event->pos());
}

void SketchWidget::drawLineTo(const QPoint& end)
{
    if (m_tool != Pen)
        return;
    QPainter painter(&m_image);
    painter.setPen(QPen(m_penColor, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(lastPoint, end);
    m_drawnOn = true;
    // Covers half the pen plus a little for rounding: width 5 gives 5 / 2 + 2 = 4 pixels on each
    // side.
    const int rad = m_penWidth / 2 + 2;
    update(QRect(lastPoint, end).normalized().adjusted(-rad, -rad, +rad, +rad));
    lastPoint = end;
}

void SketchWidget::drawShapeTo(const QPoint& end)
{
    const int dx = end.x() - startPoint.x();
    const int dy = end.y() - startPoint.y();
    m_drawnOn = true;
    QPainter painter(&m_image);
    QPen pen(m_penColor, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (m_tool == Rectangle) {
        m_rubberRect = QRect(-50, -50, -50, -50);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(startPoint.x(), startPoint.y(), dx, dy);
    } else if (m_tool == Circle) {
        m_rubberRect = QRect();
        painter.setPen(pen);
        painter.drawEllipse(startPoint.x(), startPoint.y(), dx, dy);
    } else {
        // Parks the preview outside the widget, because paintEvent() goes on drawing it. Even a
        // pen of 50 reaches only 25 pixels from there.
        m_rubberLine = QLine(-50, -50, -50, -50);
        painter.setPen(pen);
        painter.drawLine(startPoint, end);
    }
    if (dx != 0 && dy != 0)
        update(QRect(startPoint, end).normalized().adjusted(-m_penWidth, -m_penWidth, m_penWidth, m_penWidth));
    else
        update();
}

void SketchWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Source and target are the same rectangle, so pixels map one to one and only the exposed part
    // is copied.
    painter.drawImage(dirty, m_image, dirty);
    painter.setPen(QPen(m_penColor, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    if (m_tool == Rectangle)
        painter.drawRect(m_rubberRect);
    else if (m_tool == Circle)
        painter.drawEllipse(m_rubberRect);
    else if (m_tool == Line)
        painter.drawLine(m_rubberLine);
}

void SketchWidget::resizeEvent(QResizeEvent* event)
{
    if (width() > m_image.width() || height() > m_image.height()) {
        // The spare 128 pixels save a new image for each small enlargement: 1000 gives 1128, and
        // the next growth comes only above that. qMax keeps a side that is already larger from
        // being cut.
        const int newWidth = qMax(width() + 128, m_image.width());
        const int newHeight = qMax(height() + 128, m_image.height());
        resizeImage(&m_image, QSize(newWidth, newHeight));
        update();
    }
    QWidget::resizeEvent(event);
}

void SketchWidget::resizeImage(QImage* image, const QSize& newSize)
{
    if (image->size() == newSize)
        return;
    QImage grown(newSize, QImage::Format_RGB32);
    grown.fill(0xFFFFFFFF);
    QPainter painter(&grown);
    painter.drawImage(QPoint(0, 0), *image);
    // Ended before the assignment, since Qt makes a deep copy of an image that is still being
    // painted on.
    painter.end();
    *image = grown;
}
