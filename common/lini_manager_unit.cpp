#include "lini_manager_unit.h"

#include <cctype>
#include <string_view>

#include "lfile_lines.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// A section name as the lookup compares it: ASCII lower case, without surrounding blanks and
// control characters.
std::string LooseName(const std::string& Name) {
    std::string result = TrimBlanksAndControls(Name);
    for (char& c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

} // namespace

TIniManager::TIniManager(const std::string& FileName) {
    LoadFromFile(FileName);
}

void TIniManager::LoadFromFile(const std::string& FileName) {
    if (!FileExists(FileName)) {
        M.Error("Ini_Manager_Unit:LoadFromFile:Bad filename : " + FileName);
        return;
    }
    std::vector<std::string> lines = ReadFileLines(FileName);
    // Editors that save UTF-8 may begin the file with a byte-order mark; left there, it would hide
    // the first section's header.
    if (!lines.empty() && lines.front().starts_with(Utf8ByteOrderMark)) {
        lines.front().erase(0, Utf8ByteOrderMark.size());
    }
    if (lines.empty()) {
        M.Error("Ini_Manager_Unit:LoadFromFile:Fichier ini vide");
        return;
    }
    AnalyseStrings(lines);
}

// Lines before the first header are ignored, as are empty keys and values and sections whose name
// is empty; a value ends at its second = sign. Malformed lines are skipped without a message.
void TIniManager::AnalyseStrings(const std::vector<std::string>& TheLines) {
    std::unique_ptr<TIniSection> current;
    const auto addCurrent = [this, &current] {
        if (current && !current->Section().empty()) {
            AddSection(std::move(current));
        }
        current.reset();
    };
    for (const std::string& line : TheLines) {
        const std::string type = SM.IniLineGetType(line);
        if (type == "section") {
            addCurrent();
            current = std::make_unique<TIniSection>();
            current->SetSection(SM.MonTrim(SM.IniLineGetSection(line), ' '));
        } else if (type == "keyvalue" && current) {
            const std::string key = SM.MonTrim(SM.IniLineGetKey(line), ' ');
            const std::string value = SM.MonTrim(SM.IniLineGetValue(line), ' ');
            if (!key.empty() && !value.empty()) {
                current->KeyList().AddKeyValue(key, value);
            }
        }
    }
    addCurrent();
}

void TIniManager::AddSection(std::unique_ptr<TIniSection> TheSection) {
    // A missing section goes to Insert, which refuses it with its own message.
    const int index = TheSection ? FindSectionNormalIndex(TheSection->Section()) : 0;
    fSectionList.Insert(index, std::move(TheSection));
}

int TIniManager::FindSectionNormalIndex(const std::string& TheSection) const {
    int i = 0;
    while (i < fSectionList.GetCount() && fSectionList.GetItem(i)->Section() < TheSection) {
        ++i;
    }
    return i;
}

// The walk to the section is case-sensitive but the final comparison is not: a name differing only
// in case is found when the walk happens to stop on it.
std::string TIniManager::Get(const std::string& TheSection, const std::string& TheKey) const {
    const int i = FindSectionNormalIndex(TheSection);
    if (i < fSectionList.GetCount()) {
        const TIniSection* section = fSectionList.GetItem(i);
        if (LooseName(section->Section()) == LooseName(TheSection)) {
            return section->KeyList().GetValue(TheKey);
        }
    }
    return "";
}

int32_t TIniManager::GetInt(const std::string& TheSection, const std::string& TheKey) const {
    if (const std::optional<int32_t> value = WholeNumber32(Get(TheSection, TheKey))) {
        return *value;
    }
    M.Error("Ini_Manager_Unit:TIniManager:GetInt:Can't Find " + TheSection + " " + TheKey);
    return 0;
}

uint16_t PortSetting(const TIniManager& Settings, const std::string& TheSection, const std::string& TheKey) {
    return static_cast<uint16_t>(Settings.GetInt(TheSection, TheKey) & 0xFFFF);
}
