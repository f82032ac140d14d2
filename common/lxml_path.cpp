#include "lxml_path.h"

#include <iostream>

#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxml_chars.h"
#include "lxml_text.h"

namespace {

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

} // namespace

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

std::vector<TPathStep> ParsePath(const std::string& APath) {
    std::vector<TPathStep> steps;
    for (std::string rest = APath; !rest.empty(); rest = steps.back().SuiteRequete) {
        steps.push_back(ParseStep(rest));
    }
    return steps;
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

bool TextIs(const pugi::xml_node& Node, const std::string& Value) {
    return HasSingleChild(Node) && Node.first_child().value() == Value;
}

bool AttributeIs(const pugi::xml_node& Node, const std::string& Attribute, const std::string& Value) {
    const pugi::xml_attribute attribute = Node.attribute(Attribute.c_str());
    return attribute && attribute.value() == Value;
}

bool StepSelects(const TPathStep& Step, TPatternStatus Status, const pugi::xml_node& Node) {
    if (!IsNamed(Node, Step.SearchedField)) {
        return false;
    }
    switch (Status) {
    case psFieldValue:
        return TextIs(Node, Step.SearchedValue);
    case psFieldAttributeValue:
    case psFieldAttributeValueFinal:
        return AttributeIs(Node, Step.SearchedAttribute, Step.SearchedValue);
    default:
        return true;
    }
}

pugi::xml_node ParentElement(const pugi::xml_node& Node) {
    const pugi::xml_node parent = Node.parent();
    return parent.type() == pugi::node_element ? parent : pugi::xml_node();
}

bool CheckPutPath(const std::string& APath) {
    // The last line of defence: a text the file cannot carry would make the whole ledger unreadable.
    if (!IsXMLText(APath)) {
        M.Error("TXMLDBManager.PUT: texte refuse (UTF-8 invalide ou caractere interdit) :",
                MessageExcerpt(APath));
        return false;
    }
    // A Put never climbs, so its steps nest that deep below the root: deeper, the next start-up would
    // refuse the file.
    if (ParsePath(APath).size() >= static_cast<size_t>(MaxXMLDepth)) {
        M.Error("TXMLDBManager.PUT: chemin refuse (plus de", MaxXMLDepth,
                "niveaux d'imbrication) :", MessageExcerpt(APath));
        return false;
    }
    return true;
}

void RefuseClimbingPut() {
    std::cout << "Remontée arborescence interdite pour le PUT" << std::endl;
}

bool CheckNewElement(const TPathStep& Step, TPatternStatus Status) {
    const std::string* invalidName = !IsXMLName(Step.SearchedField) ? &Step.SearchedField
                                     : Status == psFieldAttributeValue && !IsXMLName(Step.SearchedAttribute)
                                         ? &Step.SearchedAttribute
                                         : nullptr;
    if (invalidName) {
        M.Warning("TXMLDBManager.PUT: nom XML invalide :", "[" + *invalidName + "]");
    }
    return invalidName == nullptr;
}

// An empty value is kept as an element without text, as the file holds it: an empty text node
// cannot be written, so it would read back as no node and the field counts would change on reload.
void AddText(pugi::xml_node Element, const std::string& Value) {
    if (!Value.empty()) {
        Element.append_child(pugi::node_pcdata).set_value(Value.c_str());
    }
}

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
