#include "PreviewRow.h"

#include "ScaledPixmap.h"
#include "ThemeEngine.h"

#include <QAbstractButton>
#include <QPainter>

namespace {

const int RowHeight = 88;
const int RowMinimumWidth = 180;
const int FontPointSize = 16;

} // namespace

namespace PreviewRow {

QString titleText(const QString& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    return text.left(qMax(0, maxLength - 3)) + QStringLiteral("...");
}

void setUp(QAbstractButton* row, ScaledPixmap& background)
{
    row->setFixedHeight(RowHeight);
    row->setMinimumWidth(RowMinimumWidth);
    row->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->setFont(QFont(QStringLiteral("Nokia Sans"), FontPointSize));
    background.set(ThemeEngine::instance()->pixmap(QStringLiteral("AlarmWidgetBackground")), row->size());
}

void paintBackground(QAbstractButton* row, const ScaledPixmap& background)
{
    QPainter painter(row);
    background.draw(painter, row->rect());
}

} // namespace PreviewRow
