#include "TodoWidget.h"

#include "Todo.h"
#include "ThemeFont.h"

#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QtMath>

namespace {

const int TextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
const int FullTitleLength = 100;
// Below this many pixels a title would not be readable.
const int MinimumLineHeight = 10;
// A week block's font gets smaller until it holds this many characters of the title, but
// no smaller than this size.
const int ReadableTitleLength = 18;
const int SmallestWeekPoints = 9;
const int WeekIconWidth = 14;
// Fitted titles kept for blocks of the same title and size (a page reloaded, a week
// swiped back to).
const int FittedTitlesKept = 4096;
// Blocks drawn once are kept as pictures, up to this many kilobytes: a reload or a swipe
// back shows the same blocks again, and painting a title costs far more than copying it.
const int RenderedBlocksKilobytes = 16 * 1024;

QFont blockFont(int mode)
{
    QFont font = ThemeFont::font(mode == 1 ? 12 : 16);
    font.setWeight(0);
    return font;
}

// A title for at most maxLength characters, as the task lists shorten them: cut to one
// character less and ended with " ...". An empty title gives the note, or "no text".
QString displayText(const QString& title, const QString& note, int maxLength)
{
    if (title.size() > maxLength)
        return title.left(maxLength - 1) + QStringLiteral(" ...");
    if (!title.isEmpty())
        return title;
    if (!note.isEmpty())
        return note;
    return QStringLiteral("no text");
}

// A block's title as fitted into a block of one size, with where it goes.
struct FittedTitle
{
    QString text;
    QFont font;
    int flags = TextFlags;
    QRect textRect;
    QRect iconRect;
    QStaticText prepared;
    // Where the prepared text starts.
    QPoint origin;

    void fitSingleLine()
    {
        const int available = textRect.height() + 4;
        if (available < MinimumLineHeight || textRect.width() <= 0) {
            text.clear();
            return;
        }
        textRect.adjust(0, -2, 0, 2);
        font.setPixelSize(qMin(available * 3 / 4, QFontInfo(font).pixelSize()));
        flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        text = QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width());
    }

    // The height of a text wrapped to a width the way the block draws it.
    int wrappedHeight(const QString& wrapped, int width) const
    {
        QTextLayout layout(wrapped, font);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return qCeil(height);
    }

    // The narrow blocks of a week column would keep a word or two of the title in the
    // block's font and cut words wider than the block: the font gets smaller, down to a
    // size still easy to read, until the words of the title's start fit a line and the
    // block holds that start.
    void chooseWeekFont(const QSize& size, bool icon)
    {
        QRect room(QPoint(3, 3), QPoint(size.width() - 4, size.height() - 4));
        if (icon)
            room.setRight(size.width() - 9 - WeekIconWidth);
        if (room.width() <= 0 || room.height() <= 0)
            return;
        const int wanted = qMin(text.size(), ReadableTitleLength);
        const QStringList words = text.left(wanted).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int points = font.pointSize(); points > SmallestWeekPoints; --points) {
            const QFontMetrics metrics(font);
            int widest = 0;
            for (const QString& word : words)
                widest = qMax(widest, metrics.horizontalAdvance(word));
            const int wrapped = wrappedHeight(text, room.width());
            if (widest <= room.width()
                && (wrapped <= room.height() || text.size() * room.height() / qMax(1, wrapped) >= wanted))
                return;
            font.setPointSize(points - 1);
        }
    }

    void fit(const QString& title, const QString& note, const QSize& size, int mode, bool icon)
    {
        const int w = size.width();
        const int h = size.height();
        textRect = QRect(QPoint(3, 3), QPoint(w - 4, h - 4));
        font = blockFont(mode);
        flags = TextFlags;
        text = displayText(title, note, FullTitleLength);
        // A low block keeps its font and gets one elided line below.
        if (mode == 1 && textRect.height() >= 2 * QFontMetrics(font).height())
            chooseWeekFont(size, icon);
        const QFontMetrics metrics(font);
        if (icon) {
            const bool week = mode == 1;
            iconRect = week ? QRect(QPoint(w - 22, 5), QPoint(w - 9, 19)) : QRect(QPoint(w - 35, 5), QPoint(w - 9, 34));
            const int iconWidth = iconRect.width();
            if (h < wrappedHeight(text, textRect.width()) + 3 + 2 * iconWidth)
                textRect.setRight(w - 9 - iconWidth);
        }
        // A block too low for a line of its font shows one elided line in a font that fits.
        if (textRect.height() < metrics.height() || textRect.width() <= 0) {
            fitSingleLine();
            return;
        }
        const int wrapped = wrappedHeight(text, textRect.width());
        if (wrapped < textRect.height() - 6)
            return;
        const int n = text.size() * textRect.height() / wrapped;
        QString cut = displayText(title, note, n).trimmed();
        const int blank = cut.indexOf(QLatin1Char(' '), qMax(0, cut.size() - 6));
        cut = blank >= 0 ? cut.left(blank) : cut.left(3);
        int length = cut.trimmed().size() + 1;
        text = displayText(title, note, length);
        // The estimate above can leave a line too many in a narrow block: shorten until it fits.
        while (wrappedHeight(text, textRect.width()) > textRect.height()) {
            if (--length < 5) {
                text = displayText(title, note, FullTitleLength);
                fitSingleLine();
                return;
            }
            text = displayText(title, note, length);
        }
    }

    // The text laid out once, drawn from then on without measuring it again.
    void prepare()
    {
        if (text.isEmpty())
            return;
        prepared.setText(text);
        prepared.setTextFormat(Qt::PlainText);
        prepared.setPerformanceHint(QStaticText::AggressiveCaching);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(flags & Qt::TextWordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        prepared.setTextOption(option);
        if (flags & Qt::TextWordWrap)
            prepared.setTextWidth(textRect.width());
        prepared.prepare(QTransform(), font);
        // Centred in the rectangle, as drawText() would place it.
        const int height =
            flags & Qt::TextWordWrap ? wrappedHeight(text, textRect.width()) : QFontMetrics(font).height();
        origin = QPoint(textRect.left(), textRect.top() + (textRect.height() - height) / 2);
    }
};

