#include "TextureButton.h"

#include "ScaledPixmap.h"
#include "SharedConstants.h"
#include "TextureButtonComboBoxDialog.h"
#include "ThemeEngine.h"

#include <QListWidget>
#include <QPainter>

namespace {

// The room between a label and the number beside it, and the smallest type a label
// shrinks to before it is elided.
const int NumberGap = 12;
const int MinimumLabelPoints = 12;

} // namespace

struct TextureButtonPrivate {
    ScaledPixmap normal;
    ScaledPixmap pressed;
    ScaledPixmap disabled;
    int number = -1;
    qint16 textMargin = 70;
    QColor textColor = buttonTextColor;
    QColor shadowColor = buttonShadowColor;
    bool shadowEnabled = true;
    bool wordWrap = false;
    Qt::Alignment textAlignment = {};
    QStringList items;
    TextureButtonComboBoxDialog* listDialog = nullptr;
    bool firstItemHidden = false;
};

TextureButton::TextureButton(QWidget* parent)
    : QPushButton(parent)
    , d(std::make_unique<TextureButtonPrivate>())
{
    setFlat(true);
    connect(this, &QPushButton::clicked, this, &TextureButton::buttonClicked);
}

TextureButton::~TextureButton() = default;

// A null image clears its scaled copy too, so the button stops drawing the old look.
void TextureButton::setNormalPixmap(const QPixmap& pixmap)
{
    d->normal.set(pixmap, size());
    repaint();
}

void TextureButton::setPressedPixmap(const QPixmap& pixmap)
{
    d->pressed.set(pixmap, size());
    repaint();
}

void TextureButton::setDisabledPixmap(const QPixmap& pixmap)
{
    d->disabled.set(pixmap, size());
    repaint();
}

void TextureButton::setTextColors(const QColor& text, const QColor& shadow)
{
    d->textColor = text;
    d->shadowColor = shadow;
}

void TextureButton::setTextMargin(int margin)
{
    d->textMargin = qint16(margin);
}

int TextureButton::textMargin() const
{
    return d->textMargin;
}

void TextureButton::setTextAlignment(Qt::Alignment alignment)
{
    d->textAlignment = alignment;
}

void TextureButton::setTextWordWrap(bool wrap)
{
    d->wordWrap = wrap;
}

bool TextureButton::textWordWrap() const
{
    return d->wordWrap;
}

void TextureButton::setTextShadowEnabled(bool enabled)
{
    d->shadowEnabled = enabled;
}

void TextureButton::setNumber(int number)
{
    d->number = number;
    repaint();
}

int TextureButton::number() const
{
    return d->number;
}

void TextureButton::createListDialog()
{
    if (d->listDialog) {
        d->listDialog->disconnect();
        d->listDialog->deleteLater();
        d->listDialog = nullptr;
    }
    d->listDialog = new TextureButtonComboBoxDialog(this);
    connect(d->listDialog, &TextureButtonComboBoxDialog::listItemClicked, this, &TextureButton::comboBoxItemClicked);
}

void TextureButton::addItem(const QString& text)
{
    d->items.append(text);
    if (!d->listDialog)
        createListDialog();
    d->listDialog->addItem(text);
    setMinimumWidth(75);
}

void TextureButton::setItems(const QStringList& items)
{
    d->items = items;
    if (!d->listDialog)
        createListDialog();
    d->listDialog->setItems(items);
    setMinimumWidth(75);
}

void TextureButton::clearItems()
{
    d->items.clear();
    delete d->listDialog;
    d->listDialog = nullptr;
    setMinimumWidth(0);
}

QStringList TextureButton::items() const
{
    return d->items;
}

int TextureButton::count() const
{
    return d->items.size();
}

QString TextureButton::itemText(int index) const
{
    return d->items.value(index);
}

void TextureButton::removeItem(int index)
{
    if (!d->listDialog)
        return;
    QListWidget* list = d->listDialog->list();
    if (index >= 0 && index < list->count()) {
        if (index < d->items.size())
            d->items.removeAt(index);
        delete list->takeItem(index);
    }
    updateTextAfterRemoval();
}

void TextureButton::removeItem(QListWidgetItem* item)
{
    if (!d->listDialog)
        return;
    QListWidget* list = d->listDialog->list();
    const int row = item ? list->row(item) : -1;
    if (list->count() > 0 && row >= 0) {
        if (row < d->items.size())
            d->items.removeAt(row);
        delete list->takeItem(row);
    }
    updateTextAfterRemoval();
}

void TextureButton::updateTextAfterRemoval()
{
    QListWidget* list = d->listDialog->list();
    if (list->count() == 0)
        setText(tr("No items"));
    else if (QListWidgetItem* current = list->currentItem())
        setText(current->text());
}

