#ifndef TAVIX_CAMERAPICTUREVIEW_H
#define TAVIX_CAMERAPICTUREVIEW_H

#include <QImage>
#include <QWidget>

// A camera's live view drawn from a still picture: the picture fitted into the view on
// black, or black alone while the camera is off.
class CameraPictureView : public QWidget
{
    Q_OBJECT

public:
    explicit CameraPictureView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_picture;
    QImage m_scaled;
};

#endif