enum class Icon { Unknown, None, Alarm, Done };

// What a drawn block looks like: its text, size and kind, and the icon it shows.
struct BlockLook
{
    QString text;
    QSize size;
    int mode = 0;
    Icon icon = Icon::None;
    qint64 image = 0;

    bool operator==(const BlockLook& other) const
    {
        return size == other.size && mode == other.mode && icon == other.icon && image == other.image
               && text == other.text;
    }
};

uint qHash(const BlockLook& look, uint seed = 0)
{
    return ::qHash(look.text, seed) ^ uint(look.size.width() * 7919 + look.size.height() * 131 + look.mode * 17)
           ^ uint(look.icon) ^ ::qHash(look.image, seed);
}

QCache<BlockLook, FittedTitle>& fittedTitles()
{
    static QCache<BlockLook, FittedTitle> cache(FittedTitlesKept);
    return cache;
}

// The title fitted to a block: the fitting knows only whether the block has an icon, so
// the look it is kept by names no particular one.
const FittedTitle* fittedTitle(BlockLook look, const QString& title, const QString& note)
{
    const bool icon = look.icon != Icon::None;
    look.icon = icon ? Icon::Alarm : Icon::None;
    look.image = 0;
    QCache<BlockLook, FittedTitle>& cache = fittedTitles();
    if (const FittedTitle* known = cache.object(look))
        return known;
    auto* fitted = new FittedTitle;
    fitted->fit(title, note, look.size, look.mode, icon);
    fitted->prepare();
    cache.insert(look, fitted);
    return fitted;
}

// A block's picture, keyed by its look.
QCache<BlockLook, QPixmap>& renderedBlocks()
{
    static QCache<BlockLook, QPixmap> cache(RenderedBlocksKilobytes);
    return cache;
}

} // namespace

struct TodoWidgetPrivate
{
    Tavix::Todo* todo = nullptr;
    QString title;
    QPixmap alarmImage;
    QPixmap doneImage;
    int columnIndex = 1;
    int columnCount = 1;
    int mode = 0;
    QRect geometry;
    // Which icon the block shows, read from the task once.
    Icon icon = Icon::Unknown;
    // The block as drawn at its size; null until first painted.
    QPixmap rendered;
    // The title as fitted to the block's size; null until first needed. The cache owns
    // it, so the block keeps a copy.
    std::unique_ptr<FittedTitle> fitted;
};

namespace {

// The icon a block shows, read from its task once.
Icon shownIcon(TodoWidgetPrivate& d)
{
    if (d.icon == Icon::Unknown && d.todo) {
        if (d.todo->is_done)
            d.icon = Icon::Done;
        else if (d.todo->isAlarmTimeActive())
            d.icon = Icon::Alarm;
        else
            d.icon = Icon::None;
    }
    return d.icon;
}

// Everything a block's drawing depends on.
BlockLook lookOf(TodoWidgetPrivate& d)
{
    BlockLook look;
    look.icon = shownIcon(d);
    // A block without a title shows the task's note; the leading line break keeps the
    // two apart.
    look.text = d.title.isEmpty() ? QLatin1Char('\n') + d.todo->note : d.title;
    look.size = d.geometry.size();
    look.mode = d.mode;
    if (look.icon != Icon::None)
        look.image = (look.icon == Icon::Done ? d.doneImage : d.alarmImage).cacheKey();
    return look;
}

} // namespace

