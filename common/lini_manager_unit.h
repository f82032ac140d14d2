#pragma once
// A read-only reader of INI settings files: the whole file is read once into sections of sorted
// key/value pairs, then answered by section and key. Its lookup rules are those the existing
// settings files rely on (see Get).
#include <cstdint>
#include <string>
#include <vector>

#include "ltypes_unit.h"

class TIniSection {
public:
    const std::string& Section() const { return fSection; }
    void SetSection(const std::string& Name) { fSection = Name; }
    TListOfPairOfStrings& KeyList() { return fKeyList; }
    const TListOfPairOfStrings& KeyList() const { return fKeyList; }

private:
    std::string fSection;
    TListOfPairOfStrings fKeyList;
};

class TIniManager {
public:
    explicit TIniManager(const std::string& FileName);

    void LoadFromFile(const std::string& FileName);
    void AnalyseStrings(const std::vector<std::string>& TheLines);
    // Inserts the section at its sorted place, before any section of the same name, so that the
    // section read last is the one found.
    void AddSection(std::unique_ptr<TIniSection> TheSection);
    // Index of the first section whose name does not sort below TheSection, or the count.
    int FindSectionNormalIndex(const std::string& TheSection) const;
    // The value, or the empty string when the section or the key is missing.
    std::string Get(const std::string& TheSection, const std::string& TheKey) const;
    // The value as an integer; 0, with an error, when it is missing or not an integer.
    int32_t GetInt(const std::string& TheSection, const std::string& TheKey) const;

    int SectionCount() const { return fSectionList.GetCount(); }
    const TIniSection* GetSection(int Index) const { return fSectionList.GetItem(Index); }

private:
    TMyList<TIniSection> fSectionList{"fSectionList"};
};

// A port setting: the integer taken modulo 65536, as the settings files have always been read.
uint16_t PortSetting(const TIniManager& Settings, const std::string& TheSection, const std::string& TheKey);
