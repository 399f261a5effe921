// Stand-in for the class library's typed array CArray<TYPE, ARG_TYPE>, indexed from 0.
#pragma once

#include <cstddef>
#include <vector>

// A growable array kept in a std::vector and indexed by int from 0. ArgT is the parameter type of
// Add, SetAt and InsertAt; by default it is a const reference, so each of these stores a copy of
// the item. Sizes and indices are turned into int by a cast.
template <class T, class ArgT = const T&>
class CArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return items_.empty(); }
    // Gives -1 for an empty array, so a loop from 0 up to GetUpperBound() inclusive runs no times.
    int GetUpperBound() const { return GetSize() - 1; }

    int Add(ArgT item)
    {
        items_.push_back(item);
        // The index of the new item is the old size: 0 after the first Add, 1 after the second.
        return GetSize() - 1;
    }
    const T& GetAt(int index) const { return items_[static_cast<std::size_t>(index)]; }
    T& ElementAt(int index) { return items_[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return GetAt(index); }
    T& operator[](int index) { return ElementAt(index); }
    void SetAt(int index, ArgT item) { items_[static_cast<std::size_t>(index)] = item; }
    // A zero or negative size empties the array. Growing adds value-initialised items, as
    // vector::resize does.
    void SetSize(int size) { items_.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }
    void InsertAt(int index, ArgT item) { items_.insert(items_.begin() + index, item); }
    // Erases the items index..index+count-1. Both ends are used as given, so the range must lie
    // within the array.
    void RemoveAt(int index, int count = 1) { items_.erase(items_.begin() + index, items_.begin() + index + count); }
    void RemoveAll() { items_.clear(); }
    void Copy(const CArray& other) { items_ = other.items_; }
    void Append(const CArray& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }
    T* GetData() { return items_.data(); }
    const T* GetData() const { return items_.data(); }

    // Only const iterators are offered, so a range-for can read the items but not change them.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};
