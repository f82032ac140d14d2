#pragma once
// The plain path walker: every operation walks the tree from the root and compares names with every
// child of every element it passes, with no index. It is the reference the indexed store is checked
// against: for every path and every sequence of changes both must give the same results, the same
// messages and the same file.
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxml_path.h"
#include "lxml_text.h"

class TReferencePathWalker {
public:
    explicit TReferencePathWalker(const std::string& FileName) {
        std::string cause;
        if (!ReadXMLFile(FileName, fDoc, cause)) {
            throw std::runtime_error(cause);
        }
    }

    std::string Get(const std::string& APath, int NbrePAttendu = -1) const {
        const std::string result = SM.MonTrim(Get(fDoc.document_element(), APath), ';');
        if (NbrePAttendu != -1) {
            const int found = SM.FieldCount(result, ';');
            if (found != NbrePAttendu) {
                M.Warning("TXMLDBManager.GET: ", APath, "//", NbrePAttendu, " champs attendus, ", found,
                          " champs retournes");
            }
        }
        return result;
    }

    std::string Put(const std::string& APath) {
        return CheckPutPath(APath) ? Put(fDoc.document_element(), APath) : "";
    }

    std::string Delete(const std::string& APath) {
        fRemoved = fDoc.append_child(pugi::node_element);
        Delete(fDoc.document_element(), APath);
        fDoc.remove_child(fRemoved);
        fRemoved = pugi::xml_node();
        return "";
    }

    // The file the store would write for this tree.
    std::string Text() const { return XMLDocumentText(fDoc); }

private:
    // Every value found arrives preceded by one ';'.
    std::string Get(pugi::xml_node FromNode, const std::string& APath) const {
        if (!FromNode || APath.empty()) {
            return "";
        }
        const TPathStep step = ParseStep(APath);
        if (step.Climbs()) {
            return Get(ParentElement(FromNode), step.SuiteRequete);
        }
        const TPatternStatus status = GetStatus(step);
        if (IsFilter(status) && step.SearchedValue.empty()) {
            return "";
        }
        std::string result;
        for (const pugi::xml_node& child : FromNode.children()) {
            if (!IsNamed(child, step.SearchedField)) {
                continue;
            }
            switch (status) {
            case psFieldFinal:
                if (HasSingleChild(child)) {
                    result += ';';
                    result += child.first_child().value();
                }
                break;
            default:
                if (StepSelects(step, status, child)) {
                    result += Get(child, step.SuiteRequete);
                }
            }
        }
        return result;
    }

    std::string Put(pugi::xml_node FromNode, const std::string& APath) {
        if (APath.empty()) {
            return "";
        }
        const TPathStep step = ParseStep(APath);
        if (step.Climbs()) {
            RefuseClimbingPut();
            return "";
        }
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
            if (status == psField) {
                result = Put(child, step.SuiteRequete);
            } else if (status == psFieldValueFinal) {
                SetText(child, step.SearchedValue);
                result = "ok";
            } else if (AttributeIs(child, step.SearchedAttribute, step.SearchedValue)) {
                foundValue = true;
                result = Put(child, step.SuiteRequete);
            }
        }
        if ((foundField && (status != psFieldAttributeValue || foundValue)) ||
            !CheckNewElement(step, status)) {
            return result;
        }
        pugi::xml_node created = FromNode.append_child(step.SearchedField.c_str());
        if (status == psFieldAttributeValue) {
            created.append_attribute(step.SearchedAttribute.c_str()).set_value(step.SearchedValue.c_str());
        }
        if (status == psFieldValueFinal) {
            AddText(created, step.SearchedValue);
            return "";
        }
        return Put(created, step.SuiteRequete);
    }

    void Delete(pugi::xml_node FromNode, const std::string& APath) {
        if (!FromNode || APath.empty()) {
            return;
        }
        const TPathStep step = ParseStep(APath);
        if (step.Climbs()) {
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
            if (child.parent() != FromNode || !StepSelects(step, status, child)) {
                continue; // removed by a climbing step of an earlier child, or not selected
            }
            if (status == psFieldFinal || status == psFieldAttributeValueFinal) {
                fRemoved.append_move(child);
                return;
            }
            Delete(child, step.SuiteRequete);
        }
    }

    pugi::xml_document fDoc;
    // During a Delete: where removed elements wait until the walk is over, since a walk higher up may
    // still hold them.
    pugi::xml_node fRemoved;
};
