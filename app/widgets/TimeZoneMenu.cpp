/*
 * Fills a chooser with a fixed table of zones and translates between rows, zone texts and hhmm
 * offsets. The items of the base class and m_offsets run in parallel: the row of an item is the
 * index of its offset. Selecting by text or by offset finds a row and makes it current; the base
 * class's index signal is turned into a signal that carries the offset.
 */
#include "TimeZoneMenu.h"

#include "ThemeEngine.h"

#include <QFontMetrics>

namespace {

// The offset is hours and minutes written side by side, not a count of minutes, so it is fit for
// lookup but not for arithmetic: 545 stands for 345 minutes. The text must carry the same offset
// in its parentheses, because setTimeZone searches the text.
struct Zone {
    int offset;
    const char* text;
};

// The macro only marks the texts for translation; the constructor translates them with tr(). Its
// context must stay the class name, or tr() would not find the translations.
const Zone zones[] = {
    {-1200, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-12:00) Eniwetok, Kwajalein")},
    {-1100, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-11:00) Midway Island, Samoa")},
    {-1000, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-10:00) Hawaii")},
    {-900, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-09:00) Alaska")},
    {-800, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-08:00) Pacific Time (US, Canada)")},
    {-700, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-07:00) Mountain Time (US, Canada)")},
    {-600, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-06:00) Central Time (US, Canada)")},
    {-500, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-05:00) Eastern Time (US, Canada)")},
    {-400, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-04:00) Atlantic Time (Canada)")},
    {-330, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-03:30) Newfoundland")},
    {-300, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-03:00) Brazil, Buenos Aires, Georgetown")},
    {-200, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-02:00) Mid-Atlantic")},
    {-100, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC-01:00) Azores, Cape Verde Islands")},
    {0, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC) Western Europe Time, London")},
    {100, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+01:00) Brussels, Copenhagen")},
    {200, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+02:00) Kaliningrad, South Africa")},
    {300, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+03:00) Baghdad, Riyadh, Moscow")},
    {330, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+03:30) Tehran")},
    {400, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+04:00) Abu Dhabi, Muscat, Baku")},
    {430, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+04:30) Kabul")},
    {500, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+05:00) Ekaterinburg, Islamabad")},
    {530, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+05:30) Bombay, Calcutta, Madras")},
    {545, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+05:45) Kathmandu")},
    {600, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+06:00) Almaty, Dhaka, Colombo")},
    {700, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+07:00) Bangkok, Hanoi, Jakarta")},
    {800, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+08:00) Beijing, Perth, Singapore")},
    {900, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+09:00) Tokyo, Seoul, Osaka")},
    {930, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+09:30) Adelaide, Darwin")},
    {1000, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+10:00) Eastern Australia, Guam")},
    {1100, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+11:00) Magadan, Solomon Islands")},
    {1200, QT_TRANSLATE_NOOP("TimeZoneMenu", "(UTC+12:00) Auckland, Wellington")},
};

// The height of the chooser look's slices.
const int ChooserHeight = 56;

} // namespace

TimeZoneMenu::TimeZoneMenu(QWidget* parent)
    : TextureButton(parent)
{
    clearItems();
    m_offsets.clear();
    // The slot has the same name as the base class's signal and hides it in this class, hence the
    // explicit TextureButton:: on the signal.
    connect(this, &TextureButton::currentIndexChanged, this, &TimeZoneMenu::currentIndexChanged);
    setTextMargin(12);
    setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const Zone& zone : zones) {
        addItem(tr(zone.text));
        // The offset follows its item, so while addItem runs the new row has no offset yet. The
        // range check in currentIndexChanged covers an index that arrives in that moment.
        m_offsets.append(zone.offset);
    }
}

void TimeZoneMenu::currentIndexChanged(int index)
{
    if (m_offsets.isEmpty() || index < 0 || index >= m_offsets.size())
        return;
    emit currentTimeZoneChanged(m_offsets.at(index));
}

void TimeZoneMenu::setTimeZone(const QString& zone)
{
    // The UTC row has no "+00:00" in its text, and a bare "UTC" occurs in each row, so it would
    // match the first one, UTC-12:00. With the parentheses, "(UTC)" fits only the London row.
    const bool utc = zone == QLatin1String("+00:00") || zone == QLatin1String("UTC");
    const QString wanted = utc ? QStringLiteral("(UTC)") : zone;
    const QStringList texts = items();
    for (int row = 0; row < texts.size(); ++row) {
        if (texts.at(row).contains(wanted)) {
            setCurrentIndex(row);
            return;
        }
    }
}

// Takes the same hhmm form as the table: 530 selects UTC+05:30, while 330 selects Tehran and -330
// Newfoundland.
void TimeZoneMenu::setTimeZoneOffset(int hhmm)
{
    const int row = m_offsets.indexOf(hhmm);
    if (row >= 0)
        setCurrentIndex(row);
}

int TimeZoneMenu::timeZoneOffset() const
{
    const int row = currentIndex();
    // No zone in the table has the offset -1, so it cannot be mistaken for one; 0 could not serve,
    // as it is UTC.
    return row >= 0 && row < m_offsets.size() ? m_offsets.at(row) : -1;
}

QSize TimeZoneMenu::sizeHint() const
{
    return minimumSizeHint();
}

// Measures the translated texts in the current font, so the result changes with the font and the
// text margin. Set both before relying on it, as TimeZoneDialog does for its minimum width.
QSize TimeZoneMenu::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    int longest = 0;
    for (const QString& zone : items())
        longest = qMax(longest, metrics.horizontalAdvance(zone));
    const int end = ThemeEngine::instance()->pixmap(QStringLiteral("ComboBoxEndNormal")).width();
    // With a margin of 12, a longest text of 300 and an end slice of 40 pixels, the width is 12 +
    // 2 + 300 + 40 = 354. A missing slice counts as 0.
    return QSize(textMargin() + 2 + longest + end, ChooserHeight);
}
