#pragma once
// TXMLDBManager: one XML file kept in memory as a small document store, read and changed with dotted
// paths and written back whole by Save.
//
// The answers are those of a plain walk from the root over every child of every element passed (the
// tests keep that walker as the reference), but a walk that would go through a filter step is cut
// short with the indexes (lxml_node_index): the elements a filter selects are taken from its index,
// checked upward against the steps before it, put in document order and walked on from there. From
// the root this is always done; below it only when the index gives few elements, since the walk
// under one element (a client's invoices) is then the shorter way. So a lookup by key costs the depth
// of the path times the number of results, not the size of the file. A Delete whose rest climbs is
// walked plainly: what it removes may change what a later step would select.
//
// A path is a sequence of steps separated by '.': "name", "name=value" (the children called name
// whose text is value) and "name-attr=value" (the children called name whose attribute attr is
// value). An empty step climbs to the parent element. A '.', '-', '=' or '\' inside a name or a
// value is written with a backslash before it. The first step names a child of the root element.
#include <functional>
#include <future>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "lxml_node_index.h"
#include "lxml_path.h"
#include "lxml_saved_text.h"

// The file could not be read into a tree; the text names the file and the reader's cause.
class EXMLDBReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ReadOnly is for a reader beside the server that owns the file: its copy may be older than the
// file by the time it is done, so writing it back would undo the owner's changes.
enum class TOpenMode { ReadWrite, ReadOnly };

class TXMLDBManager {
public:
    // Reads the whole file. A missing or malformed file raises EXMLDBReadError, and nothing is ever
    // written over it.
    explicit TXMLDBManager(const std::string& DBFileName, TOpenMode Mode = TOpenMode::ReadWrite);
    // Waits for a save running in the background, then saves, as Save does.
    ~TXMLDBManager();
    TXMLDBManager(const TXMLDBManager&) = delete;
    TXMLDBManager& operator=(const TXMLDBManager&) = delete;

    // The values found, ';'-separated, without leading or trailing ';'. When NbrePAttendu is not -1
    // and the number of fields found differs, a warning is reported; the values are returned anyway.
    std::string Get(const std::string& APath, int NbrePAttendu = -1) const;
    // Creates or updates so that the path exists, its last step setting a text. "ok" when the last
    // step found an existing element, the empty text when it created one. A path that is not valid
    // UTF-8 or holds a character XML forbids changes nothing and is reported as an error.
    std::string Put(const std::string& APath);
    // Removes, under each element the path reaches, the first target. Always the empty text.
    std::string Delete(const std::string& APath);
    // Writes the whole tree over the file, atomically, when it changed since the last successful save
    // (a store fresh from its file counts as changed, so that its first save writes the file in the
    // store's own layout, unless the file already holds exactly that). A failure is reported as an
    // error and leaves the file as it was; the tree is kept and the next Save tries again. Opened
    // ReadOnly, writes nothing and answers false. While a save started by SaveInBackground runs, the
    // tree is as it writes it: Save leaves it to finish and answers true. A file reached through
    // symbolic links is written where they lead, and they stay links.
    bool Save();
    // Saves a change just made, so that it may be acknowledged: when the save fails, every change
    // since the last successful save is undone, so that the tree agrees with the file again, and one
    // error names Change and the cause. Answers whether the change is on disk.
    bool SaveChange(const std::string& Change);
    // Undoes every change made since the last successful save (or since the file was read).
    void UndoUnsavedChanges();
    // A change saved by SaveChange (or in the background) is held until it is acknowledged: kept for
    // good, or withdrawn when what must go with it (its journal line) could not be written. Withdrawn,
    // the change is undone and the file written back as it was before it; false, with the error
    // reported, when that write fails too. A new change, or any other save, keeps the held one.
    void KeepSavedChange();
    bool WithdrawSavedChange();
    // Whether the file is still the one the store last wrote (or found holding its tree), byte for
    // byte: false once it was removed, replaced or edited from outside, and before any save.
    bool IsFileAsWritten() const { return fSavedText.IsFileAsWritten(fFilePath); }
    // The checksum of the file as the store last wrote it (or found it holding its tree); none before.
    std::optional<uint64_t> FileChecksum() const;
    // Saves as Save does, and also when the file is no longer the one last written (removed,
    // replaced or rewritten from outside), which a warning reports: the file holds the tree again.
    bool EnsureSaved();
    // Saves as Save does, in a thread of its own, so that the first save of a large ledger (on a
    // file already in the store's layout, only a comparison, but over the whole text) holds up no
    // answer. The tree may be read meanwhile; Put and Delete wait for that save before they change
    // it. Its failure is reported, and the save tried again, by the next Save.
    void SaveInBackground();
    // Saves a change just made as SaveChange does, but in a thread of its own, so that the tree is read
    // meanwhile; Put and Delete wait for that save before they change it. ChangeSaved tells how it
    // ended.
    void SaveChangeInBackground(const std::string& Change);
    // Asked after SaveChangeInBackground: none while its save runs; then, once, whether the change is
    // on disk. A failed save undoes the changes and reports them as SaveChange does, whichever call
    // takes the save in (this one, a Save, or a change waiting for it).
    std::optional<bool> ChangeSaved();
    // Called before each save that writes the file, except one in the background, while the file still
    // holds what the last save wrote.
    void SetBeforeWrite(std::function<void()> BeforeWrite) { fBeforeWrite = std::move(BeforeWrite); }
    // Waits for a save started by SaveInBackground, if any, and reports its failure.
    void WaitForBackgroundSave();
    // Why the last save failed, with the file's name; empty after a successful one.
    const std::string& LastSaveFailure() const { return fLastSaveFailure; }
    // How many times a Put or a Delete changed the tree since it was read: two readings around an
    // operation tell whether the operation changed anything, whatever was saved in between.
    unsigned long long ChangeCount() const { return fChangeCount; }
    // The root element, for a reader that takes in the whole ledger in one walk (what a path per
    // item would cost thousands of lookups). Nothing may be changed through it: the indexes would no
    // longer match the tree.
    pugi::xml_node RootElement() const { return fMainDB.document_element(); }
    // The elements called Name whose attribute Attribute (the first of that name) is Value, anywhere
    // in the tree, in no set order: for a reader that takes in one element's part of the tree in one
    // walk, found by its key, where RootElement would walk the whole of it. An empty value finds
    // none, as a path's filter does. Nothing may be changed through them.
    std::vector<pugi::xml_node> ElementsWithAttribute(const std::string& Name, const std::string& Attribute,
                                                      const std::string& Value) const;

private:
    using TSteps = std::vector<TPathStep>;
    using TStatusOf = TPatternStatus (*)(const TPathStep&);

