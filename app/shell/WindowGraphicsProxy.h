#ifndef TAVIX_WINDOWGRAPHICSPROXY_H
#define TAVIX_WINDOWGRAPHICSPROXY_H

#include <QGraphicsProxyWidget>
#include <QPixmap>

// The item that holds a graphics page's content in its scene (Window::MyGraphicsProxyWidget).
// During a slide it also stands in for a page as a flat picture.
class WindowGraphicsProxy : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    explicit WindowGraphicsProxy(QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QPixmap snapshot;

public slots:
    void slotShow();
    void slotHide();
    void makeVisible();
    void makeInvisible();
    void sendShowEvent();
    void sendHideEvent();
};

#endif
