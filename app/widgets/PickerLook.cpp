#include "PickerLook.h"

#include "ThemeFont.h"

#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QStyledItemDelegate>

namespace {

// Rows of at least a finger's height, as narrow as the list so that long entries elide.
class PickerRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return QSize(1, qMax(PickerLook::RowHeight, natural.height()));
    }
};

const char* const ListStyleSheet =
    // No frame and no padding, also where a dialog's look gives its lists both: the rows
    // fill the list, so a list as high as its rows shows them all.
    "QListView {border: none; outline: none; padding: 0px; }"
    "QListView::item {padding: 0px 16px; border-bottom: 1px solid rgba(255, 255, 255, 40); }"
    "QListView::item:selected {background-color: rgb(255, 168, 0); color: rgb(42, 22, 0); }";

const char* const MenuStyleSheet = "QMenu {background-color: rgb(22, 28, 36); border: 1px solid rgb(140, 151, 167); }"
                                   "QMenu::item {color: rgb(235, 238, 242); padding: 22px 40px; min-width: 240px; }"
                                   "QMenu::item:selected {background-color: rgb(255, 168, 0); color: rgb(42, 22, 0); }";

} // namespace

namespace PickerLook {

void applyTo(QListView* list)
{
    list->setFont(ThemeFont::font(PointSize));
    list->setItemDelegate(new PickerRowDelegate(list));
    list->setStyleSheet(QString::fromLatin1(ListStyleSheet));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
    list->setUniformItemSizes(true);
}

void applyTo(QMenu* menu)
{
    menu->setFont(ThemeFont::font(PointSize));
    menu->setStyleSheet(QString::fromLatin1(MenuStyleSheet));
}

void fitWindow(QWidget* window, QListWidget* list)
{
    int rows = 0;
    int firstShown = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isHidden())
            continue;
        ++rows;
        if (firstShown < 0)
            firstShown = i;
    }
    list->ensurePolished();
    const int row = firstShown < 0 ? RowHeight : qMax(RowHeight, list->sizeHintForRow(firstShown));
    // What the list takes beside its rows: its frame, as its look draws it.
    const int frame = list->height() - list->maximumViewportSize().height();
    // Whole rows only: a list too long for the window shows as many whole rows as fit, so
    // that scrolled to its end it shows the last row whole.
    const int shown = qBound(1, rows, (MaxHeight - frame) / row);
    // The list fills its window edge to edge (a margin would only cost a row), and may be
    // as low as one row. The window's least size follows before it is resized.
    list->setMinimumHeight(row + frame);
    if (QLayout* layout = window->layout()) {
        layout->setContentsMargins(QMargins());
        layout->activate();
    }
    window->resize(Width, shown * row + frame);
}

} // namespace PickerLook
