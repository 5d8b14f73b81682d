#include "PopupLook.h"

#include "ButtonPanelWidget.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QStringList>

namespace PopupLook {

namespace {

const int LabelPointSize = 16;
const char* const LabelStyleSheet = "QLabel { color: #111111; }";
const int CutLength = 5;
// Room beside a caption's widest word, so that wrapping never cuts it.
const int CaptionPadding = 2;

// The layout, among this one and those nested in it, that holds the widget itself.
QLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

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
    fitCaptions(columns);
}

void fitCaptions(const QList<Column>& columns)
{
    for (const Column& column : columns) {
        QLabel* caption = column.caption;
        caption->setFont(labelFont());
        // The caption's own metrics: its font as resolved against the application's.
        const QFontMetrics metrics = caption->fontMetrics();
        int width = column.button->maximumWidth();
        for (const QString& word : caption->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            width = qMax(width, metrics.horizontalAdvance(word) + CaptionPadding);
        caption->setMinimumWidth(width);
        caption->setMaximumWidth(width);
        if (QLayout* holder = layoutHolding(caption->parentWidget()->layout(), column.button))
            holder->setAlignment(column.button, Qt::AlignHCenter);
    }
}

void fitPanel(ButtonPanelWidget* panel, QWidget* content)
{
    if (!content->layout())
        return;
    content->layout()->activate();
    const int needed = content->layout()->minimumSize().width();
    if (content->width() < needed)
        content->resize(needed, content->height());
    const int right = content->x() + needed;
    panel->setMinimumWidth(qMax(panel->minimumWidth(), right));
    panel->setMaximumWidth(qMax(panel->maximumWidth(), right));
}

QString fitTitle(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString ellipsis = QStringLiteral("...");
    QString title = text;
    while (!title.isEmpty() && title != ellipsis && metrics.horizontalAdvance(title) >= width)
        title = title.left(qMax(0, title.length() - CutLength)) + ellipsis;
    return title;
}

} // namespace PopupLook
