/*
 * Gives preview rows their common look: shortened titles, fixed height, themed background and
 * label text sized to its room. setUp() has to fill the ScaledPixmap before paintBackground() can
 * draw it.
 */
#include "PreviewRow.h"

#include "ScaledPixmap.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPainter>

namespace {

const int RowHeight = 88;
const int RowMinimumWidth = 180;
const int FontPointSize = 16;
const int SmallestPointSize = 8;

} // namespace

namespace PreviewRow {

QString titleText(const QString& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // With maxLength 10, 7 characters stay in front of the dots.
    int keep = qMax(0, maxLength - 3);
    // Never half of a character outside the basic plane.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("...");
}

void setUp(QAbstractButton* row, ScaledPixmap& background)
{
    row->setFixedHeight(RowHeight);
    row->setMinimumWidth(RowMinimumWidth);
    row->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->setFont(ThemeFont::font(FontPointSize));
    background.set(ThemeEngine::instance()->pixmap(QStringLiteral("AlarmWidgetBackground")), row->size());
}

void paintBackground(QAbstractButton* row, const ScaledPixmap& background)
{
    QPainter painter(row);
    background.draw(painter, row->rect());
}

void fitText(QLabel* label, const QString& text, int maxPointSize)
{
    // The layout and the style are brought up to date first, because the room and the font read
    // below depend on them.
    if (QWidget* holder = label->parentWidget(); holder && holder->layout())
        holder->layout()->activate();
    label->ensurePolished();
    const QRect room = label->contentsRect();
    QFont font = label->font();
    int size = maxPointSize;
    // The loop ends at 8 points without measuring, so that size is used when nothing larger fits.
    for (; size > SmallestPointSize; --size) {
        font.setPointSize(size);
        const QFontMetrics metrics(font);
        const QRect needed = label->wordWrap()
            ? metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text)
            : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
        if (needed.width() <= room.width() && needed.height() <= room.height())
            break;
    }
    // The empty style sheet takes away a smaller size left by an earlier, longer text.
    label->setStyleSheet(size < maxPointSize ? QStringLiteral("font-size: %1pt;").arg(size) : QString());
    label->setText(text);
}

} // namespace PreviewRow
