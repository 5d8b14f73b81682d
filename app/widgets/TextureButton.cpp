/*
 * Draws a push button from theme images, or as a chooser once it holds items. Setters store into
 * the private struct, and paintEvent() reads it to pick the background, then the label, then the
 * number. labelLayout() decides font, text and room for the label, both for painting and for the
 * queries about it. In item mode a click shows the list dialog, whose pick comes back as a row
 * index. The item texts are held twice, here and as rows of the dialog's list, so each change has
 * to reach both in the same order.
 */
#include "TextureButton.h"

#include "ScaledPixmap.h"
#include "SharedConstants.h"
#include "TextureButtonComboBoxDialog.h"
#include "ThemeEngine.h"

#include <QListWidget>
#include <QPainter>

#include <climits>

namespace {

// The room between a label and the number beside it, and the smallest type a label
// shrinks to before it is elided.
const int NumberGap = 12;
const int MinimumLabelPoints = 12;
const int NumberPoints = 24;
// Must agree with the inset of 20 in paintEvent(): QRect's right edge is inclusive, so at width
// 400 it is 399, and 399 - 20 equals 400 - 21.
const int NumberRightMargin = 21;
const int LabelShrinkPoints = 20;

} // namespace

struct TextureButtonPrivate {
    ScaledPixmap normal;
    ScaledPixmap pressed;
    ScaledPixmap disabled;
    // The theme image that becomes the pressed image when it is first drawn.
    QString pressedThemeImage;
    // Negative means no number: none is drawn, and the label gets the full width.
    int number = -1;
    // labelLayout() adds 2, so by default the label starts at pixel 72.
    qint16 textMargin = 70;
    QColor textColor = buttonTextColor;
    QColor shadowColor = buttonShadowColor;
    bool shadowEnabled = true;
    bool wordWrap = false;
    Qt::Alignment textAlignment = {};
    // Row i of the dialog's list shows items[i]; indexes are passed between the two unconverted.
    QStringList items;
    // Null until the first items arrive and again after clearItems(), so its users check it first.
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
    // A theme name still waiting would replace this pixmap at the next pressed paint, so it is
    // dropped.
    d->pressedThemeImage.clear();
    d->pressed.set(pixmap, size());
    repaint();
}

void TextureButton::setPressedThemeImage(const QString& name)
{
    // Drops the former pressed image; the name alone marks that one is still to be read.
    d->pressed.set(QPixmap(), size());
    d->pressedThemeImage = name;
    // Only a button now showing its pressed look needs painting; for the others the image stays
    // unread.
    if (isDown() || (isCheckable() && isChecked()))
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
    // The dialog goes with its rows; addItem() or setItems() makes a new one when needed.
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
        // The text and the row go together, or later picks would name the wrong item.
        if (index < d->items.size())
            d->items.removeAt(index);
        // takeItem() hands over ownership, so the row has to be deleted here.
        delete list->takeItem(index);
    }
    updateTextAfterRemoval();
}

void TextureButton::removeItem(QListWidgetItem* item)
{
    if (!d->listDialog)
        return;
    QListWidget* list = d->listDialog->list();
    // Gives -1 for a null item or one from another list, and then nothing is removed. The row is
    // read first because the item is gone after the delete below.
    const int row = item ? list->row(item) : -1;
    if (list->count() > 0 && row >= 0) {
        if (row < d->items.size())
            d->items.removeAt(row);
        delete list->takeItem(row);
    }
    updateTextAfterRemoval();
}

// Needs the dialog to exist, which both callers check. With rows left but none current, the button
// keeps its text.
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
    // An index out of range leaves both the selection and the text as they were.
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
    // With no current row the index is -1, for which value() gives an empty text.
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
    // The text is set before the signal, so a slot that reads text() sees the new pick.
    setText(d->items.value(index));
    emit currentIndexChanged(index);
}

// Only records the size; stretching waits for the paint. An image set while the button had an
// empty size counts as null until this gives it a real one.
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

    // Holding items decides the mode: the images set on the button are not looked at here.
    if (!d->items.isEmpty()) {
        const QPixmap background = ThemeEngine::instance()->comboBoxPixmap(
            size(), isDown() ? ThemeEngine::ComboPressed : ThemeEngine::ComboNormal);
        if (!background.isNull())
            p.drawPixmap(rect(), background);
    } else {
        const ScaledPixmap* image = &d->normal;
        // A checkable button follows its checked state alone. For the others, being down comes
        // before being disabled.
        if (isCheckable())
            image = isChecked() ? &d->pressed : &d->normal;
        else if (isDown())
            image = &d->pressed;
        else if (!isEnabled())
            image = &d->disabled;
        // Reads the theme image at the first pressed paint. Clearing the name afterwards keeps
        // later paints from reading it again.
        if (image == &d->pressed && !d->pressedThemeImage.isEmpty()) {
            d->pressed.set(ThemeEngine::instance()->pixmap(d->pressedThemeImage), size());
            d->pressedThemeImage.clear();
        }
        image->draw(p, rect());
    }

    const QString label = text();
    // Ends the paint for the number too: it is drawn only beside a label.
    if (label.isEmpty())
        return;

    const LabelLayout layout = labelLayout();
    p.setFont(layout.font);
    QFont numberFont = this->font();
    numberFont.setPointSize(NumberPoints);
    const QString digits = QString::number(d->number);
    const QRect labelRect = layout.labelRect;
    const QRect labelRoom = layout.room;
    const QString shown = layout.text;
    auto dimmed = [this](QColor colour) {
        if (!isEnabled())
            colour.setAlpha(120);
        return colour;
    };
    // For a wrapped label the room's top is already placed so that the first line sits centred.
    // Centring the block again would push it down, so it is aligned to the top.
    Qt::Alignment alignment = d->textAlignment;
    if (layout.wrapped && (alignment & Qt::AlignVCenter))
        alignment = (alignment & ~Qt::AlignVCenter) | Qt::AlignTop;
    const int flags = int(alignment) | (d->wordWrap || layout.wrapped ? int(Qt::TextWordWrap) : 0);
    // The shadow goes first so that the text covers it.
    if (d->shadowEnabled) {
        p.setPen(dimmed(d->shadowColor));
        p.drawText(labelRoom.adjusted(1, 1, 0, 0), flags, shown);
    }
    p.setPen(dimmed(d->textColor));
    p.drawText(labelRoom, flags, shown);

    if (d->number >= 0) {
        p.setFont(numberFont);
        // Measured from labelRect, not from the label's room, which ends before the number.
        const QRect numberRect = labelRect.adjusted(0, 0, -20, 0);
        if (d->shadowEnabled) {
            p.setPen(d->shadowColor);
            p.drawText(numberRect.adjusted(1, 1, 0, 0), Qt::AlignRight | Qt::AlignVCenter, digits);
        }
        p.setPen(d->textColor);
        p.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, digits);
    }
}

