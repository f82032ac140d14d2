#include "lxmldbmanager_unit.h"

#include <chrono>
#include <limits>

#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxml_text.h"

namespace {

// Below the root, an index is used when it gives at most this many elements.
constexpr size_t FewElements = 16;
constexpr size_t Unlimited = std::numeric_limits<size_t>::max();

bool ClimbsFrom(const std::vector<TPathStep>& Steps, size_t First) {
    for (size_t i = First; i < Steps.size(); ++i) {
        if (Steps[i].Climbs()) {
            return true;
        }
    }
    return false;
}

} // namespace

TXMLDBManager::TXMLDBManager(const std::string& DBFileName, TOpenMode Mode)
    : fDBFileName(DBFileName), fMode(Mode) {
    std::string cause;
    if (!ReadXMLFile(fDBFileName, fMainDB, cause)) {
        throw EXMLDBReadError("TXMLDBManager.Create: " + cause);
    }
    fIndex.SetRoot(fMainDB.document_element());
}

TXMLDBManager::~TXMLDBManager() {
    WaitForBackgroundSave();
    Save();
}

bool TXMLDBManager::Save() {
    if (fMode == TOpenMode::ReadOnly) {
        return false;
    }
    if (fBackgroundSave.valid()) {
        if (fBackgroundSave.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return true;
        }
        EndBackgroundSave();
    }
    return !fChanged || TakeOutcome(WriteTree(FirstSaveAsRead()));
}

bool TXMLDBManager::FirstSaveAsRead() {
    // A tree as read from a file already in the store's layout (the case whenever the store wrote it)
    // would be written back byte for byte: comparing costs a large ledger's text but no disk write.
    const bool asRead = fChangeCount == 0 && !fSavedOnce;
    fSavedOnce = true;
    return asRead;
}

TXMLDBManager::TSaveOutcome TXMLDBManager::WriteTree(bool AsRead) {
    TSaveOutcome outcome;
    outcome.Saved = (AsRead && fSavedText.FileHolds(fMainDB, fDBFileName)) ||
                    fSavedText.Write(fMainDB, fDBFileName, outcome.Cause);
    return outcome;
}

bool TXMLDBManager::TakeOutcome(const TSaveOutcome& Outcome) {
    if (Outcome.Saved) {
        fChanged = false;
    } else {
        M.Error("TXMLDBManager.Save:", fDBFileName, "non enregistre :", Outcome.Cause);
    }
    return Outcome.Saved;
}

void TXMLDBManager::SaveInBackground() {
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
    TakeOutcome(fBackgroundSave.get());
}

std::string TXMLDBManager::Get(const std::string& APath, int NbrePAttendu) const {
    std::string values;
    GetFrom(fMainDB.document_element(), ParsePath(APath), 0, values);
    const std::string result = SM.MonTrim(values, ';');
    if (NbrePAttendu != -1) {
        const int found = SM.FieldCount(result, ';');
        if (found != NbrePAttendu) {
            M.Warning("TXMLDBManager.GET: ", APath, "//", NbrePAttendu, " champs attendus, ", found,
                      " champs retournes");
        }
    }
    return result;
}

// Every value found arrives preceded by one ';'.
void TXMLDBManager::GetFrom(pugi::xml_node FromNode, const TSteps& Steps, size_t First,
                            std::string& Result) const {
    if (!FromNode || First == Steps.size()) {
        return;
    }
    const TPathStep& step = Steps[First];
    if (step.Climbs()) {
        GetFrom(ParentElement(FromNode), Steps, First + 1, Result);
        return;
    }
    const TPatternStatus status = GetStatus(step);
    // A filter with an empty value (a key never filled in) matches nothing.
    if (IsFilter(status) && step.SearchedValue.empty()) {
        return;
    }
    std::vector<pugi::xml_node> reached;
    size_t target = 0;
    if (Reach(FromNode, Steps, First, GetStatus, reached, target)) {
        for (const pugi::xml_node& node : reached) {
            GetFrom(node, Steps, target + 1, Result);
        }
        return;
    }
    for (const pugi::xml_node& child : FromNode.children()) {
        if (status == psFieldFinal) {
            // An element holding no node or several contributes nothing.
            if (IsNamed(child, step.SearchedField) && HasSingleChild(child)) {
                Result += ';';
                Result += child.first_child().value();
            }
        } else if (StepSelects(step, status, child)) {
            GetFrom(child, Steps, First + 1, Result);
        }
    }
}

