/*
 * Keeps the whole picture beside a copy fitted to the widget; a new picture or size drops the
 * copy, and the next paint makes it again.
 */
#include "CameraPictureView.h"

#include <QPainter>

CameraPictureView::CameraPictureView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cameraPictureView"));
    // Qt then clears nothing before a paint, so paintEvent must cover the whole widget, margins
    // included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
}

void CameraPictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    m_scaled = QImage();
    update();
}

QImage CameraPictureView::picture() const
{
    return m_picture;
}

void CameraPictureView::resizeEvent(QResizeEvent* event)
{
    m_scaled = QImage();
    QWidget::resizeEvent(event);
}

void CameraPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // A large photo is scaled once per size, not on every frame.
    if (m_scaled.isNull())
        m_scaled = m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A 640x480 picture in a 400x240 view scales to 320x240 and starts at x = 40.
    painter.drawImage((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2, m_scaled);
}
