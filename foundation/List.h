#pragma once

#include "foundation/DefaultAllocator.h"
#include "foundation/ListIterator.h"

#include <new>
#include <utility>

namespace Common {

// The library's sequence: a circular doubly linked ring through a sentinel node that is made on
// first use (even by read-only calls such as begin or size on a constant list). The sentinel holds
// a default element, which is what dereferencing the end position yields. Every element costs one
// allocation; size walks the ring. Not locked: shared lists are used under their owner's lock.
template <class T, class Allocator = DefaultAllocator>
class list {
public:
    using value_type = T;
    using iterator = ListIterator<T, T &, T *>;
    using const_iterator = ListIterator<T, const T &, const T *>;

    list() : sentinel_(nullptr), created_(false) {}
    list(const list &other) : list() { insert(end(), other.begin(), other.end()); }
    list &operator=(const list &other)
    {
        if (this == &other)
            return *this;
        clear();
        insert(end(), other.begin(), other.end());
        return *this;
    }
    ~list()
    {
        clear();
        destroyNode(sentinel_);
    }

    iterator begin() { return iterator(sentinel()->next); }
    const_iterator begin() const { return const_iterator(sentinel()->next); }
    iterator end() { return iterator(sentinel()); }
    const_iterator end() const { return const_iterator(sentinel()); }
    bool empty() const { return sentinel()->next == sentinel(); }
    unsigned size() const
    {
        unsigned n = 0;
        for (const_iterator it = begin(); it != end(); ++it)
            ++n;
        return n;
    }

    // Links a copy of the value just before the position and returns the copy's position.
    iterator insert(iterator position, const T &value)
    {
        Node *node = makeNode(value);
        Node *after = position.get();
        node->next = after;
        node->previous = after->previous;
        after->previous->next = node;
        after->previous = node;
        return iterator(node);
    }
    template <class InputIterator>
    void insert(iterator position, InputIterator first, InputIterator last)
    {
        for (; first != last; ++first)
            insert(position, *first);
    }
    iterator push_back(const T &value) { return insert(end(), value); }

    // The end position may not be erased.
    iterator erase(iterator position)
    {
        Node *node = position.get();
        Node *next = node->next;
        node->previous->next = next;
        next->previous = node->previous;
        destroyNode(node);
        return iterator(next);
    }
    iterator pop_front() { return erase(begin()); }
    void clear()
    {
        Node *ring = sentinel();
        for (Node *node = ring->next; node != ring;) {
            Node *next = node->next;
            destroyNode(node);
            node = next;
        }
        ring->next = ring;
        ring->previous = ring;
    }
    void remove(const T &value)
    {
        // The value may be one of these elements, erased along the way: compare with a copy.
        const T kept = value;
        for (iterator it = begin(); it != end();) {
            if (*it == kept)
                it = erase(it);
            else
                ++it;
        }
    }

private:
    using Node = ListNode<T>;

    // The sentinel counts as made only once its node exists and is linked to itself.
    Node *sentinel() const
    {
        if (created_)
            return sentinel_;
        Node *node = makeNode(T());
        node->next = node;
        node->previous = node;
        sentinel_ = node;
        created_ = true;
        return sentinel_;
    }
    Node *makeNode(const T &value) const
    {
        void *memory = allocator_.allocate(sizeof(Node));
        try {
            return new (memory) Node{nullptr, nullptr, value};
        } catch (...) {
            allocator_.deallocate(memory);
            throw;
        }
    }
    void destroyNode(Node *node) const
    {
        if (node == nullptr)
            return;
        node->~Node();
        allocator_.deallocate(node);
    }

    mutable Node *sentinel_;
    mutable bool created_;
    [[no_unique_address]] mutable Allocator allocator_;
};

// The first position in [first, last) whose element equals the value, else last.
template <class Iterator, class T>
Iterator find(Iterator first, Iterator last, const T &value)
{
    for (; first != last; ++first) {
        if (*first == value)
            return first;
    }
    return last;
}

// Exchange sort over the element values; the nodes stay in place. Each pass stops one element
// earlier, so n elements cost exactly n(n-1)/2 calls of the ordering object whatever their order.
// Not stable: a pair the ordering does not put first-before-second is exchanged, equal ones too,
// and callers rely on that.
template <class Iterator, class Order>
void sort(Iterator first, Iterator last, Order order)
{
    unsigned n = 0;
    for (Iterator it = first; it != last; ++it)
        ++n;
    for (; n > 1; --n) {
        Iterator a = first;
        Iterator b = first;
        ++b;
        for (unsigned k = 1; k < n; ++k, ++a, ++b) {
            if (!order(*a, *b)) {
                using std::swap;
                swap(*a, *b);
            }
        }
    }
}

} // namespace Common
