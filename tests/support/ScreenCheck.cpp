/*
 * Collects layout and legibility faults of a window as readable sentences, an empty list meaning
 * none were found. problems() joins the size check, the label check and the contrast check;
 * cutEntries() stands apart, since its caller must supply the entries and margins. Widths come
 * from font metrics, not from rendered pixels.
 */
#include "ScreenCheck.h"

#include "Contrast.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QLabel>
#include <QWidget>

namespace {

const int ScreenLong = 800;
const int ScreenShort = 480;

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

} // namespace

QStringList ScreenCheck::problems(QWidget* window)
{
    return oversized(window) + cutLabels(window) + Contrast::poorLabels(window);
}

QStringList ScreenCheck::oversized(QWidget* window)
{
    const QSize size = window->size();
    // The window must fit one orientation as a whole: 800 x 480 and 480 x 800 pass, but 600 x 600
    // fits neither.
    const bool landscape = size.width() <= ScreenLong && size.height() <= ScreenShort;
    const bool portrait = size.width() <= ScreenShort && size.height() <= ScreenLong;
    if (landscape || portrait)
        return {};
    return {QStringLiteral("%1 is %2 x %3, larger than the screen").arg(nameOf(window)).arg(size.width()).arg(size.height())};
}

QStringList ScreenCheck::cutLabels(QWidget* window)
{
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Wrapped text may break anywhere and rich text holds markup, so the width of the raw
        // string says nothing about them.
        if (!label->isVisibleTo(window) || label->wordWrap() || label->textFormat() == Qt::RichText
            || Qt::mightBeRichText(label->text()))
            continue;
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        // Lines are measured one by one, and the first that is too wide stands for the label.
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            const int width = metrics.horizontalAdvance(line);
            if (width > room.width()) {
                cut << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(nameOf(label), line).arg(width).arg(room.width());
                break;
            }
        }
    }
    return cut;
}

QStringList ScreenCheck::cutEntries(const QWidget* chooser, const QStringList& entries, int left, int right)
{
    QStringList cut;
    const QFontMetrics metrics(chooser->font());
    // A chooser 300 px wide with 100 left and 40 right has room for 160 px; an entry of 161 is
    // reported.
    const int room = chooser->width() - left - right;
    for (const QString& entry : entries) {
        const int width = metrics.horizontalAdvance(entry);
        if (width > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(nameOf(chooser), entry).arg(width).arg(room);
    }
    return cut;
}