std::string TXMLDBManager::Put(const std::string& APath) {
    WaitForBackgroundSave();
    return CheckPutPath(APath) ? PutFrom(fMainDB.document_element(), ParsePath(APath), 0) : "";
}

std::string TXMLDBManager::PutFrom(pugi::xml_node FromNode, const TSteps& Steps, size_t First) {
    if (First == Steps.size()) {
        return "";
    }
    const TPathStep& step = Steps[First];
    if (step.Climbs()) {
        RefuseClimbingPut();
        return "";
    }
    // A text filter leads nowhere a Put could go on from.
    if (step.HasValue && !step.Last && !step.HasAttribute) {
        return "";
    }
    const TPatternStatus status = PutStatus(step);
    std::string result;
    bool found = false;
    if (status == psFieldAttributeValue) {
        for (const pugi::xml_node& child : ChildrenWithAttribute(FromNode, step)) {
            found = true;
            result = PutFrom(child, Steps, First + 1);
        }
    } else {
        for (const pugi::xml_node& child : FromNode.children()) {
            if (!IsNamed(child, step.SearchedField)) {
                continue;
            }
            found = true;
            if (status == psField) {
                result = PutFrom(child, Steps, First + 1);
            } else {
                ChangeText(child, step.SearchedValue);
                result = "ok";
            }
        }
    }
    if (found || !CheckNewElement(step, status)) {
        return result;
    }
    const pugi::xml_node created = Create(FromNode, step, status);
    return status == psFieldValueFinal ? "" : PutFrom(created, Steps, First + 1);
}

std::string TXMLDBManager::Delete(const std::string& APath) {
    WaitForBackgroundSave();
    fRemoved = fMainDB.append_child(pugi::node_element);
    DeleteFrom(fMainDB.document_element(), ParsePath(APath), 0);
    fMainDB.remove_child(fRemoved);
    fRemoved = pugi::xml_node();
    return "";
}

void TXMLDBManager::DeleteFrom(pugi::xml_node FromNode, const TSteps& Steps, size_t First) {
    if (!FromNode || First == Steps.size()) {
        return;
    }
    const TPathStep& step = Steps[First];
    if (step.Climbs()) {
        DeleteFrom(ParentElement(FromNode), Steps, First + 1);
        return;
    }
    const TPatternStatus status = DeleteStatus(step);
    if (IsFilter(status) && step.SearchedValue.empty()) {
        return;
    }
    // Without a climb ahead, what one reached element's rest removes lies under that element, out of
    // the way of the others: they can all be taken at once.
    std::vector<pugi::xml_node> reached;
    size_t target = 0;
    if (!ClimbsFrom(Steps, First) && Reach(FromNode, Steps, First, DeleteStatus, reached, target)) {
        if (DeleteStatus(Steps[target]) != psFieldAttributeValueFinal) {
            for (const pugi::xml_node& node : reached) {
                DeleteFrom(node, Steps, target + 1);
            }
            return;
        }
        // The first target under each parent; those of one parent come together in document order.
        pugi::xml_node previousParent;
        for (const pugi::xml_node& node : reached) {
            const pugi::xml_node parent = node.parent();
            if (parent != previousParent) {
                previousParent = parent;
                Remove(node);
            }
        }
        return;
    }
    // The children are taken once: a later step that climbs may remove some of them meanwhile.
    std::vector<pugi::xml_node> children;
    for (const pugi::xml_node& child : FromNode.children()) {
        if (IsNamed(child, step.SearchedField)) {
            children.push_back(child);
        }
    }
    for (const pugi::xml_node& child : children) {
        if (child.parent() != FromNode || !StepSelects(step, status, child)) {
            continue; // removed by a climbing step of an earlier child, or not selected
        }
        if (status == psFieldFinal || status == psFieldAttributeValueFinal) {
            Remove(child);
            return;
        }
        DeleteFrom(child, Steps, First + 1);
    }
}

