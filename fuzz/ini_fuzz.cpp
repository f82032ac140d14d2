// Settings files: the INI line analysis on every line, the whole file read by TIniManager, and every
// key it kept looked up again. The section read last under a name is the one a lookup finds, so
// each key of that section must answer the value it holds.
#include "fuzz_support.h"
#include "lini_manager_unit.h"
#include "lstring_manager_unit.h"
#include "support/scoped_work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    QuietMessenger();
    for (const std::string& line : InputLines(Data, Size)) {
        SM.IniLineGetType(line);
        SM.IniLineGetSection(line);
        SM.IniLineGetKey(line);
        SM.IniLineGetValue(line);
    }
    const std::string fileName = (TFuzzWorkDir::Path() / "Parametres.ini").string();
    WriteWholeFile(fileName, std::string(reinterpret_cast<const char*>(Data), Size));
    const TIniManager settings(fileName);
    for (int i = 0; i < settings.SectionCount(); ++i) {
        const TIniSection& section = *settings.GetSection(i);
        const bool foundByName = settings.FindSectionNormalIndex(section.Section()) == i;
        const TListOfPairOfStrings& keys = section.KeyList();
        for (int k = 0; k < keys.GetCount(); ++k) {
            const TPairOfStrings& pair = *keys.GetItem(k);
            const std::string value = settings.Get(section.Section(), pair.Key);
            if (foundByName && value != pair.Value) {
                FuzzFailure("[" + section.Section() + "] " + pair.Key + " answers [" + value + "], holds [" +
                            pair.Value + "]");
            }
            settings.GetInt(section.Section(), pair.Key);
            PortSetting(settings, section.Section(), pair.Key);
        }
    }
    return 0;
}
