#include "RareValues.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace Tavix {

namespace {

// Open addressing with linear probing over a power-of-two array: a lookup reads one or
// two neighbouring slots instead of following a chain of separately allocated nodes. A
// removal shifts the following entries of its run back, so no slot is ever a tombstone.
class PointerTable
{
public:
    void* value(const void* key) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t at = slotOf(key);; at = next(at)) {
            if (m_slots[at].key == key)
                return m_slots[at].value;
            if (!m_slots[at].key)
                return nullptr;
        }
    }

    void insert(const void* key, void* value)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            resize(m_slots.empty() ? MinimumSlots : m_slots.size() * 2);
        size_t at = slotOf(key);
        while (m_slots[at].key && m_slots[at].key != key)
            at = next(at);
        if (!m_slots[at].key)
            ++m_size;
        m_slots[at] = Slot{key, value};
    }

    void remove(const void* key)
    {
        if (take(key) && m_slots.size() > MinimumSlots && m_size * 8 < m_slots.size())
            resize(m_slots.size() / 2);
    }

    // Removes every key, then gives the table the size that suits what is left.
    void removeAll(const std::vector<const void*>& keys)
    {
        for (const void* key : keys)
            take(key);
        if (m_size == 0) {
            std::vector<Slot>().swap(m_slots);
            m_bits = 0;
            return;
        }
        size_t fitting = MinimumSlots;
        while (fitting < m_size * 4)
            fitting *= 2;
        if (fitting < m_slots.size())
            resize(fitting);
    }

    size_t size() const { return m_size; }

private:
    struct Slot
    {
        const void* key = nullptr;
        void* value = nullptr;
    };
    static constexpr size_t MinimumSlots = 64;

    // Removes the key's entry, keeping the table's size; false when it held none.
    bool take(const void* key)
    {
        if (m_slots.empty())
            return false;
        size_t at = slotOf(key);
        while (m_slots[at].key != key) {
            if (!m_slots[at].key)
                return false;
            at = next(at);
        }
        // Moves back each later entry of the run that may not stay beyond the hole.
        size_t hole = at;
        for (size_t scan = next(hole); m_slots[scan].key; scan = next(scan)) {
            const size_t home = slotOf(m_slots[scan].key);
            const bool staysAfterHole = hole <= scan ? (home > hole && home <= scan) : (home > hole || home <= scan);
            if (!staysAfterHole) {
                m_slots[hole] = m_slots[scan];
                hole = scan;
            }
        }
        m_slots[hole] = Slot{};
        --m_size;
        return true;
    }

    size_t slotOf(const void* key) const
    {
        // Fibonacci hashing: members of records side by side differ in their low bits.
        return size_t((quintptr(key) * quintptr(0x9E3779B97F4A7C15ull)) >> (64 - m_bits));
    }
    size_t next(size_t at) const { return (at + 1) & (m_slots.size() - 1); }

    void resize(size_t slotCount)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(slotCount, Slot{});
        m_bits = 0;
        while ((size_t(1) << m_bits) < slotCount)
            ++m_bits;
        m_size = 0;
        for (const Slot& slot : old) {
            if (slot.key)
                insert(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
    int m_bits = 0;
};

struct Tables
{
    // A standard mutex, which the thread sanitizer sees taken and given back.
    std::mutex mutex;
    PointerTable pointers;
    QHash<const void*, QString> texts;
};

// Never destroyed: a record may still be freed while the program's statics are.
Tables& tables()
{
    static Tables* const instance = new Tables;
    return *instance;
}

// Runs use on the tables under their lock.
template<typename Use>
auto locked(Use use)
{
    Tables& all = tables();
    const std::lock_guard<std::mutex> lock(all.mutex);
    return use(all);
}

} // namespace

void* RareValues::pointer(const void* member)
{
    return locked([member](Tables& all) { return all.pointers.value(member); });
}

void RareValues::setPointer(const void* member, void* value)
{
    locked([member, value](Tables& all) { all.pointers.insert(member, value); });
}

void RareValues::removePointer(const void* member)
{
    locked([member](Tables& all) { all.pointers.remove(member); });
}

void RareValues::removePointers(const std::vector<const void*>& members)
{
    if (!members.empty())
        locked([&members](Tables& all) { all.pointers.removeAll(members); });
}

QString RareValues::text(const void* member)
{
    return locked([member](Tables& all) { return all.texts.value(member); });
}

void RareValues::setText(const void* member, const QString& value)
{
    locked([member, &value](Tables& all) { all.texts.insert(member, value); });
}

void RareValues::removeText(const void* member)
{
    locked([member](Tables& all) { all.texts.remove(member); });
}

int RareValues::count()
{
    return locked([](Tables& all) { return int(all.pointers.size()) + all.texts.size(); });
}

} // namespace Tavix
