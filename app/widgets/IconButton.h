#ifndef TAVIX_ICONBUTTON_H
#define TAVIX_ICONBUTTON_H

#include <QPushButton>

#include <memory>

struct IconButtonPrivate;

// A flat push button drawn from images: a normal and a pressed background, an icon in
// the middle and, when it has text, a one-line caption near the bottom edge. Without
// backgrounds of its own it takes the theme's recorder button images.
class IconButton : public QPushButton
{
    Q_OBJECT

public:
    explicit IconButton(QWidget* parent = nullptr);
    ~IconButton() override;

    void setIcon(const QPixmap& icon);
    QPixmap icon() const;
    // Where the icon goes, for tests and for screens that place things beside it.
    QRect iconRect() const;
    void setIconOffset(int dx, int dy);
    void setTextColor(const QColor& colour);
    void setNormalBackgroundVisible(bool visible);
    void setPressedBackgroundVisible(bool visible);
    void setNormalPixmap(const QPixmap& pixmap);
    void setPressedPixmap(const QPixmap& pixmap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeIcon();
    void fitIconToFace(int captionTop);
    void loadDefaultBackgrounds();

    std::unique_ptr<IconButtonPrivate> d;
};

#endif