TodoWidget::TodoWidget(int mode, Tavix::Todo* todo, const QString& title, int columnIndex, int columnCount)
    : d(new TodoWidgetPrivate)
{
    d->todo = todo;
    d->title = title;
    d->mode = mode;
    d->columnIndex = columnIndex;
    d->columnCount = columnCount;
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

QRect TodoWidget::geometry() const
{
    return d->geometry;
}

void TodoWidget::setGeometry(const QRect& geometry)
{
    if (geometry.size() != d->geometry.size()) {
        d->fitted.reset();
        d->rendered = QPixmap();
    }
    d->geometry = geometry;
}

void TodoWidget::setImages(const QPixmap& alarmImage, const QPixmap& doneImage)
{
    d->alarmImage = alarmImage;
    d->doneImage = doneImage;
    d->rendered = QPixmap();
}

void TodoWidget::ensureLayout() const
{
    if (d->fitted || !d->todo)
        return;
    const FittedTitle* fitted = fittedTitle(lookOf(*d), d->title, d->todo->note);
    d->fitted.reset(new FittedTitle(*fitted));
}

QString TodoWidget::text() const
{
    ensureLayout();
    return d->fitted ? d->fitted->text : QString();
}

QRect TodoWidget::textRect() const
{
    ensureLayout();
    return d->fitted ? d->fitted->textRect : QRect();
}

QFont TodoWidget::font() const
{
    ensureLayout();
    return d->fitted ? d->fitted->font : blockFont(d->mode);
}

QRect TodoWidget::iconRect() const
{
    ensureLayout();
    return d->fitted ? d->fitted->iconRect : QRect();
}

void TodoWidget::paint(QPainter& painter) const
{
    if (!d->todo || d->geometry.isEmpty())
        return;
    if (d->rendered.isNull()) {
        const BlockLook look = lookOf(*d);
        QCache<BlockLook, QPixmap>& cache = renderedBlocks();
        if (const QPixmap* known = cache.object(look)) {
            d->rendered = *known;
        } else {
            // The block is opaque: its frame covers every pixel, so the picture needs no alpha.
            d->rendered = QPixmap(d->geometry.size());
            QPainter blockPainter(&d->rendered);
            blockPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            draw(blockPainter, QPoint(0, 0));
            blockPainter.end();
            const int kilobytes = qMax(1, d->rendered.width() * d->rendered.height() * d->rendered.depth() / 8 / 1024);
            cache.insert(look, new QPixmap(d->rendered), kilobytes);
        }
    }
    painter.drawPixmap(d->geometry.topLeft(), d->rendered);
}

void TodoWidget::draw(QPainter& painter, const QPoint& at) const
{
    ensureLayout();
    const FittedTitle& fitted = *d->fitted;
    static const QColor fill(Qt::white);
    static const QColor border = fill.darker(170);
    // The fill is light: black text over a pale shadow.
    static const QColor textColor(Qt::black);
    static const QColor shadowColor(180, 180, 180, 130);

    const QRect box(at, d->geometry.size());
    // A white box inside a one-pixel grey frame.
    painter.fillRect(box, border);
    painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
    if (shownIcon(*d) == Icon::Done)
        painter.drawPixmap(fitted.iconRect.translated(at), d->doneImage);
    else if (shownIcon(*d) == Icon::Alarm)
        painter.drawPixmap(fitted.iconRect.translated(at), d->alarmImage);
    if (fitted.text.isEmpty())
        return;
    // The title and its shadow, each kept to its rectangle as a clipped drawText() would.
    const QRect textRect = fitted.textRect.translated(at);
    painter.save();
    painter.setFont(fitted.font);
    painter.setClipRect(textRect.adjusted(1, 2, 1, 2), Qt::IntersectClip);
    painter.setPen(shadowColor);
    painter.drawStaticText(at + fitted.origin + QPoint(1, 2), fitted.prepared);
    painter.setClipRect(textRect);
    painter.setPen(textColor);
    painter.drawStaticText(at + fitted.origin, fitted.prepared);
    painter.restore();
}

void TodoWidget::render(QPaintDevice* device) const
{
    QPainter painter(device);
    painter.translate(-d->geometry.topLeft());
    paint(painter);
}
