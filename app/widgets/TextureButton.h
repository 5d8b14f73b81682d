#ifndef TAVIX_TEXTUREBUTTON_H
#define TAVIX_TEXTUREBUTTON_H

#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QStringList>

#include <memory>

class QListWidgetItem;
struct TextureButtonPrivate;

// A push button drawn from theme images instead of the platform style.
//
// Image mode: the normal, pressed or disabled image scaled to the button, a label with
// a one-pixel shadow starting at textMargin() + 2, and an optional number at the right.
// Item mode (as soon as it holds items): the theme's three-slice chooser background,
// and a tap opens a list of the items; a pick sets the text and emits
// currentIndexChanged().
class TextureButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TextureButton(QWidget* parent = nullptr);
    ~TextureButton() override;

    void setNormalPixmap(const QPixmap& pixmap);
    void setPressedPixmap(const QPixmap& pixmap);
    // The theme's image of the name as the pressed image, read from the theme when the
    // button is first drawn pressed: most buttons are never pressed in a session.
    void setPressedThemeImage(const QString& name);
    // The theme's image of the name, and its "<name>Pressed" image while pressed.
    void setThemeImages(const QString& name);
    void setDisabledPixmap(const QPixmap& pixmap);

    void setTextColors(const QColor& text, const QColor& shadow);
    void setTextMargin(int margin);
    int textMargin() const;
    void setTextAlignment(Qt::Alignment alignment);
    // A label too wide for one line breaks between its words (off by default).
    void setTextWordWrap(bool wrap);
    bool textWordWrap() const;
    void setTextShadowEnabled(bool enabled);
    void setNumber(int number);
    int number() const;
    // The label as drawn: whole, or elided where even its words alone are too wide.
    QString shownLabel() const;
    // Whether the label is broken between its words to fit beside the number.
    bool isLabelWrapped() const;

    void addItem(const QString& text);
    void setItems(const QStringList& items);
    void clearItems();
    QStringList items() const;
    int count() const;
    // The item at index; an empty text when there is none.
    QString itemText(int index) const;
    void removeItem(int index);
    void removeItem(QListWidgetItem* item);
    void setFirstItemHidden(bool hidden);
    bool isFirstItemHidden() const;

    void setCurrentIndex(int index);
    int currentIndex() const;
    QListWidgetItem* currentItem() const;
    QString currentText() const;
    int indexOfItem(QListWidgetItem* item) const;

signals:
    // Only when the user picks a row in the list.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void buttonClicked();
    void comboBoxItemClicked(int index);

private:
    struct LabelLayout {
        QFont font;
        QString text;
        QRect labelRect;
        QRect room;
        bool wrapped = false;
    };
    // The label's font, text and room at the button's size, beside its number.
    LabelLayout labelLayout() const;
    void createListDialog();
    void rescale();
    void updateTextAfterRemoval();

    std::unique_ptr<TextureButtonPrivate> d;
};

#endif
