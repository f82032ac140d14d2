#include "lxmldbmanager_unit.h"

#include <iostream>
#include <vector>

#include "latomic_file.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxml_chars.h"
#include "lxml_text.h"

namespace {

// One step of a path, cut as every operation cuts it.
struct TPathStep {
    std::string CurPattern; // the step as written, escapes included
    std::string SearchedField;
    std::string SearchedAttribute;
    std::string SearchedValue;
    std::string SuiteRequete; // the rest of the path after the step
    bool Plain = false;       // neither '-' nor '=': a bare name
    bool HasValue = false;    // holds '=' (escapes aside)
    bool HasAttribute = false;
    bool Last = false; // the step is the whole remaining path
};

TPathStep ParseStep(const std::string& APath) {
    TPathStep step;
    step.CurPattern = SM.GetFieldWithEscapeChars(APath, 1, '.');
    const std::string selector = SM.GetFieldWithEscapeChars(step.CurPattern, 1, '=');
    const std::string field = SM.GetFieldWithEscapeChars(selector, 1, '-');
    step.Plain = step.CurPattern == field;
    step.HasValue = step.CurPattern != selector;
    step.HasAttribute = selector != field;
    step.Last = step.CurPattern == APath;
    // Lengths are those of the escaped texts, as the step stands in the path.
    step.SuiteRequete = step.Last ? "" : APath.substr(step.CurPattern.size() + 1);
    step.SearchedField = SM.UnescapeChars(field, PathEscapedChars);
    step.SearchedAttribute = SM.UnescapeChars(SM.GetFieldWithEscapeChars(selector, 2, '-'), PathEscapedChars);
    step.SearchedValue =
        SM.UnescapeChars(SM.GetFieldWithEscapeChars(step.CurPattern, 2, '='), PathEscapedChars);
    return step;
}

TPatternStatus GetStatus(const TPathStep& Step) {
    if (Step.Plain) {
        return Step.Last ? psFieldFinal : psField;
    }
    return Step.HasAttribute ? psFieldAttributeValue : psFieldValue;
}

TPatternStatus DeleteStatus(const TPathStep& Step) {
    if (Step.Plain) {
        return Step.Last ? psFieldFinal : psField;
    }
    if (Step.HasAttribute) {
        return Step.Last ? psFieldAttributeValueFinal : psFieldAttributeValue;
    }
    return psFieldValue;
}

// A Put decides on the '=' of the step: with none it goes into the children by name; the last step
// sets a text (an attribute there is ignored); a step before it must select by attribute.
TPatternStatus PutStatus(const TPathStep& Step) {
    if (!Step.HasValue) {
        return psField;
    }
    return Step.Last ? psFieldValueFinal : psFieldAttributeValue;
}

bool IsFilter(TPatternStatus Status) {
    return Status == psFieldValue || Status == psFieldAttributeValue || Status == psFieldAttributeValueFinal;
}

bool IsNamed(const pugi::xml_node& Node, const std::string& Name) {
    return Node.type() == pugi::node_element && Node.name() == Name;
}

bool HasSingleChild(const pugi::xml_node& Node) {
    return Node.first_child() && !Node.first_child().next_sibling();
}

// A value filter compares with the element's text only when the element holds exactly one node.
bool TextIs(const pugi::xml_node& Node, const std::string& Value) {
    return HasSingleChild(Node) && Node.first_child().value() == Value;
}

bool AttributeIs(const pugi::xml_node& Node, const std::string& Attribute, const std::string& Value) {
    const pugi::xml_attribute attribute = Node.attribute(Attribute.c_str());
    return attribute && attribute.value() == Value;
}

// Climbing stops at the root element: above it there is no element to go to.
pugi::xml_node ParentElement(const pugi::xml_node& Node) {
    const pugi::xml_node parent = Node.parent();
    return parent.type() == pugi::node_element ? parent : pugi::xml_node();
}

// The same rule as the reader's for a name: a letter, '_', ':' or a byte of a multi-byte character
// first, then also digits, '-' and '.'. A name outside it would make the saved file unreadable.
bool IsXMLName(const std::string& Name) {
    auto isStart = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    };
    auto isNext = [&](unsigned char c) {
        return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    if (Name.empty() || !isStart(static_cast<unsigned char>(Name[0]))) {
        return false;
    }
    for (unsigned char c : Name) {
        if (!isNext(c)) {
            return false;
        }
    }
    return true;
}

// An empty value is kept as an element without text, as the file holds it: an empty text node
// cannot be written, so it would read back as no node and the field counts would change on reload.
void AddText(pugi::xml_node Element, const std::string& Value) {
    if (!Value.empty()) {
        Element.append_child(pugi::node_pcdata).set_value(Value.c_str());
    }
}

// Sets the text of an element holding at most one node; one holding several is left unchanged.
// True when the tree changed.
bool SetText(pugi::xml_node Element, const std::string& Value) {
    pugi::xml_node only = Element.first_child();
    if (!only) {
        AddText(Element, Value);
        return !Value.empty();
    }
    if (!HasSingleChild(Element)) {
        std::cout << "Vaultrix_Unit:TVaultrix_Form.PUT: multichamp texte" << std::endl;
        return false;
    }
    if (IsTextNode(only) && Value.empty()) {
        Element.remove_child(only);
        return true;
    }
    // an element child has no value to set: unchanged
    return only.value() != Value && only.set_value(Value.c_str());
}

} // namespace

