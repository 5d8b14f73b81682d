#ifndef TAVIX_TEMPWIDGET_H
#define TAVIX_TEMPWIDGET_H

#include <QPixmap>
#include <QWidget>

// Shows a still picture of the time chooser, stretched over itself, while the chooser
// slides between editing the start and the end.
class TempWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TempWidget(QWidget* parent);

    // Replaces the picture; the next paint shows it.
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};

#endif
