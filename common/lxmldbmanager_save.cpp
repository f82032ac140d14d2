// TXMLDBManager: writing the tree back to its file.
#include "lxmldbmanager_unit.h"

#include <chrono>
#include <utility>

#include "ltrace_unit.h"

bool TXMLDBManager::Save() {
    const TSaveOutcome outcome = SaveWhenChanged();
    if (outcome.Saved) {
        return true;
    }
    // A read-only store answers false with no error reported, so its destructor, which calls Save,
    // stays quiet.
    return fMode != TOpenMode::ReadOnly && ReportFailure(outcome);
}

bool TXMLDBManager::SaveChange(const std::string& Change) {
    // Must come before the flag is raised: SaveWhenChanged skips this step while fHoldingChange is
    // set.
    KeepSavedChange();
    fHoldingChange = true;
    const TSaveOutcome outcome = SaveWhenChanged();
    fHoldingChange = false;
    if (outcome.Saved) {
        return true;
    }
    AbandonChange(Change, outcome);
    return false;
}

void TXMLDBManager::KeepSavedChange() {
    if (std::exchange(fSavedChangeHeld, false)) {
        KeepChanges();
    }
}

bool TXMLDBManager::WithdrawSavedChange() {
    if (!std::exchange(fSavedChangeHeld, false)) {
        return true;
    }
    // The log holds only what the held save wrote, since Changing drops it before a newer change
    // is recorded.
    for (auto entry = fUndoLog.rbegin(); entry != fUndoLog.rend(); ++entry) {
        Undo(*entry);
    }
    KeepChanges();
    ++fChangeCount;
    // The file holds the change: the tree without it is written back.
    fChanged = true;
    return Save();
}

std::optional<uint64_t> TXMLDBManager::FileChecksum() const {
    return fSavedText.FileChecksum();
}

void TXMLDBManager::AbandonChange(const std::string& Change, const TSaveOutcome& Outcome) {
    // Undone before the error is reported. The wait inside it returns at once when called from
    // EndBackgroundSave, whose get() has already emptied the future.
    UndoUnsavedChanges();
    M.Error("TXMLDBManager.Save:", fDBFileName, "non enregistre :", Outcome.Cause,
            "; modification annulee :", Change);
}

void TXMLDBManager::SaveChangeInBackground(const std::string& Change) {
    WaitForBackgroundSave();
    // With nothing to write no thread starts; the answer is stored at once for ChangeSaved to hand
    // over.
    if (fMode == TOpenMode::ReadOnly || !fChanged) {
        fChangeSaved = SaveChange(Change);
        return;
    }
    KeepSavedChange();
    if (fBeforeWrite) {
        fBeforeWrite();
    }
    // Stays raised until EndBackgroundSave, so that TakeOutcome keeps the undo log for a later
    // withdrawal.
    fHoldingChange = true;
    fBackgroundChange = Change;
    // FirstSaveAsRead runs in the capture, on the calling thread, so the new thread never touches
    // fSavedOnce.
    fBackgroundSave =
        std::async(std::launch::async, [this, asRead = FirstSaveAsRead()] { return WriteTree(asRead); });
}

std::optional<bool> TXMLDBManager::ChangeSaved() {
    // A plain background save has no fBackgroundChange and is not taken in here.
    if (fBackgroundSave.valid() && fBackgroundChange) {
        if (fBackgroundSave.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return std::nullopt;
        }
        EndBackgroundSave();
    }
    return std::exchange(fChangeSaved, std::nullopt);
}

bool TXMLDBManager::EnsureSaved() {
    WaitForBackgroundSave();
    if (fMode == TOpenMode::ReadOnly) {
        return false;
    }
    if (!fChanged && !fSavedText.IsFileAsWritten(fFilePath)) {
        M.Warning("TXMLDBManager.Save:", fDBFileName,
                  "supprime ou modifie hors du serveur depuis son dernier enregistrement : reecrit");
        fSavedText.Forget();
        // Without this, SaveWhenChanged would answer that the tree is saved and write nothing.
        fChanged = true;
    }
    return Save();
}

