#include "TaskSorter.h"

#include "SortType.h"
#include "Todo.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace Tavix {

namespace {

using Keyed = std::vector<std::pair<quint64, Todo*>>;

// A stable least-significant-digit radix sort on the keys: linear in the number of
// tasks, where a comparison sort would grow by n log n. buffer is scratch space.
void radixSort(Keyed& items, Keyed& buffer)
{
    quint64 highest = 0;
    for (const auto& item : items)
        highest |= item.first;
    constexpr int digitBits = 11;
    constexpr size_t buckets = size_t(1) << digitBits;
    buffer.resize(items.size());
    std::array<size_t, buckets> counts;
    for (int shift = 0; shift < 64 && (highest >> shift) != 0; shift += digitBits) {
        counts.fill(0);
        for (const auto& item : items)
            ++counts[(item.first >> shift) & (buckets - 1)];
        size_t position = 0;
        for (size_t& count : counts) {
            const size_t here = count;
            count = position;
            position += here;
        }
        for (const auto& item : items)
            buffer[counts[(item.first >> shift) & (buckets - 1)]++] = item;
        items.swap(buffer);
    }
}

// Scratch space of the sorts by date, shared by every thread: a list of tens of thousands
// of tasks would otherwise take fresh pages from the system on every sort, and a copy kept
// per thread would hold megabytes for each worker that once sorted. A sort that finds it
// in use takes its own for once. It is never destroyed, so that a worker still sorting
// while the program ends finds it.
struct SortScratch
{
    std::mutex mutex;
    Keyed keyed;
    Keyed buffer;
};

SortScratch& sortScratch()
{
    static SortScratch* const scratch = new SortScratch;
    return *scratch;
}

// Sorts by a stored date, earliest first or latest first; equal dates keep their order.
// Stored dates are UTC, so their instants order local times as well, with no zone look-up.
void sortByInstant(QList<Todo*>& tasks, QDateTime Todo::*date, bool latestFirst)
{
    const int count = tasks.size();
    if (count < 2)
        return;
    SortScratch& shared = sortScratch();
    const std::unique_lock<std::mutex> sharing(shared.mutex, std::try_to_lock);
    Keyed ownKeyed;
    Keyed ownBuffer;
    Keyed& keyed = sharing.owns_lock() ? shared.keyed : ownKeyed;
    Keyed& buffer = sharing.owns_lock() ? shared.buffer : ownBuffer;
    keyed.resize(size_t(count));
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 greatest = std::numeric_limits<qint64>::min();
    // A large store does not fit the cache: fetch each task's date a little ahead of use.
    constexpr int ahead = 64;
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            __builtin_prefetch(&(tasks.at(i + ahead)->*date), 0, 3);
        Todo* task = tasks.at(i);
        // An unreadable date comes before every other, as an invalid QDateTime compares.
        const QDateTime& value = task->*date;
        const qint64 key = value.isValid() ? value.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        lowest = std::min(lowest, key);
        greatest = std::max(greatest, key);
        keyed[size_t(i)] = {quint64(key), task};
    }
    for (auto& item : keyed) {
        const qint64 key = qint64(item.first);
        item.first = latestFirst ? quint64(greatest) - quint64(key) : quint64(key) - quint64(lowest);
    }
    radixSort(keyed, buffer);
    for (int i = 0; i < count; ++i)
        tasks[i] = keyed[size_t(i)].second;
}

// Titles compared from a position on, as QString compares them: by UTF-16 code unit, a
// title that ends first coming first.
struct TitleOrder
{
    const std::vector<QString>& titles;
    bool descending;

    bool operator()(quint32 a, quint32 b) const
    {
        return descending ? titles[b] < titles[a] : titles[a] < titles[b];
    }
};

// Four UTF-16 units of a title from a position on, the first in the highest 16 bits; a
// unit past the end reads as 0. Where two titles' keys differ, their titles differ the
// same way: at the first unit that differs either both go on, or the lower one ended (and
// is a prefix of the other). Equal keys say nothing yet about the rest.
quint64 chunkOf(const QString& title, int at)
{
    const int size = title.size();
    const ushort* units = title.utf16();
    quint64 key = 0;
    for (int i = at; i < at + 4; ++i)
        key = (key << 16) | (i < size ? units[i] : 0u);
    return key;
}

struct TitleItem
{
    quint64 key;
    quint32 index; // into the titles and the tasks
};

// Below this many titles a range is sorted by comparing whole titles.
constexpr size_t ComparedRange = 48;

