// The store's interface answered by the plain walker the tests keep as the reference: linked into the
// reference server only, so that the benchmark can set the indexed store beside it on the same
// requests. The file is handled as the store handles it (read at the start, written whole by Save
// once something changed), but every lookup walks the whole tree. The class's layout is the indexed
// store's, with no room for a walker, so each store's walker is kept beside it, by address.
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "latomic_file.h"
#include "lfile_checksum.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"
#include "support/reference_path_walker.h"

namespace {

std::map<const TXMLDBManager*, std::unique_ptr<TReferencePathWalker>>& Walkers() {
    static std::map<const TXMLDBManager*, std::unique_ptr<TReferencePathWalker>> walkers;
    return walkers;
}

TReferencePathWalker& WalkerOf(const TXMLDBManager* Store) {
    return *Walkers().at(Store);
}

// The file as it stood before each store's held change, to put back when the change is withdrawn.
std::map<const TXMLDBManager*, std::string>& HeldFiles() {
    static std::map<const TXMLDBManager*, std::string> files;
    return files;
}

std::optional<std::string> FileText(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

TXMLDBManager::TXMLDBManager(const std::string& DBFileName, TOpenMode Mode)
    : fDBFileName(DBFileName), fMode(Mode) {
    try {
        Walkers()[this] = std::make_unique<TReferencePathWalker>(fDBFileName);
    } catch (const std::runtime_error& error) {
        throw EXMLDBReadError(std::string("TXMLDBManager.Create: ") + error.what());
    }
}

TXMLDBManager::~TXMLDBManager() {
    Save();
    Walkers().erase(this);
}

std::string TXMLDBManager::Get(const std::string& APath, int NbrePAttendu) const {
    return WalkerOf(this).Get(APath, NbrePAttendu);
}

// The walker keeps no index and no tree of the store's own: a reader finds no element here, and asks
// the lookups.
std::vector<pugi::xml_node> TXMLDBManager::ElementsWithAttribute(const std::string&, const std::string&,
                                                                 const std::string&) const {
    return {};
}

// The walker does not say whether a change changed anything; any change is taken for one, which
// costs the reference a save only after a request that rewrote a value with itself.
std::string TXMLDBManager::Put(const std::string& APath) {
    fChanged = true;
    return WalkerOf(this).Put(APath);
}

std::string TXMLDBManager::Delete(const std::string& APath) {
    fChanged = true;
    return WalkerOf(this).Delete(APath);
}

bool TXMLDBManager::Save() {
    if (fMode == TOpenMode::ReadOnly) {
        return false;
    }
    if (!fChanged) {
        return true;
    }
    std::string cause;
    if (WriteFileAtomically(fDBFileName, WalkerOf(this).Text(), cause)) {
        fChanged = false;
        return true;
    }
    M.Error("TXMLDBManager.Save:", fDBFileName, "non enregistre :", cause);
    return false;
}

bool TXMLDBManager::SaveChange(const std::string& Change) {
    if (std::optional<std::string> before = fChanged ? FileText(fDBFileName) : std::nullopt) {
        HeldFiles()[this] = std::move(*before);
    }
    if (Save()) {
        return true;
    }
    HeldFiles().erase(this);
    M.Error("TXMLDBManager.Save: modification annulee :", Change);
    UndoUnsavedChanges();
    return false;
}

// The file holds the tree as last saved: read again, it is the tree without the changes since.
void TXMLDBManager::UndoUnsavedChanges() {
    Walkers()[this] = std::make_unique<TReferencePathWalker>(fDBFileName);
    fChanged = false;
}

// The reference does not tell its file from another: it writes it every time.
bool TXMLDBManager::EnsureSaved() {
    fChanged = true;
    return Save();
}

// The reference has no thread: its first save is made at once.
void TXMLDBManager::SaveChangeInBackground(const std::string& Change) {
    fChangeSaved = SaveChange(Change);
}

std::optional<bool> TXMLDBManager::ChangeSaved() {
    return std::exchange(fChangeSaved, std::nullopt);
}

void TXMLDBManager::SaveInBackground() {
    Save();
}

void TXMLDBManager::WaitForBackgroundSave() {}

void TXMLDBManager::KeepSavedChange() {
    HeldFiles().erase(this);
}

bool TXMLDBManager::WithdrawSavedChange() {
    const auto held = HeldFiles().find(this);
    if (held == HeldFiles().end()) {
        return true;
    }
    std::string cause;
    const bool written = WriteFileAtomically(fDBFileName, held->second, cause);
    HeldFiles().erase(held);
    Walkers()[this] = std::make_unique<TReferencePathWalker>(fDBFileName);
    if (!written) {
        M.Error("TXMLDBManager.Save:", fDBFileName, "non enregistre :", cause);
    }
    return written;
}

std::optional<uint64_t> TXMLDBManager::FileChecksum() const {
    return FileChecksumOf(fDBFileName);
}
