// TXMLDBManager: the changes of the tree, each told to the indexes and to the saved text, and kept
// in the undo log until the tree is saved.
#include "lxmldbmanager_unit.h"

#include "lxml_text.h"

pugi::xml_node TXMLDBManager::Create(pugi::xml_node Parent, const TPathStep& Step, TPatternStatus Status) {
    Changing();
    fIndex.ChildrenChanging(Parent);
    pugi::xml_node created = Parent.append_child(Step.SearchedField.c_str());
    if (Status == psFieldAttributeValue) {
        created.append_attribute(Step.SearchedAttribute.c_str()).set_value(Step.SearchedValue.c_str());
    }
    if (Status == psFieldValueFinal) {
        AddText(created, Step.SearchedValue);
    }
    fIndex.Added(created);
    fIndex.ChildrenChanged(Parent);
    // The new element rather than its parent: that covers the parent's unit, and the new element's
    // own when it is one, in case its memory held a removed element's entry.
    fSavedText.Changed(created);
    fUndoLog.push_back({.Kind = TUndoEntry::TKind::Created, .Node = created});
    MarkChanged();
    return created;
}

void TXMLDBManager::ChangeText(pugi::xml_node Element, const std::string& Value) {
    // What a change of text can replace: at most one node (SetText leaves an element with several alone).
    TUndoEntry entry{.Kind = TUndoEntry::TKind::TextChanged, .Node = Element};
    if (const pugi::xml_node before = Element.first_child()) {
        entry.TextType = before.type();
        entry.Text = before.value();
    }
    fIndex.ChildrenChanging(Element);
    const bool changed = SetText(Element, Value);
    fIndex.ChildrenChanged(Element);
    if (changed) {
        Changing();
        fSavedText.Changed(Element);
        fUndoLog.push_back(std::move(entry));
        MarkChanged();
    }
}

// A removed element is moved aside rather than freed: a walk higher up may still hold it (a path
// that climbs can remove the very element an outer step is visiting), and an undo puts it back.
// What happens inside an element already moved aside changes nothing the store keeps.
void TXMLDBManager::Remove(pugi::xml_node Node) {
    Changing();
    if (!fKept) {
        fKept = fMainDB.append_child("kept");
    }
    const pugi::xml_node parent = Node.parent();
    TUndoEntry entry{.Kind = TUndoEntry::TKind::Removed,
                     .Node = Node,
                     .Parent = parent,
                     .Next = Node.next_sibling(),
                     .Live = IsLive(Node)};
    if (entry.Live) {
        fIndex.ChildrenChanging(parent);
        fIndex.Removing(Node);
        fSavedText.Removing(Node);
    }
    fKept.append_move(Node);
    if (entry.Live) {
        fIndex.ChildrenChanged(parent);
        MarkChanged();
    }
    fUndoLog.push_back(std::move(entry));
}

bool TXMLDBManager::IsLive(pugi::xml_node Node) const {
    while (Node.parent() && Node.parent().type() == pugi::node_element) {
        Node = Node.parent();
    }
    return Node == fMainDB.document_element();
}

void TXMLDBManager::Changing() {
    // A change saved and not withdrawn before the next one is kept.
    KeepSavedChange();
    if (fUndoLog.empty()) {
        fChangedBeforeLog = fChanged;
    }
}

void TXMLDBManager::UndoUnsavedChanges() {
    WaitForBackgroundSave();
    if (fUndoLog.empty()) {
        return;
    }
    // Latest first: each change is undone on the tree as it left it.
    for (auto entry = fUndoLog.rbegin(); entry != fUndoLog.rend(); ++entry) {
        Undo(*entry);
    }
    KeepChanges();
    fChanged = fChangedBeforeLog;
    ++fChangeCount;
}

void TXMLDBManager::Undo(TUndoEntry Entry) {
    switch (Entry.Kind) {
    case TUndoEntry::TKind::Created: {
        pugi::xml_node parent = Entry.Node.parent();
        fIndex.ChildrenChanging(parent);
        fIndex.Removing(Entry.Node);
        fSavedText.Removing(Entry.Node);
        parent.remove_child(Entry.Node);
        fIndex.ChildrenChanged(parent);
        break;
    }
    case TUndoEntry::TKind::TextChanged:
        fIndex.ChildrenChanging(Entry.Node);
        while (const pugi::xml_node child = Entry.Node.first_child()) {
            Entry.Node.remove_child(child);
        }
        if (Entry.TextType != pugi::node_null) {
            Entry.Node.append_child(Entry.TextType).set_value(Entry.Text.c_str());
        }
        fIndex.ChildrenChanged(Entry.Node);
        fSavedText.Changed(Entry.Node);
        break;
    case TUndoEntry::TKind::Removed:
        if (Entry.Live) {
            fIndex.ChildrenChanging(Entry.Parent);
        }
        if (Entry.Next) {
            Entry.Parent.insert_move_before(Entry.Node, Entry.Next);
        } else {
            Entry.Parent.append_move(Entry.Node);
        }
        if (Entry.Live) {
            fIndex.Restored(Entry.Node);
            fIndex.ChildrenChanged(Entry.Parent);
            fSavedText.Changed(Entry.Node);
        }
        break;
    }
}

void TXMLDBManager::KeepChanges() {
    fUndoLog.clear();
    if (fKept) {
        fMainDB.remove_child(fKept);
        fKept = pugi::xml_node();
    }
}