// Works everything out anew from the current size, font, text and number, and stores nothing.
// paintEvent(), shownLabel() and isLabelWrapped() all use it, so what the queries report is what
// gets drawn.
TextureButton::LabelLayout TextureButton::labelLayout() const
{
    LabelLayout layout;
    layout.font = font();
    layout.text = text();
    const int left = d->textMargin + 2;
    layout.labelRect = QRect(left, 0, width() - left, height());
    layout.room = layout.labelRect;
    // Without a number the label keeps its own font and the whole rectangle, neither shrunk nor
    // elided here.
    if (d->number < 0 || layout.text.isEmpty())
        return layout;

    const QString& label = layout.text;
    QFont& font = layout.font;
    // At width 400 and margin 70 the rectangle is 328 wide, so a label over 328 / 4 * 3 = 246
    // pixels goes to 20 points.
    if (QFontMetrics(font).horizontalAdvance(label) > (layout.labelRect.width() / 4) * 3)
        font.setPointSize(LabelShrinkPoints);
    QFont numberFont = this->font();
    numberFont.setPointSize(NumberPoints);
    // The label ends a gap before the number, whatever the number's length: smaller type
    // first, then broken between its words, and elided only when a word alone is too wide.
    const int numberLeft = width() - NumberRightMargin
        - QFontMetrics(numberFont).horizontalAdvance(QString::number(d->number));
    // With digits 40 wide at width 400, numberLeft is 339 and the room ends at 327, 256 pixels
    // from 72. qMax() keeps the room at least one pixel wide on a narrow button.
    layout.room.setRight(qMax(left, numberLeft - NumberGap));
    const int room = layout.room.width();
    // Kept because wrapping starts over from this size: over several lines the label may fit in
    // larger type than on one.
    const QFont largest = font;
    while (QFontMetrics(font).horizontalAdvance(label) > room && font.pointSize() > MinimumLabelPoints)
        font.setPointSize(font.pointSize() - 1);
    if (QFontMetrics(font).horizontalAdvance(label) <= room)
        return layout;

    // Empty parts are skipped, so spaces at the ends do not make a single word look breakable.
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() > 1) {
        // A font that starts below 12 points still gets one try at its own size.
        const int smallest = qMin(int(MinimumLabelPoints), largest.pointSize());
        for (QFont wrapped = largest; wrapped.pointSize() >= smallest;
             wrapped.setPointSize(wrapped.pointSize() - 1)) {
            const QFontMetrics metrics(wrapped);
            // The height is left practically open so that the result tells how much the wrapped
            // lines need.
            const QRect needed = metrics.boundingRect(QRect(0, 0, room, INT_MAX / 2),
                                                      Qt::TextWordWrap, label);
            // The first line stays where the whole label would stand; the rest goes below,
            // so that the label keeps clear of what stands above it.
            QRect lines = layout.room;
            // In a room 100 high with lines of 24, the centre is 49 and the top becomes 37. That
            // leaves 63 pixels: two lines (48) fit, three (72) call for smaller type.
            if (d->textAlignment & Qt::AlignVCenter)
                lines.setTop(lines.center().y() - metrics.height() / 2);
            // Wrapping does not split a word, so one wider than the room shows up as too much
            // width.
            if (needed.width() <= room && needed.height() <= lines.height()) {
                font = wrapped;
                layout.room = lines;
                layout.wrapped = true;
                return layout;
            }
        }
    }
    // Here font is the one shrunk for a single line, not a size tried while wrapping.
    layout.text = QFontMetrics(font).elidedText(label, Qt::ElideRight, room);
    return layout;
}

QString TextureButton::shownLabel() const
{
    return labelLayout().text;
}

bool TextureButton::isLabelWrapped() const
{
    return labelLayout().wrapped;
}

void TextureButton::setThemeImages(const QString& name)
{
    ThemeEngine* theme = ThemeEngine::instance();
    // The normal image is read at once, the pressed one only noted by name.
    setNormalPixmap(theme->pixmap(name));
    setPressedThemeImage(name + QStringLiteral("Pressed"));
}