// Sorts items[begin, end), whose titles agree on their first `at` units, stably: by the
// next four units with a radix sort, then each run of equal units from the four after
// them. The work grows with the units that tell the titles apart, not with n log n
// comparisons, each of which would walk two titles' common beginning again.
void sortTitleRange(std::vector<TitleItem>& items, size_t begin, size_t end, int at, const TitleOrder& order,
                    std::vector<TitleItem>& buffer)
{
    if (end - begin < 2)
        return;
    if (end - begin < ComparedRange) {
        std::stable_sort(items.begin() + std::ptrdiff_t(begin), items.begin() + std::ptrdiff_t(end),
                         [&order](const TitleItem& a, const TitleItem& b) { return order(a.index, b.index); });
        return;
    }
    quint64 lowest = std::numeric_limits<quint64>::max();
    quint64 varying = 0;
    for (size_t i = begin; i < end; ++i) {
        TitleItem& item = items[i];
        const quint64 chunk = chunkOf(order.titles[item.index], at);
        item.key = order.descending ? ~chunk : chunk;
        lowest = std::min(lowest, item.key);
        varying |= item.key ^ items[begin].key;
    }
    if (varying != 0) {
        // Only the bits that differ between the keys are sorted on.
        const int low = __builtin_ctzll(varying);
        quint64 highest = 0;
        for (size_t i = begin; i < end; ++i) {
            TitleItem& item = items[i];
            item.key = (item.key - lowest) >> low;
            highest |= item.key;
        }
        constexpr int digitBits = 11;
        constexpr size_t buckets = size_t(1) << digitBits;
        std::array<size_t, buckets> counts;
        buffer.resize(end - begin);
        for (int shift = 0; shift < 64 && (highest >> shift) != 0; shift += digitBits) {
            counts.fill(0);
            for (size_t i = begin; i < end; ++i)
                ++counts[(items[i].key >> shift) & (buckets - 1)];
            size_t position = 0;
            for (size_t& count : counts) {
                const size_t here = count;
                count = position;
                position += here;
            }
            for (size_t i = begin; i < end; ++i)
                buffer[counts[(items[i].key >> shift) & (buckets - 1)]++] = items[i];
            std::copy(buffer.begin(), buffer.begin() + std::ptrdiff_t(end - begin),
                      items.begin() + std::ptrdiff_t(begin));
        }
    }
    // Each run of equal keys: titles that all go on past these units are sorted on the next
    // ones; a run with an end (or a 0 unit) among them compares whole titles.
    for (size_t first = begin; first < end;) {
        size_t last = first + 1;
        while (last < end && items[last].key == items[first].key)
            ++last;
        if (last - first > 1) {
            const QString& sample = order.titles[items[first].index];
            if (sample.size() > at + 3 && sample.at(at + 3).unicode() != 0) {
                sortTitleRange(items, first, last, at + 4, order, buffer);
            } else {
                std::stable_sort(items.begin() + std::ptrdiff_t(first), items.begin() + std::ptrdiff_t(last),
                                 [&order](const TitleItem& a, const TitleItem& b) { return order(a.index, b.index); });
            }
        }
        first = last;
    }
}

// Sorts by title, computing each one once; equal titles keep their order.
void sortByTitle(QList<Todo*>& tasks, const TaskSorter::TitleFunction& titleOf, bool descending)
{
    const size_t count = size_t(tasks.size());
    if (count < 2)
        return;
    std::vector<QString> titles;
    titles.reserve(count);
    std::vector<TitleItem> items(count);
    for (size_t i = 0; i < count; ++i) {
        titles.push_back(titleOf(tasks.at(int(i))));
        items[i] = {0, quint32(i)};
    }
    const std::vector<Todo*> original(tasks.cbegin(), tasks.cend());
    std::vector<TitleItem> buffer;
    sortTitleRange(items, 0, count, 0, TitleOrder{titles, descending}, buffer);
    for (size_t i = 0; i < count; ++i)
        tasks[int(i)] = original[items[i].index];
}

} // namespace

void TaskSorter::releaseScratch()
{
    SortScratch& shared = sortScratch();
    const std::lock_guard<std::mutex> sharing(shared.mutex);
    Keyed().swap(shared.keyed);
    Keyed().swap(shared.buffer);
}

QString TaskSorter::title(const Todo* task)
{
    return task->readableFormatString();
}

void TaskSorter::sort(QList<Todo*>& tasks, int order, const TitleFunction& titleOf)
{
    switch (order) {
    case SortType::CreationDateDesc:
        sortByInstant(tasks, &Todo::creation_date, true);
        break;
    case SortType::CreationDateAsc:
        sortByInstant(tasks, &Todo::creation_date, false);
        break;
    case SortType::StartDateDesc:
        sortByInstant(tasks, &Todo::start_date, true);
        break;
    case SortType::StartDateAsc:
        sortByInstant(tasks, &Todo::start_date, false);
        break;
    case SortType::AlphabeticallyDesc:
    case SortType::AlphabeticallyAsc:
        sortByTitle(tasks, titleOf ? titleOf : TitleFunction(&TaskSorter::title),
                    order == SortType::AlphabeticallyDesc);
        break;
    default:
        break;
    }
}

} // namespace Tavix
