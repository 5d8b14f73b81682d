#ifndef TAVIX_POPUPLOOK_H
#define TAVIX_POPUPLOOK_H

#include "TextureButton.h"

#include <QFont>
#include <QList>
#include <QString>

class ButtonPanelWidget;
class QFontMetrics;
class QLabel;

// The look shared by the popups that carry a row of action columns (a themed button above
// its caption, columns parted by thin separators) under a one-line title.
namespace PopupLook {

// The theme's font at 16 points: the font of the title and of every caption.
QFont labelFont();

// A title: the label font in the popups' dark text colour.
void styleTitle(QLabel* title);
// A caption under a column's button: as a title, word-wrapped, at the top and centred.
void styleCaption(QLabel* caption);
// A separator between two columns: the theme's "PopupWindowSeparator" image.
void styleSeparator(QLabel* separator);

// One action column: its button, the theme image the button shows (pressed: the image's
// "Pressed" variant) and the caption under it.
struct Column {
    TextureButton* button;
    const char* image;
    QLabel* caption;
};

// Gives the panel the popups' background, each column's button its images and each
// caption its look, fitted to its column.
void setUpColumns(ButtonPanelWidget* panel, const QList<Column>& columns);

// Fits each caption's words into its column: a word wider than the column gets a smaller
// font rather than a cut. Run again when the texts change (a new language).
void fitCaptions(const QList<Column>& columns);

// Connects every column's button to the receiver's slot.
template<class Receiver>
void connectColumns(const QList<Column>& columns, Receiver* receiver, void (Receiver::*slot)())
{
    for (const Column& column : columns)
        QObject::connect(column.button, &QAbstractButton::clicked, receiver, slot);
}

// The text cut to the width: while it is not narrower than width, its last 5 characters
// give way to "..."; the cutting stops at "..." alone even when that does not fit. An
// empty text stays empty.
QString fitTitle(const QString& text, const QFontMetrics& metrics, int width);

} // namespace PopupLook

#endif