TXMLDBManager::TSaveOutcome TXMLDBManager::SaveWhenChanged() {
    if (fMode == TOpenMode::ReadOnly) {
        return {.Cause = "ouvert en lecture seule"};
    }
    if (!fHoldingChange) {
        KeepSavedChange();
    }
    // A zero wait only polls. A finished save is taken in first: if it succeeded, fChanged is now
    // false and nothing is written twice; if a plain one failed, fChanged is still true and the
    // write is tried again below.
    if (fBackgroundSave.valid()) {
        if (fBackgroundSave.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return {.Saved = true};
        }
        EndBackgroundSave();
    }
    if (!fChanged) {
        return {.Saved = true};
    }
    if (fBeforeWrite) {
        fBeforeWrite();
    }
    const TSaveOutcome outcome = WriteTree(FirstSaveAsRead());
    TakeOutcome(outcome);
    return outcome;
}

bool TXMLDBManager::FirstSaveAsRead() {
    // A tree as read from a file already in the store's layout (the case whenever the store wrote it)
    // would be written back byte for byte: comparing costs a large ledger's text but no disk write.
    const bool asRead = fChangeCount == 0 && !fSavedOnce;
    // Set even if the save then fails, so the comparison is tried once at most. After one Put,
    // fChangeCount is 1 and the first save writes without comparing.
    fSavedOnce = true;
    return asRead;
}

TXMLDBManager::TSaveOutcome TXMLDBManager::WriteTree(bool AsRead) {
    TSaveOutcome outcome;
    // Runs in either thread, so it leaves fChanged and the undo log to TakeOutcome. When FileHolds
    // answers true, Write is not called.
    outcome.Saved = (AsRead && fSavedText.FileHolds(fMainDB, fFilePath)) ||
                    fSavedText.Write(fMainDB, fFilePath, outcome.Cause, outcome.ChangedOutside);
    return outcome;
}

bool TXMLDBManager::TakeOutcome(const TSaveOutcome& Outcome) {
    if (Outcome.ChangedOutside) {
        M.Warning("TXMLDBManager.Save:", fDBFileName,
                  "modifie hors du serveur depuis son dernier enregistrement : reecrit en entier");
    }
    // A failure leaves fChanged and the undo log as they were, so the changes can still be saved
    // again or undone.
    if (!Outcome.Saved) {
        fLastSaveFailure = fDBFileName + " : " + Outcome.Cause;
        return false;
    }
    fLastSaveFailure.clear();
    fChanged = false;
    if (fHoldingChange) {
        fSavedChangeHeld = true;
    } else {
        KeepChanges();
    }
    return true;
}

bool TXMLDBManager::ReportFailure(const TSaveOutcome& Outcome) {
    M.Error("TXMLDBManager.Save:", fDBFileName, "non enregistre :", Outcome.Cause);
    return false;
}

void TXMLDBManager::SaveInBackground() {
    // A finished save not yet taken in also counts as valid: replacing its future would lose its
    // outcome.
    if (fMode == TOpenMode::ReadOnly || !fChanged || fBackgroundSave.valid()) {
        return;
    }
    // The tree stays unchanged until the save is taken in: Put and Delete wait for it.
    fBackgroundSave =
        std::async(std::launch::async, [this, asRead = FirstSaveAsRead()] { return WriteTree(asRead); });
}

void TXMLDBManager::WaitForBackgroundSave() {
    if (fBackgroundSave.valid()) {
        EndBackgroundSave();
    }
}

void TXMLDBManager::EndBackgroundSave() {
    // get() blocks until the thread ends, then leaves the future invalid, so an outcome is taken
    // in once.
    const TSaveOutcome outcome = fBackgroundSave.get();
    const bool saved = TakeOutcome(outcome);
    // Lowered only after TakeOutcome, which reads it to choose between holding and dropping the
    // undo log.
    fHoldingChange = false;
    if (const std::optional<std::string> change = std::exchange(fBackgroundChange, std::nullopt)) {
        if (!saved) {
            AbandonChange(*change, outcome);
        }
        fChangeSaved = saved;
    } else if (!saved) {
        ReportFailure(outcome);
    }
}
