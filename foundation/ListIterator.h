#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace Common {

// A node of the ring that Common::list keeps: links first, then the element in place.
template <class T>
struct ListNode {
    ListNode *next;
    ListNode *previous;
    T element;
};

// A position in a Common::list: one node pointer, null when default-made. It stays valid until
// its node is erased; stepping past the last element reaches the sentinel (the end position), and
// one step more the first element again.
template <class T, class Ref, class Ptr>
class ListIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Ptr;
    using reference = Ref;
    using Node = ListNode<T>;

    ListIterator() : node_(nullptr) {}
    explicit ListIterator(Node *node) : node_(node) {}
    // A mutable position converts to a read-only one, not the other way round.
    template <class R, class P>
    requires(!std::is_same_v<P, Ptr> && std::is_convertible_v<P, Ptr>) ListIterator(const ListIterator<T, R, P> &other)
        : node_(other.get())
    {
    }

    Node *get() const { return node_; }
    Ref operator*() const { return node_->element; }
    Ptr operator->() const { return &node_->element; }

    ListIterator &operator++()
    {
        node_ = node_->next;
        return *this;
    }
    ListIterator operator++(int)
    {
        ListIterator old = *this;
        node_ = node_->next;
        return old;
    }
    ListIterator &operator--()
    {
        node_ = node_->previous;
        return *this;
    }
    ListIterator operator--(int)
    {
        ListIterator old = *this;
        node_ = node_->previous;
        return old;
    }

    bool operator==(const ListIterator &other) const { return node_ == other.node_; }

private:
    Node *node_;
};

} // namespace Common
