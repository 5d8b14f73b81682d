#include "TodoWidget.h"

#include "TitleMemo.h"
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
// Titles get no smaller than this: below it they are no longer easy to read.
const int SmallestReadablePoints = 9;
// A "+N" block's count, shrunk to fit a narrow block, stops here.
const int SmallestMorePoints = 6;
const QChar Ellipsis(0x2026);
// Fitted titles kept for blocks of the same title and size (a page reloaded, a week
// swiped back to).
const int FittedTitlesKept = 4096;
// Blocks drawn once are kept as pictures, up to this many kilobytes: a reload or a swipe
// back shows the same blocks again, and painting a title costs far more than copying it.
const int RenderedBlocksKilobytes = 16 * 1024;

// The theme's regular weight: a light face's thin strokes turn grey on the white box.
QFont blockFont(int mode)
{
    return ThemeFont::font(mode == 1 ? 12 : 16);
}

// A title for at most maxLength characters: a longer one is cut after its last whole
// word that leaves room for "…". An empty title gives the note, or "no text".
QString displayText(const QString& title, const QString& note, int maxLength)
{
    if (title.size() > maxLength) {
        QString cut = title.left(maxLength - 1);
        const int blank = cut.lastIndexOf(QLatin1Char(' '));
        if (blank > 0)
            cut = cut.left(blank);
        return cut + Ellipsis;
    }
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

    // The title fitted to the block's size in the block's font or a smaller one, never
    // below a readable size: the largest font that shows the whole title, else the one that
    // shows the most of it.
    void fit(const QString& title, const QString& note, const QSize& size, int mode, bool icon)
    {
        const int w = size.width();
        const QString full = displayText(title, note, FullTitleLength);
        const QFont base = blockFont(mode);
        const bool week = mode == 1;
        if (icon)
            iconRect = week ? QRect(QPoint(w - 22, 5), QPoint(w - 9, 19)) : QRect(QPoint(w - 35, 5), QPoint(w - 9, 34));
        const int smallest = SmallestReadablePoints;
        int bestShown = -1;
        for (int points = base.pointSize(); points >= smallest; --points) {
            QFont candidate = base;
            candidate.setPointSize(points);
            QRect room;
            const TitleLines lines = layOut(full, candidate, size, week, icon, &room);
            if (lines.shown > bestShown) {
                bestShown = lines.shown;
                font = candidate;
                textRect = room;
                text = lines.text;
            }
            if (lines.complete)
                break;
        }
        flags = TextFlags;
    }

    struct TitleLines {
        QString text;
        int shown = 0; // characters of the title shown
        bool complete = false;
    };

    // The title broken into the lines a block of this size holds, at blanks only; a word
    // wider than a line and the last line that cannot hold the rest end with "…".
    static TitleLines layOut(const QString& title, const QFont& font, const QSize& size, bool week, bool icon,
                              QRect* room)
    {
        const QFontMetrics metrics(font);
        const int w = size.width();
        const int h = size.height();
        const int lineHeight = metrics.height();
        QRect rect(QPoint(3, 3), QPoint(w - 4, h - 4));
        // A block of one line uses the room inside its frame.
        if (rect.height() < lineHeight)
            rect = QRect(QPoint(3, 1), QPoint(w - 4, h - 2));
        const int maxLines = qMax(1, rect.height() / qMax(1, lineHeight));
        TitleLines result;
        if (rect.width() <= 0)
            return result;
        // The icon sits at the top right: lines beside it are shorter.
        const int iconBottom = icon ? (week ? 19 : 34) : 0;
        const int iconLeft = week ? w - 22 : w - 35;
        const auto widthOf = [&](int line) {
            const int top = rect.top() + line * lineHeight;
            return icon && top < iconBottom ? qMin(rect.width(), iconLeft - rect.left() - 2) : rect.width();
        };
        const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList lines;
        QString line;
        int next = 0;
        bool cutWord = false;
        while (next < words.size() && lines.size() < maxLines) {
            const int width = widthOf(lines.size());
            const QString& word = words.at(next);
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                ++next;
                continue;
            }
            if (!line.isEmpty()) {
                lines.append(line);
                line.clear();
                continue;
            }
            // A word too wide for the short line beside the icon starts below it.
            if (width < rect.width() && metrics.horizontalAdvance(word) <= rect.width()
                && lines.size() + 1 < maxLines) {
                lines.append(QString());
                continue;
            }
            // A word wider than a whole line: what fits of it, and "…".
            lines.append(metrics.elidedText(word, Qt::ElideRight, qMax(0, width)));
            cutWord = true;
            ++next;
            break;
        }
        if (!line.isEmpty() && lines.size() < maxLines) {
            lines.append(line);
            line.clear();
        }
        result.complete = !cutWord && next >= words.size() && line.isEmpty();
        if (!result.complete && !lines.isEmpty() && !cutWord) {
            // The last line shows that the title goes on: words give way to "…".
            QString last = lines.takeLast();
            const int width = widthOf(lines.size());
            while (!last.isEmpty() && metrics.horizontalAdvance(last + Ellipsis) > width) {
                // Words are never cut: a last word without room for "…" gives way to it.
                const int blank = last.lastIndexOf(QLatin1Char(' '));
                last = blank > 0 ? last.left(blank) : QString();
            }
            if (!last.endsWith(Ellipsis))
                last += Ellipsis;
            lines.append(last);
        }
        for (const QString& shown : qAsConst(lines))
            result.shown += shown.size() - (shown.endsWith(Ellipsis) ? 1 : 0);
        result.text = lines.join(QChar::LineSeparator);
        *room = rect;
        return result;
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
    // False until the title is read from the task.
    bool titleRead = true;
    QPixmap alarmImage;
    QPixmap doneImage;
    int columnIndex = 1;
    int columnCount = 1;
    int mode = 0;
    // A block for the tasks that do not fit beside the others: how many, and which.
    int hiddenCount = 0;
    QVector<Tavix::Todo*> hidden;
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

// The block's title, read from its task the first time it is needed (through the
// caller's memo, else a memo of its own).
const QString& titleOf(TodoWidgetPrivate& d, TitleMemo* titles)
{
    if (!d.titleRead) {
        d.title = titles ? titles->titleOf(d.todo) : TitleMemo().titleOf(d.todo);
        d.titleRead = true;
    }
    return d.title;
}

// Everything a block's drawing depends on.
BlockLook lookOf(TodoWidgetPrivate& d, TitleMemo* titles = nullptr)
{
    BlockLook look;
    look.icon = shownIcon(d);
    // A block without a title shows the task's note; the leading line break keeps the
    // two apart.
    const QString& title = titleOf(d, titles);
    look.text = title.isEmpty() ? QLatin1Char('\n') + d.todo->note : title;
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

TodoWidget::TodoWidget(int mode, Tavix::Todo* todo, int columnIndex, int columnCount)
    : TodoWidget(mode, todo, QString(), columnIndex, columnCount)
{
    d->titleRead = !todo;
}

TodoWidget::TodoWidget(int mode, const QList<Tavix::Todo*>& hidden)
    : d(new TodoWidgetPrivate)
{
    d->mode = mode;
    d->hidden = hidden.toVector();
    d->hiddenCount = hidden.size();
}

TodoWidget::~TodoWidget() = default;

void TodoWidget::reset(int mode, Tavix::Todo* todo, int columnIndex, int columnCount)
{
    TodoWidgetPrivate& p = *d;
    p.todo = todo;
    p.title.clear();
    p.titleRead = !todo;
    p.mode = mode;
    p.columnIndex = columnIndex;
    p.columnCount = columnCount;
    p.hiddenCount = 0;
    p.hidden.clear();
    p.geometry = QRect();
    p.icon = Icon::Unknown;
    p.rendered = QPixmap();
    p.fitted.reset();
}

void TodoWidget::reset(int mode, const QVector<Tavix::Todo*>& hidden)
{
    reset(mode, nullptr, 1, 1);
    d->hidden = hidden;
    d->hiddenCount = hidden.size();
}

int TodoWidget::hiddenCount() const
{
    return d->hiddenCount;
}

QList<Tavix::Todo*> TodoWidget::hiddenTodos() const
{
    return QList<Tavix::Todo*>(d->hidden.cbegin(), d->hidden.cend());
}

QString TodoWidget::moreText(int hiddenCount)
{
    return QStringLiteral("+%1").arg(hiddenCount);
}

int TodoWidget::minimumHeight(int mode)
{
    // Asked for by every placing of every day: measured once per kind of column.
    static int heights[2] = {0, 0};
    int& height = heights[mode == 1 ? 1 : 0];
    if (height == 0)
        height = QFontMetrics(blockFont(mode)).height() + 2;
    return height;
}

int TodoWidget::minimumWidth(int mode)
{
    // A week column of a hundred pixels holds two blocks side by side. A day column's
    // blocks keep room for about ten letters of the smallest title font.
    if (mode == 1)
        return 45;
    static const int day = QFontMetrics(ThemeFont::font(SmallestReadablePoints)).averageCharWidth() * 10 + 7;
    return day;
}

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
    const BlockLook look = lookOf(*d);
    const FittedTitle* fitted = fittedTitle(look, d->title, d->todo->note);
    d->fitted.reset(new FittedTitle(*fitted));
}

QString TodoWidget::text() const
{
    if (d->hiddenCount > 0)
        return moreText(d->hiddenCount);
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
    if (d->hiddenCount > 0)
        return moreFont();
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
    TitleMemo titles;
    paint(painter, titles);
}

void TodoWidget::paint(QPainter& painter, TitleMemo& titles) const
{
    const QPixmap shown = picture(titles);
    if (!shown.isNull())
        painter.drawPixmap(d->geometry.topLeft(), shown);
}

qint64 TodoWidget::pictureKey() const
{
    return d->rendered.isNull() ? 0 : d->rendered.cacheKey();
}

QPixmap TodoWidget::picture(TitleMemo& titles) const
{
    if ((!d->todo && d->hiddenCount == 0) || d->geometry.isEmpty())
        return QPixmap();
    if (d->rendered.isNull()) {
        BlockLook look;
        if (d->hiddenCount > 0) {
            // Kept apart from the looks of titles by a text no title has.
            look.text = QChar(0) + moreText(d->hiddenCount);
            look.size = d->geometry.size();
            look.mode = d->mode;
        } else {
            look = lookOf(*d, &titles);
        }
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
    return d->rendered;
}

void TodoWidget::draw(QPainter& painter, const QPoint& at) const
{
    if (d->hiddenCount > 0) {
        drawMore(painter, at);
        return;
    }
    ensureLayout();
    const FittedTitle& fitted = *d->fitted;
    // Black words on the white box, without a shadow that would grey their strokes.
    static const QColor textColor(Qt::black);

    const QRect box(at, d->geometry.size());
    drawBox(painter, box);
    if (shownIcon(*d) == Icon::Done)
        painter.drawPixmap(fitted.iconRect.translated(at), d->doneImage);
    else if (shownIcon(*d) == Icon::Alarm)
        painter.drawPixmap(fitted.iconRect.translated(at), d->alarmImage);
    if (fitted.text.isEmpty())
        return;
    // The title, kept to its rectangle as a clipped drawText() would.
    const QRect textRect = fitted.textRect.translated(at);
    painter.save();
    painter.setFont(fitted.font);
    painter.setClipRect(textRect, Qt::IntersectClip);
    painter.setPen(textColor);
    painter.drawStaticText(at + fitted.origin, fitted.prepared);
    painter.restore();
}

void TodoWidget::drawBox(QPainter& painter, const QRect& box)
{
    // A white box inside a one-pixel grey frame.
    static const QColor fill(Qt::white);
    static const QColor border = fill.darker(170);
    painter.fillRect(box, border);
    painter.fillRect(box.adjusted(1, 1, -1, -1), fill);
}

void TodoWidget::drawMore(QPainter& painter, const QPoint& at) const
{
    const QRect box(at, d->geometry.size());
    painter.save();
    drawBox(painter, box);
    painter.setFont(moreFont());
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(1, 1, -1, -1), Qt::AlignHCenter | Qt::AlignTop, moreText(d->hiddenCount));
    painter.restore();
}

QFont TodoWidget::moreFont() const
{
    // The count is shown whole: a narrow block shows it smaller.
    QFont font = blockFont(d->mode);
    font.setBold(true);
    const QString text = moreText(d->hiddenCount);
    const int room = d->geometry.width() - 2;
    while (font.pointSize() > SmallestMorePoints && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

void TodoWidget::render(QPaintDevice* device) const
{
    QPainter painter(device);
    painter.translate(-d->geometry.topLeft());
    paint(painter);
}
