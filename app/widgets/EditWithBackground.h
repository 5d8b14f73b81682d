#ifndef TAVIX_EDITWITHBACKGROUND_H
#define TAVIX_EDITWITHBACKGROUND_H

#include <QLineEdit>
#include <QPixmap>

// A line edit with white text drawn on the theme's three-slice text-box image.
class EditWithBackground : public QLineEdit
{
    Q_OBJECT

public:
    explicit EditWithBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_background;
};

#endif