TXMLDBManager::TXMLDBManager(const std::string& DBFileName, TOpenMode Mode)
    : fDBFileName(DBFileName), fMode(Mode) {
    std::string cause;
    if (!ReadXMLFile(fDBFileName, fMainDB, cause)) {
        throw EXMLDBReadError("TXMLDBManager.Create: " + cause);
    }
}

TXMLDBManager::~TXMLDBManager() {
    Save();
}

bool TXMLDBManager::Save() {
    if (fMode == TOpenMode::ReadOnly) {
        return false;
    }
    if (!fChanged) {
        return true;
    }
    std::string cause;
    const auto write = [this](const TTextSink& Sink) { WriteXMLDocument(fMainDB, Sink); };
    if (WriteFileAtomically(fDBFileName, write, cause)) {
        fChanged = false;
        return true;
    }
    M.Error("TXMLDBManager.Save:", fDBFileName, "non enregistre :", cause);
    return false;
}

std::string TXMLDBManager::Get(const std::string& APath, int NbrePAttendu) const {
    const std::string result = SM.MonTrim(Get(fMainDB.document_element(), APath), ';');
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
std::string TXMLDBManager::Get(pugi::xml_node FromNode, const std::string& APath) const {
    if (!FromNode || APath.empty()) {
        return "";
    }
    const TPathStep step = ParseStep(APath);
    if (step.CurPattern.empty()) {
        return Get(ParentElement(FromNode), step.SuiteRequete);
    }
    const TPatternStatus status = GetStatus(step);
    // A filter with an empty value (a key never filled in) matches nothing.
    if (IsFilter(status) && step.SearchedValue.empty()) {
        return "";
    }
    std::string result;
    for (const pugi::xml_node& child : FromNode.children()) {
        if (!IsNamed(child, step.SearchedField)) {
            continue;
        }
        switch (status) {
        case psField:
            result += Get(child, step.SuiteRequete);
            break;
        case psFieldFinal:
            // An element holding no node or several contributes nothing.
            if (HasSingleChild(child)) {
                result += ';';
                result += child.first_child().value();
            }
            break;
        case psFieldAttributeValue:
            if (AttributeIs(child, step.SearchedAttribute, step.SearchedValue)) {
                result += Get(child, step.SuiteRequete);
            }
            break;
        case psFieldValue:
            if (TextIs(child, step.SearchedValue)) {
                result += Get(child, step.SuiteRequete);
            }
            break;
        default:
            break;
        }
    }
    return result;
}

std::string TXMLDBManager::Put(const std::string& APath) {
    // The last line of defence: a text the file cannot carry would make the whole ledger unreadable.
    if (!IsXMLText(APath)) {
        M.Error("TXMLDBManager.PUT: texte refuse (UTF-8 invalide ou caractere interdit) :",
                MessageExcerpt(APath));
        return "";
    }
    return Put(fMainDB.document_element(), APath);
}

std::string TXMLDBManager::Put(pugi::xml_node FromNode, const std::string& APath) {
    if (APath.empty()) {
        return "";
    }
    const TPathStep step = ParseStep(APath);
    if (step.CurPattern.empty()) {
        std::cout << "Remontée arborescence interdite pour le PUT" << std::endl;
        return "";
    }
    // A text filter leads nowhere a Put could go on from.
    if (step.HasValue && !step.Last && !step.HasAttribute) {
        return "";
    }
    const TPatternStatus status = PutStatus(step);
    std::string result;
    bool foundField = false;
    bool foundValue = false;
    for (const pugi::xml_node& child : FromNode.children()) {
        if (!IsNamed(child, step.SearchedField)) {
            continue;
        }
        foundField = true;
        switch (status) {
        case psField:
            result = Put(child, step.SuiteRequete);
            break;
        case psFieldValueFinal:
            fChanged = SetText(child, step.SearchedValue) || fChanged;
            result = "ok";
            break;
        case psFieldAttributeValue:
            if (AttributeIs(child, step.SearchedAttribute, step.SearchedValue)) {
                foundValue = true;
                result = Put(child, step.SuiteRequete);
            }
            break;
        default:
            break;
        }
    }
    if (foundField && (status != psFieldAttributeValue || foundValue)) {
        return result;
    }
    const std::string* invalidName = !IsXMLName(step.SearchedField) ? &step.SearchedField
                                     : status == psFieldAttributeValue && !IsXMLName(step.SearchedAttribute)
                                         ? &step.SearchedAttribute
                                         : nullptr;
    if (invalidName) {
        M.Warning("TXMLDBManager.PUT: nom XML invalide :", "[" + *invalidName + "]");
        return result;
    }
    pugi::xml_node created = FromNode.append_child(step.SearchedField.c_str());
    fChanged = true;
    if (status == psFieldAttributeValue) {
        created.append_attribute(step.SearchedAttribute.c_str()).set_value(step.SearchedValue.c_str());
    }
    if (status == psFieldValueFinal) {
        AddText(created, step.SearchedValue);
        return "";
    }
    return Put(created, step.SuiteRequete);
}

std::string TXMLDBManager::Delete(const std::string& APath) {
    fRemoved = fMainDB.append_child(pugi::node_element);
    Delete(fMainDB.document_element(), APath);
    fMainDB.remove_child(fRemoved);
    fRemoved = pugi::xml_node();
    return "";
}

void TXMLDBManager::Delete(pugi::xml_node FromNode, const std::string& APath) {
    if (!FromNode || APath.empty()) {
        return;
    }
    const TPathStep step = ParseStep(APath);
    if (step.CurPattern.empty()) {
        Delete(ParentElement(FromNode), step.SuiteRequete);
        return;
    }
    const TPatternStatus status = DeleteStatus(step);
    if (IsFilter(status) && step.SearchedValue.empty()) {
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
        if (child.parent() != FromNode) {
            continue; // removed by a climbing step of an earlier child
        }
        switch (status) {
        case psField:
            Delete(child, step.SuiteRequete);
            break;
        case psFieldFinal:
            Remove(child);
            return;
        case psFieldAttributeValue:
            if (AttributeIs(child, step.SearchedAttribute, step.SearchedValue)) {
                Delete(child, step.SuiteRequete);
            }
            break;
        case psFieldValue:
            if (TextIs(child, step.SearchedValue)) {
                Delete(child, step.SuiteRequete);
            }
            break;
        case psFieldAttributeValueFinal:
            if (AttributeIs(child, step.SearchedAttribute, step.SearchedValue)) {
                Remove(child);
                return;
            }
            break;
        default:
            break;
        }
    }
}

// A removed element is moved aside rather than freed: a walk higher up may still hold it (a path
// that climbs can remove the very element an outer step is visiting). The public Delete frees them
// all once the walk is over.
void TXMLDBManager::Remove(pugi::xml_node Node) {
    fRemoved.append_move(Node);
    fChanged = true;
}