    void GetFrom(pugi::xml_node FromNode, const TSteps& Steps, size_t First, std::string& Result) const;
    std::string PutFrom(pugi::xml_node FromNode, const TSteps& Steps, size_t First);
    void DeleteFrom(pugi::xml_node FromNode, const TSteps& Steps, size_t First);
    bool Reach(pugi::xml_node FromNode, const TSteps& Steps, size_t First, TStatusOf StatusOf,
               std::vector<pugi::xml_node>& Reached, size_t& Target) const;
    size_t CountSelected(const TPathStep& Step, TPatternStatus Status, size_t Limit) const;
    std::vector<pugi::xml_node> Selected(const TPathStep& Step, TPatternStatus Status) const;
    std::vector<pugi::xml_node> ChildrenWithAttribute(pugi::xml_node FromNode, const TPathStep& Step) const;
    pugi::xml_node Create(pugi::xml_node Parent, const TPathStep& Step, TPatternStatus Status);
    void ChangeText(pugi::xml_node Element, const std::string& Value);
    void Remove(pugi::xml_node Node);
    bool IsLive(pugi::xml_node Node) const;
    // Whether this save is the first one of a tree as read, which may find the file already as it
    // would write it; from now on, the next ones are not.
    bool FirstSaveAsRead();
    // The outcome of a save, with the cause of its failure.
    struct TSaveOutcome {
        bool Saved = false;
        std::string Cause = "";
        // The file had been changed from outside since it was written, and was written whole.
        bool ChangedOutside = false;
    };
    // Saves when the tree changed, without reporting a failure.
    TSaveOutcome SaveWhenChanged();
    // The file written from the tree (what did not change copied from the last one written), or left
    // alone, when AsRead, if it already holds exactly that text. Only reads the tree and the file.
    TSaveOutcome WriteTree(bool AsRead);
    // The tree is then saved, its changes kept for good; or not, and the cause kept. Answers whether
    // it was saved.
    bool TakeOutcome(const TSaveOutcome& Outcome);
    bool ReportFailure(const TSaveOutcome& Outcome);
    // After the failed save of Change: the tree back as the file holds it, and one error.
    void AbandonChange(const std::string& Change, const TSaveOutcome& Outcome);
    // Takes in a finished background save.
    void EndBackgroundSave();
    // Before every change: the undo log starts with the first change after a save.
    void Changing();
    void MarkChanged() {
        fChanged = true;
        ++fChangeCount;
    }
    // One change as the undo log keeps it: an element created, an element's text changed (what it
    // held before: one text node of that type and value, or nothing), or a node removed (where it
    // was: its parent and its next sibling then; whether it was in the tree or inside a removed one).
    struct TUndoEntry {
        enum class TKind { Created, TextChanged, Removed };
        TKind Kind;
        pugi::xml_node Node;
        pugi::xml_node_type TextType = pugi::node_null;
        std::string Text = "";
        pugi::xml_node Parent = pugi::xml_node();
        pugi::xml_node Next = pugi::xml_node();
        bool Live = false;
    };
    void Undo(TUndoEntry Entry);
    // Drops the undo log: the changes are on disk.
    void KeepChanges();

    pugi::xml_document fMainDB;
    // The name the store was given, for messages, and the file it leads to, where saves write.
    std::string fDBFileName;
    std::string fFilePath;
    TOpenMode fMode;
    // Kept right through every change; a text index is built on a lookup, hence mutable.
    mutable TXMLNodeIndex fIndex;
    // Told of every change too, so that a save copies what did not change from the last file written.
    TXMLSavedText fSavedText;
    // What each change since the last successful save did, oldest first, so that it can be undone;
    // the elements removed meanwhile wait under fKept, beside the root element, never written.
    std::vector<TUndoEntry> fUndoLog;
    pugi::xml_node fKept;
    // Whether the tree differed from the file before the first change of the log.
    bool fChangedBeforeLog = false;
    std::string fLastSaveFailure;
    bool fChanged = true;
    // Whether Save has run once: the first one may find the file already as it would write it.
    bool fSavedOnce = false;
    unsigned long long fChangeCount = 0;
    std::function<void()> fBeforeWrite;
    // A save running in a thread; no other thread touches the store.
    std::future<TSaveOutcome> fBackgroundSave;
    // The change that save is for, if any, and how the last such save ended, until asked.
    std::optional<std::string> fBackgroundChange;
    std::optional<bool> fChangeSaved;
    // A save for a change is under way (fHoldingChange) or has ended (fSavedChangeHeld) with the
    // change's undo log kept, until KeepSavedChange or WithdrawSavedChange.
    bool fHoldingChange = false;
    bool fSavedChangeHeld = false;
};
