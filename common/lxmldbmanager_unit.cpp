#include "lxmldbmanager_unit.h"

#include <limits>

#include "lreal_path.h"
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
    : fDBFileName(DBFileName), fFilePath(RealPath(DBFileName)), fMode(Mode) {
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

std::vector<pugi::xml_node> TXMLDBManager::ElementsWithAttribute(const std::string& Name,
                                                                 const std::string& Attribute,
                                                                 const std::string& Value) const {
    if (Value.empty()) {
        return {};
    }
    std::vector<pugi::xml_node> elements = fIndex.ByAttribute(Name, Attribute, Value);
    std::erase_if(elements, [&](const pugi::xml_node& Element) {
        return Element.attribute(Attribute.c_str()).value() != Value;
    });
    return elements;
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
    DeleteFrom(fMainDB.document_element(), ParsePath(APath), 0);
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
