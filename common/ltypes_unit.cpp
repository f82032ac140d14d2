/*
 * Holds the index and argument checks behind TMyList, and the key handling of
 * TListOfPairOfStrings. Each check reports a misuse through M and returns false, leaving the
 * caller to give up without touching the list. Lookup, insertion and replacement all start from
 * GetIndex, whose answer may be a mere insertion point, so HasKeyAt must confirm it before the
 * pair is used.
 */
#include "ltypes_unit.h"

#include "ltrace_unit.h"

bool TMyListChecks::InsertAllowed(bool HasItem, int Index, int Count) {
    if (!HasItem) {
        M.Error("llTypes_Unit:TMyList.Insert:Non Assigned Item");
        return false;
    }
    if (Index < 0) {
        M.Error("llTypes_Unit:TMyList.Insert: index negatif ", Index);
        return false;
    }
    // Index equal to Count passes, since it means appending; Delete and GetItem refuse it.
    if (Index > Count) {
        M.Error("llTypes_Unit:TMyList.Insert: index trop grand ", Index);
        return false;
    }
    return true;
}

bool TMyListChecks::GetAllowed(int Index, int Count) const {
    if (Index < 0 || Index >= Count) {
        M.Mess("TMyList.GetItem[", Index, "] : index hors limites liste id : ", fID);
        return false;
    }
    return true;
}

void TMyListChecks::ReportNoItem() {
    M.Error("TMyList.GetItem : Result est nil");
}

bool TMyListChecks::DeleteAllowed(int Index, int Count) {
    if (Index < 0 || Index >= Count) {
        M.Error("lTypes_Unit:TMyList.Delete : Bad index ", Index);
        return false;
    }
    return true;
}

bool TMyListChecks::SortAllowed(bool HasCompare) {
    if (!HasCompare) {
        M.Error("lTypes_Unit:TMyList.sort: Non Assigned compare function");
        return false;
    }
    return true;
}

void TListOfPairOfStrings::AddKeyValue(const std::string& TheKey, const std::string& TheValue) {
    if (TheKey.empty()) {
        M.Error("LTypes_Unit:TListOfPairOfStrings.add: cle vide");
        return;
    }
    // An empty value is only warned about and is still stored; an empty key is refused.
    if (TheValue.empty()) {
        M.Warning("LTypes_Unit:TListOfPairOfStrings.add: data vide");
    }
    const int i = GetIndex(TheKey);
    if (HasKeyAt(i, TheKey)) {
        At(i).Value = TheValue;
    } else {
        // GetIndex gave the first place whose key is greater, so inserting there keeps the order
        // the search depends on.
        Insert(i, std::make_unique<TPairOfStrings>(TheKey, TheValue));
    }
}

std::string TListOfPairOfStrings::GetValue(const std::string& TheKey) const {
    const int i = GetIndex(TheKey);
    if (HasKeyAt(i, TheKey)) {
        return At(i).Value;
    }
    M.Warning("TListOfPairOfStrings.getValue: parametre n'existe pas : " + TheKey);
    return "";
}

bool TListOfPairOfStrings::KeyExist(const std::string& TheKey) const {
    return HasKeyAt(GetIndex(TheKey), TheKey);
}

int TListOfPairOfStrings::GetIndex(const std::string& TheKey) const {
    return GetIndex(TheKey, 0, GetCount() - 1);
}

// Binary search that answers the key's index or its insertion point. Both ends are compared before
// halving, and the halves exclude the end already known to differ.
int TListOfPairOfStrings::GetIndex(const std::string& TheKey, int Deb, int Fin) const {
    // Reached only for an empty list, where the search starts with Fin = -1; the halves below are
    // never empty.
    if (Deb > Fin) {
        return Deb;
    }
    if (TheKey == At(Deb).Key) {
        return Deb;
    }
    if (TheKey == At(Fin).Key) {
        return Fin;
    }
    if (TheKey < At(Deb).Key) {
        return Deb;
    }
    if (TheKey > At(Fin).Key) {
        return Fin + 1;
    }
    // With keys b, d, f, h, searching "e" halves 0..3 at 1 and goes on with 1..2, then with 1..1,
    // where "e" > "d" answers 2, the place before "f".
    const int milieu = (Deb + Fin) / 2;
    if (TheKey < At(milieu).Key) {
        return GetIndex(TheKey, Deb + 1, milieu);
    }
    return GetIndex(TheKey, milieu, Fin - 1);
}

bool TListOfPairOfStrings::HasKeyAt(int Index, const std::string& TheKey) const {
    // The bounds come first because an insertion point can equal the count, where At would read
    // past the end.
    return Index >= 0 && Index < GetCount() && At(Index).Key == TheKey;
}
