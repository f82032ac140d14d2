#pragma once
// TMyList, a list that owns its items and checks every index, and TListOfPairOfStrings, a key/value
// list kept in ascending key order so that a key is found by binary search. Misuse is reported
// through the messenger and answered with a neutral result, never an exception.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The checks of TMyList that do not depend on the item type; each reports the misuse it finds.
class TMyListChecks {
protected:
    explicit TMyListChecks(std::string ID) : fID(std::move(ID)) {}

    static bool InsertAllowed(bool HasItem, int Index, int Count);
    bool GetAllowed(int Index, int Count) const;
    static void ReportNoItem();
    static bool DeleteAllowed(int Index, int Count);
    static bool SortAllowed(bool HasCompare);

    // Names the list in messages.
    std::string fID;
};

template <typename T> class TMyList : private TMyListChecks {
public:
    // Negative, zero or positive as the first item sorts before, with or after the second.
    using TCompare = std::function<int(const T&, const T&)>;

    explicit TMyList(std::string ID = "") : TMyListChecks(std::move(ID)) {}
    TMyList(const TMyList&) = delete;
    TMyList& operator=(const TMyList&) = delete;

    int GetCount() const { return static_cast<int>(fList.size()); }

    // The item at Index (0-based), still owned by the list; null, with messages, out of range.
    T* GetItem(int Index) const {
        if (!GetAllowed(Index, GetCount())) {
            ReportNoItem();
            return nullptr;
        }
        return fList[static_cast<size_t>(Index)].get();
    }

    // Takes Item over so that it ends at Index (Index = count appends). A refused item is not
    // moved from: it stays with the caller.
    bool Insert(int Index, std::unique_ptr<T>&& Item) {
        if (!InsertAllowed(Item != nullptr, Index, GetCount())) {
            return false;
        }
        fList.insert(fList.begin() + Index, std::move(Item));
        return true;
    }

    // Removes the item at Index without freeing it and hands it back; null for a bad index.
    std::unique_ptr<T> Delete(int Index) {
        if (!DeleteAllowed(Index, GetCount())) {
            return nullptr;
        }
        std::unique_ptr<T> item = std::move(fList[static_cast<size_t>(Index)]);
        fList.erase(fList.begin() + Index);
        return item;
    }

    // A stable merge sort: a comparison that is not a consistent order (items of mixed kinds) then
    // gives some order, but can never make the sort run past the list.
    void Sort(const TCompare& TheCmp) {
        if (!SortAllowed(static_cast<bool>(TheCmp))) {
            return;
        }
        std::stable_sort(fList.begin(), fList.end(),
                         [&TheCmp](const std::unique_ptr<T>& A, const std::unique_ptr<T>& B) {
                             return TheCmp(*A, *B) < 0;
                         });
    }

    void ClearAndFreeEachObject() { fList.clear(); }

protected:
    // Unchecked access for descendants that have checked the index themselves.
    const T& At(int Index) const { return *fList[static_cast<size_t>(Index)]; }
    T& At(int Index) { return *fList[static_cast<size_t>(Index)]; }

private:
    std::vector<std::unique_ptr<T>> fList;
};

class TPairOfStrings {
public:
    TPairOfStrings(std::string AKey, std::string AValue) : Key(std::move(AKey)), Value(std::move(AValue)) {}

    std::string Key;
    std::string Value;
};

// Keys are unique and in strictly ascending byte order as long as pairs are added through
// AddKeyValue. After a Sort in another order the list may only be iterated.
class TListOfPairOfStrings : public TMyList<TPairOfStrings> {
public:
    explicit TListOfPairOfStrings(std::string ID = "") : TMyList<TPairOfStrings>(std::move(ID)) {}

    // Inserts the pair at its sorted place, or replaces the value of an existing key.
    void AddKeyValue(const std::string& TheKey, const std::string& TheValue);
    // The key's value; empty, with a warning, when the key is absent.
    std::string GetValue(const std::string& TheKey) const;
    bool KeyExist(const std::string& TheKey) const;
    // Index of the key when present, else the index at which it would be inserted (0 .. count).
    int GetIndex(const std::string& TheKey) const;

private:
    int GetIndex(const std::string& TheKey, int Deb, int Fin) const;
    bool HasKeyAt(int Index, const std::string& TheKey) const;
};
