#include "TodoWidget.h"

#include "MenuPreview.h"
#include "ThemeEngine.h"
#include "Todo.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const int TextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
const int FullTitleLength = 100;
// Below this many pixels a title would not be readable.
const int MinimumLineHeight = 10;

QFont blockFont(int mode)
{
    QFont font(QStringLiteral("Nokia Sans"), mode == 1 ? 12 : 16);
    font.setWeight(0);
    return font;
}

} // namespace

struct TodoWidgetPrivate
{
    Tavix::Todo* todo = nullptr;
    QPixmap alarmImage;
    QPixmap doneImage;
    int columnIndex = 1;
    int columnCount = 1;
    QColor fillColor;
    QColor borderColor;
    QColor textColor;
    QColor shadowColor;
    QString text;
    // The title's font: the block's own, or a smaller one on a single line in a low block.
    QFont font;
    int textFlags = TextFlags;
    QRect textRect;
    QRect shadowRect;
    QRect iconRect;
    int mode = 0;
};

TodoWidget::TodoWidget(QWidget* parent, int mode, Tavix::Todo* todo, int columnIndex, int columnCount)
    : QLabel(parent)
    , d(new TodoWidgetPrivate)
{
    d->todo = todo;
    d->mode = mode;
    d->columnIndex = columnIndex;
    d->columnCount = columnCount;
    setObjectName(QStringLiteral("TodoWidget"));
    setAttribute(Qt::WA_MouseTracking);
    d->alarmImage = ThemeEngine::instance()->pixmap(QStringLiteral("AlarmBell"));
    d->doneImage = ThemeEngine::instance()->pixmap(QStringLiteral("CheckmarkSmall"));
    updateColors();
    updateLayout();
}

TodoWidget::~TodoWidget() = default;

Tavix::Todo* TodoWidget::todo() const
{
    return d->todo;
}

int TodoWidget::columnIndex() const
{
    return d->columnIndex;
}

int TodoWidget::columnCount() const
{
    return d->columnCount;
}

void TodoWidget::setColumnCount(int count)
{
    d->columnCount = count;
}

double TodoWidget::durationHours() const
{
    if (!d->todo)
        return 0.0;
    const qint64 seconds = d->todo->start_date.secsTo(d->todo->end_date);
    return seconds == 0 ? 1.0 : seconds / 3600.0;
}

QString TodoWidget::text() const
{
    return d->text;
}

QRect TodoWidget::textRect() const
{
    return d->textRect;
}

QRect TodoWidget::iconRect() const
{
    return d->iconRect;
}

void TodoWidget::todoChanged(Tavix::Todo*)
{
    update();
}

void TodoWidget::updateColors()
{
    d->fillColor = Qt::white;
    d->borderColor = d->fillColor.darker(170);
    if (d->fillColor.lightness() > 149) {
        d->textColor = Qt::black;
        d->shadowColor = QColor(180, 180, 180, 130);
    } else {
        d->textColor = Qt::white;
        d->shadowColor = QColor(45, 45, 45);
    }
}

void TodoWidget::updateLayout()
{
    const int w = width();
    const int h = height();
    d->textRect = QRect(QPoint(3, 3), QPoint(w - 4, h - 4));
    d->shadowRect = QRect(QPoint(4, 5), QPoint(w - 3, h - 2));
    d->iconRect = QRect();
    if (!d->todo) {
        d->text.clear();
        return;
    }
    d->font = blockFont(d->mode);
    d->textFlags = TextFlags;
    const QFontMetrics metrics(d->font);
    d->text = todoDisplayText(d->todo, FullTitleLength);
    if (d->todo->isAlarmTimeActive() || d->todo->is_done) {
        const bool week = d->mode == 1;
        d->iconRect = week ? QRect(QPoint(w - 22, 5), QPoint(w - 9, 19)) : QRect(QPoint(w - 35, 5), QPoint(w - 9, 34));
        const int iconWidth = d->iconRect.width();
        const int wrapped = metrics.boundingRect(d->textRect, TextFlags, d->text).height();
        if (h < wrapped + 3 + 2 * iconWidth) {
            d->textRect.setRight(w - 9 - iconWidth);
            d->shadowRect.setRight(w - 8 - iconWidth);
        }
    }
    // A block too low for a line of its font shows one elided line in a font that fits.
    if (d->textRect.height() < metrics.height() || d->textRect.width() <= 0) {
        fitSingleLine();
        return;
    }
    const int wrappedHeight = metrics.boundingRect(d->textRect, TextFlags, d->text).height();
    if (wrappedHeight < d->textRect.height() - 6)
        return;
    const int n = d->text.size() * d->textRect.height() / wrappedHeight;
    QString cut = todoDisplayText(d->todo, n).trimmed();
    const int blank = cut.indexOf(QLatin1Char(' '), qMax(0, cut.size() - 6));
    cut = blank >= 0 ? cut.left(blank) : cut.left(3);
    int length = cut.trimmed().size() + 1;
    d->text = todoDisplayText(d->todo, length);
    // The estimate above can leave a line too many in a narrow block: shorten until it fits.
    while (metrics.boundingRect(d->textRect, TextFlags, d->text).height() > d->textRect.height()) {
        if (--length < 5) {
            d->text = todoDisplayText(d->todo, FullTitleLength);
            fitSingleLine();
            return;
        }
        d->text = todoDisplayText(d->todo, length);
    }
}

void TodoWidget::fitSingleLine()
{
    const int available = d->textRect.height() + 4;
    if (available < MinimumLineHeight || d->textRect.width() <= 0) {
        d->text.clear();
        return;
    }
    d->textRect.adjust(0, -2, 0, 2);
    d->shadowRect.adjust(0, -2, 0, 2);
    d->font.setPixelSize(qMin(available * 3 / 4, QFontInfo(d->font).pixelSize()));
    d->textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    d->text = QFontMetrics(d->font).elidedText(d->text, Qt::ElideRight, d->textRect.width());
}

void TodoWidget::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateLayout();
}

void TodoWidget::paintEvent(QPaintEvent*)
{
    if (!d->todo)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(d->borderColor);
    painter.setBrush(d->fillColor);
    painter.drawRect(rect());
    painter.setPen(Qt::transparent);
    painter.setFont(d->font);
    if (d->todo->is_done)
        painter.drawPixmap(d->iconRect, d->doneImage);
    else if (d->todo->isAlarmTimeActive())
        painter.drawPixmap(d->iconRect, d->alarmImage);
    painter.setPen(d->shadowColor);
    painter.drawText(d->shadowRect, d->textFlags, d->text);
    painter.setPen(d->textColor);
    painter.drawText(d->textRect, d->textFlags, d->text);
}
