#pragma once

#include "foundation/Convertible.h"
#include "foundation/DefaultAllocator.h"
#include "foundation/List.h"
#include "foundation/Pair.h"

#include <functional>

namespace Common {

// The library's associative container: pairs kept in one list in strictly ascending key order,
// searched from the front, with a one-entry cache of the last looked-up key that remembers misses
// too, so a find followed by an insert or a read walks once. Inserting a present key overwrites
// its value. Lookups write the cache, so even readers of a shared map need its owner's lock.
template <class K, class V, class Allocator = DefaultAllocator>
class map : public Convertible {
public:
    using value_type = pair<K, V>;
    using Entries = list<value_type, Allocator>;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    map() : cacheValid_(false), cachedKey_(), cachedNode_(entries_.end().get()) {}
    map(const map &other)
        : entries_(other.entries_), cacheValid_(false), cachedKey_(), cachedNode_(entries_.end().get())
    {
    }
    map &operator=(const map &other)
    {
        if (this == &other)
            return *this;
        cacheValid_ = false;
        entries_ = other.entries_;
        return *this;
    }

    iterator begin() { return entries_.begin(); }
    const_iterator begin() const { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    unsigned size() const { return entries_.size(); }
    void clear()
    {
        cacheValid_ = false;
        entries_.clear();
    }

    iterator find(const K &key) { return iterator(lookup(key)); }
    const_iterator find(const K &key) const { return const_iterator(lookup(key)); }

    // (position, true) for a new entry; (its position, false) when the key was present and its
    // value has been overwritten.
    pair<iterator, bool> insert(const value_type &entry)
    {
        iterator found = find(entry.first);
        if (found != end()) {
            found->second = entry.second;
            return pair<iterator, bool>(found, false);
        }
        iterator position = begin();
        while (position != end() && std::less<K>()(position->first, entry.first))
            ++position;
        iterator made = entries_.insert(position, entry);
        remember(entry.first, made.get());
        return pair<iterator, bool>(made, true);
    }

    V &operator[](const K &key)
    {
        iterator found = find(key);
        if (found == end())
            found = insert(value_type(key, V())).first;
        return found->second;
    }

    unsigned erase(const K &key)
    {
        iterator found = find(key);
        if (found == end())
            return 0;
        remember(key, entries_.end().get());
        entries_.erase(found);
        return 1;
    }

private:
    using Node = typename iterator::Node;

    Node *lookup(const K &key) const
    {
        if (cacheValid_ && std::equal_to<K>()(cachedKey_, key))
            return cachedNode_;
        const_iterator position = entries_.begin();
        while (position != entries_.end() && !std::equal_to<K>()(position->first, key))
            ++position;
        remember(key, position.get());
        return position.get();
    }
    void remember(const K &key, Node *node) const
    {
        cacheValid_ = false;
        cachedKey_ = key;
        cachedNode_ = node;
        cacheValid_ = true;
    }

    Entries entries_;
    mutable bool cacheValid_;
    mutable K cachedKey_;
    mutable Node *cachedNode_;
};

} // namespace Common