void TextureButton::setFirstItemHidden(bool hidden)
{
    d->firstItemHidden = hidden;
    if (d->listDialog)
        d->listDialog->setFirstItemHidden(hidden);
}

bool TextureButton::isFirstItemHidden() const
{
    return d->firstItemHidden;
}

void TextureButton::setCurrentIndex(int index)
{
    if (!d->listDialog || index < 0 || index >= d->items.size())
        return;
    QListWidget* list = d->listDialog->list();
    list->setCurrentRow(index);
    if (QListWidgetItem* item = list->item(index))
        setText(item->text());
}

int TextureButton::currentIndex() const
{
    if (!d->listDialog || d->listDialog->list()->count() == 0)
        return -1;
    return d->listDialog->list()->currentRow();
}

QListWidgetItem* TextureButton::currentItem() const
{
    if (!d->listDialog || d->listDialog->list()->count() == 0)
        return nullptr;
    return d->listDialog->list()->currentItem();
}

QString TextureButton::currentText() const
{
    return d->items.value(currentIndex());
}

int TextureButton::indexOfItem(QListWidgetItem* item) const
{
    if (!d->listDialog || d->listDialog->list()->count() == 0)
        return -1;
    return d->listDialog->list()->row(item);
}

void TextureButton::buttonClicked()
{
    if (!d->items.isEmpty() && d->listDialog)
        d->listDialog->show();
}

void TextureButton::comboBoxItemClicked(int index)
{
    setText(d->items.value(index));
    emit currentIndexChanged(index);
}

void TextureButton::rescale()
{
    d->normal.rescale(size());
    d->pressed.rescale(size());
    d->disabled.rescale(size());
}

void TextureButton::resizeEvent(QResizeEvent* event)
{
    rescale();
    QWidget::resizeEvent(event);
}

void TextureButton::showEvent(QShowEvent* event)
{
    rescale();
    QWidget::showEvent(event);
}

void TextureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();

    if (!d->items.isEmpty()) {
        const QPixmap background = ThemeEngine::instance()->comboBoxPixmap(
            size(), isDown() ? ThemeEngine::ComboPressed : ThemeEngine::ComboNormal);
        if (!background.isNull())
            p.drawPixmap(rect(), background);
    } else {
        const ScaledPixmap* image = &d->normal;
        if (isCheckable())
            image = isChecked() ? &d->pressed : &d->normal;
        else if (isDown())
            image = &d->pressed;
        else if (!isEnabled())
            image = &d->disabled;
        image->draw(p, rect());
    }

    const QString label = text();
    if (label.isEmpty())
        return;

    QFont font = this->font();
    p.setFont(font);
    const int left = d->textMargin + 2;
    const QRect labelRect(left, 0, w - left, h);
    QFont numberFont = font;
    numberFont.setPointSize(24);
    const QString digits = QString::number(d->number);
    QRect labelRoom = labelRect;
    QString shown = label;
    if (d->number >= 0) {
        if (p.fontMetrics().horizontalAdvance(label) > (labelRect.width() / 4) * 3) {
            font.setPointSize(20);
            p.setFont(font);
        }
        // The label ends a gap before the number, whatever the number's length: smaller
        // type first, then an elided label.
        const int numberLeft = w - 21 - QFontMetrics(numberFont).horizontalAdvance(digits);
        labelRoom.setRight(qMax(left, numberLeft - NumberGap));
        while (p.fontMetrics().horizontalAdvance(label) > labelRoom.width() && font.pointSize() > MinimumLabelPoints) {
            font.setPointSize(font.pointSize() - 1);
            p.setFont(font);
        }
        shown = p.fontMetrics().elidedText(label, Qt::ElideRight, labelRoom.width());
    }
    auto dimmed = [this](QColor colour) {
        if (!isEnabled())
            colour.setAlpha(120);
        return colour;
    };
    const int flags = int(d->textAlignment) | (d->wordWrap ? int(Qt::TextWordWrap) : 0);
    if (d->shadowEnabled) {
        p.setPen(dimmed(d->shadowColor));
        p.drawText(labelRoom.adjusted(1, 1, 0, 0), flags, shown);
    }
    p.setPen(dimmed(d->textColor));
    p.drawText(labelRoom, flags, shown);

    if (d->number >= 0) {
        p.setFont(numberFont);
        const QRect numberRect = labelRect.adjusted(0, 0, -20, 0);
        if (d->shadowEnabled) {
            p.setPen(d->shadowColor);
            p.drawText(numberRect.adjusted(1, 1, 0, 0), Qt::AlignRight | Qt::AlignVCenter, digits);
        }
        p.setPen(d->textColor);
        p.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, digits);
    }
}

void TextureButton::setThemeImages(const QString& name)
{
    ThemeEngine* theme = ThemeEngine::instance();
    setNormalPixmap(theme->pixmap(name));
    setPressedPixmap(theme->pixmap(name + QStringLiteral("Pressed")));
}
