#ifndef TAVIX_TAVIXBUTTON_H
#define TAVIX_TAVIXBUTTON_H

#include <QPushButton>

// One checkable button of the time chooser's rows: transparent, its text centred, and
// the theme's "ButtonBgPressed" stretched behind it while it is checked or held down.
// It paints itself, so a chooser's few hundred buttons stay cheap to build and draw.
class TavixButton : public QPushButton
{
    Q_OBJECT

public:
    // A row button: checkable, 80 pixels high, 64 to 753 wide.
    TavixButton(const QString& text, QWidget* parent);
    // A button of the same look without the row's measures (the quick buttons).
    explicit TavixButton(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Rows ask for their buttons' size often; the text is measured once per text and font.
    mutable QString m_measuredText;
    mutable QSize m_textSize;
};

#endif