// The steps from First up to the first climb go down one level each, so the elements they reach at
// a filter step are exactly the ones its index gives whose ancestors the earlier steps select, up to
// FromNode, each reached once and in document order. Reached are those of the filter whose index
// gives the fewest (none when a filter has an empty value); false when walking is the better way.
bool TXMLDBManager::Reach(pugi::xml_node FromNode, const TSteps& Steps, size_t First, TStatusOf StatusOf,
                          std::vector<pugi::xml_node>& Reached, size_t& Target) const {
    const bool fromRoot = FromNode == fMainDB.document_element();
    size_t best = Steps.size();
    size_t bestCount = fromRoot ? Unlimited : FewElements + 1;
    for (size_t i = First; i < Steps.size() && !Steps[i].Climbs(); ++i) {
        const TPatternStatus status = StatusOf(Steps[i]);
        if (!IsFilter(status)) {
            continue;
        }
        if (Steps[i].SearchedValue.empty()) {
            Reached.clear();
            Target = i;
            return true;
        }
        const size_t count = CountSelected(Steps[i], status, bestCount);
        if (count < bestCount || best == Steps.size()) {
            best = i;
            bestCount = count;
        }
    }
    if (best == Steps.size() || (!fromRoot && bestCount > FewElements)) {
        return false;
    }
    Target = best;
    Reached.clear();
    for (const pugi::xml_node& candidate : Selected(Steps[best], StatusOf(Steps[best]))) {
        pugi::xml_node node = candidate;
        bool selected = StepSelects(Steps[best], StatusOf(Steps[best]), node);
        for (size_t i = best; selected && i-- > First;) {
            node = node.parent();
            selected = StepSelects(Steps[i], StatusOf(Steps[i]), node);
        }
        if (selected && node.parent() == FromNode) {
            Reached.push_back(candidate);
        }
    }
    fIndex.SortInDocumentOrder(Reached);
    return true;
}

size_t TXMLDBManager::CountSelected(const TPathStep& Step, TPatternStatus Status, size_t Limit) const {
    return Status == psFieldValue ? fIndex.CountByText(Step.SearchedField, Step.SearchedValue, Limit)
                                  : fIndex.CountByAttribute(Step.SearchedField, Step.SearchedAttribute,
                                                            Step.SearchedValue, Limit);
}

std::vector<pugi::xml_node> TXMLDBManager::Selected(const TPathStep& Step, TPatternStatus Status) const {
    return Status == psFieldValue
               ? fIndex.ByText(Step.SearchedField, Step.SearchedValue)
               : fIndex.ByAttribute(Step.SearchedField, Step.SearchedAttribute, Step.SearchedValue);
}

// The children of FromNode that a Put's attribute step goes into, in document order. An empty value
// is not indexed (no Get or Delete looks for one), so it is found by walking, as is a value many
// elements share.
std::vector<pugi::xml_node> TXMLDBManager::ChildrenWithAttribute(pugi::xml_node FromNode,
                                                                 const TPathStep& Step) const {
    std::vector<pugi::xml_node> children;
    const bool fromRoot = FromNode == fMainDB.document_element();
    if (!Step.SearchedValue.empty() &&
        (fromRoot || CountSelected(Step, psFieldAttributeValue, FewElements + 1) <= FewElements)) {
        for (const pugi::xml_node& node : Selected(Step, psFieldAttributeValue)) {
            if (node.parent() == FromNode && StepSelects(Step, psFieldAttributeValue, node)) {
                children.push_back(node);
            }
        }
        fIndex.SortInDocumentOrder(children);
        return children;
    }
    for (const pugi::xml_node& child : FromNode.children()) {
        if (StepSelects(Step, psFieldAttributeValue, child)) {
            children.push_back(child);
        }
    }
    return children;
}

pugi::xml_node TXMLDBManager::Create(pugi::xml_node Parent, const TPathStep& Step, TPatternStatus Status) {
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
    MarkChanged();
    return created;
}

void TXMLDBManager::ChangeText(pugi::xml_node Element, const std::string& Value) {
    fIndex.ChildrenChanging(Element);
    const bool changed = SetText(Element, Value);
    fIndex.ChildrenChanged(Element);
    if (changed) {
        fSavedText.Changed(Element);
        MarkChanged();
    }
}

// A removed element is moved aside rather than freed: a walk higher up may still hold it (a path
// that climbs can remove the very element an outer step is visiting). The public Delete frees them
// all once the walk is over. What happens inside an element already moved aside changes nothing the
// store keeps.
void TXMLDBManager::Remove(pugi::xml_node Node) {
    if (!IsLive(Node)) {
        fRemoved.append_move(Node);
        return;
    }
    const pugi::xml_node parent = Node.parent();
    fIndex.ChildrenChanging(parent);
    fIndex.Removing(Node);
    fSavedText.Removing(Node);
    fRemoved.append_move(Node);
    fIndex.ChildrenChanged(parent);
    MarkChanged();
}

bool TXMLDBManager::IsLive(pugi::xml_node Node) const {
    while (Node.parent() && Node.parent().type() == pugi::node_element) {
        Node = Node.parent();
    }
    return Node == fMainDB.document_element();
}
