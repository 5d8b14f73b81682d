#ifndef TAVIX_RAREPOINTER_H
#define TAVIX_RAREPOINTER_H

#include "RareValues.h"

namespace Tavix {

// A record's pointer member that stays null in nearly every record, such as the parent
// that a deleted record remembers for its undelete. It takes one byte in the record, which
// tells whether a pointer is set; the pointer itself is kept in RareValues. Reading a null
// one takes no lock. Reads and writes like the plain pointer it stands for.
template<typename T>
class RarePointer
{
public:
    RarePointer() = default;
    RarePointer(const RarePointer&) = delete;
    RarePointer& operator=(const RarePointer&) = delete;
    ~RarePointer() { *this = nullptr; }

    RarePointer& operator=(T* pointer)
    {
        if (pointer) {
            RareValues::setPointer(this, pointer);
            m_set = true;
        } else if (m_set) {
            RareValues::removePointer(this);
            m_set = false;
        }
        return *this;
    }

    // Sets the pointer null and adds this member to those whose entries
    // RareValues::removePointers() is to remove, which the caller does next.
    void clearInto(std::vector<const void*>& members)
    {
        if (m_set) {
            members.push_back(this);
            m_set = false;
        }
    }

    T* get() const { return m_set ? static_cast<T*>(RareValues::pointer(this)) : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    bool m_set = false;
};

} // namespace Tavix

#endif
