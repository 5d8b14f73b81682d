#ifndef TAVIX_BANNERPLACEHOLDER_H
#define TAVIX_BANNERPLACEHOLDER_H

#include <QPixmap>
#include <QWidget>

// The banner cell of the home screen: paints its background image until banners exist.
class BannerPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit BannerPlaceholder(QWidget* parent = nullptr);

    void setBackgroundPixmap(const QPixmap& pixmap);
    QPixmap backgroundPixmap() const;

public slots:
    // Shows the next banner; there is none to show yet.
    void reloadBanner();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
};

#endif
