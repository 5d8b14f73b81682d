/*
 * Styles the popups' titles, captions, separators and buttons and makes their texts fit.
 * setUpColumns() dresses a whole row and ends in fitCaptions(), which can also run alone after a
 * text change.
 */
#include "PopupLook.h"

#include "ButtonPanelWidget.h"
#include "TextFit.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QFontMetrics>
#include <QLabel>

namespace PopupLook {

namespace {

const int LabelPointSize = 16;
const char* const LabelStyleSheet = "QLabel { color: #111111; }";
const int CutLength = 5;

} // namespace

QFont labelFont()
{
    QFont font(ThemeFont::family());
    font.setPointSize(LabelPointSize);
    return font;
}

void styleTitle(QLabel* title)
{
    title->setFont(labelFont());
    title->setStyleSheet(QLatin1String(LabelStyleSheet));
}

void styleCaption(QLabel* caption)
{
    styleTitle(caption);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
}

void styleSeparator(QLabel* separator)
{
    separator->setPixmap(ThemeEngine::instance()->pixmap(QStringLiteral("PopupWindowSeparator")));
}

void setUpColumns(ButtonPanelWidget* panel, const QList<Column>& columns)
{
    panel->setBackground(ThemeEngine::instance()->pixmap(QStringLiteral("PopupWindowBackground")));
    for (const Column& column : columns) {
        column.button->setThemeImages(QLatin1String(column.image));
        styleCaption(column.caption);
    }
    // Comes after styleCaption(), which sets the full-size font and would undo a shrink.
    fitCaptions(columns);
}

void fitCaptions(const QList<Column>& columns)
{
    for (const Column& column : columns) {
        QLabel* caption = column.caption;
        TextFit::shrinkWordsToFit(caption, caption->text(), LabelPointSize, caption->maximumWidth() - 2);
    }
}

QString fitTitle(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString ellipsis = QStringLiteral("...");
    QString title = text;
    // Each round makes a longer title 2 characters shorter, as later cuts take the old dots too:
    // "Call the office" becomes "Call the o...", then "Call the...". Cutting "..." gives "..."
    // again, so without the test for it the loop would not end.
    while (!title.isEmpty() && title != ellipsis && metrics.horizontalAdvance(title) >= width)
        title = title.left(qMax(0, title.length() - CutLength)) + ellipsis;
    return title;
}

} // namespace PopupLook
