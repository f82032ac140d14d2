#pragma once
// The indexes of the path store, over a pugixml tree the store changes only through them.
//
// - By attribute: for every element name and attribute name, the elements by their attribute's
//   value (the first attribute of that name, the one a path filter reads). Built for every name in
//   one walk the first time a path filters on an attribute, since the keys of the ledger
//   (client-code, facture-code, paiement-index) are attributes and are all asked for soon; not at
//   read, where it would keep a large ledger's first answer waiting.
// - By text: for an element name, the elements holding exactly one node whose value is not empty, by
//   that value (status_comptable=due, date=D). Built for a name the first time a path filters on
//   it, giving way now and then (lgive_way) to the loop's short reads, then kept.
// - Document order: an element carries a number increasing in document order among its siblings.
//   Siblings get theirs the first time two of them are compared, all at once, in order; a new
//   element, always appended as the last child, takes the next number. Numbering at read would cost
//   a large ledger a number for each of its hundreds of thousands of elements before the first
//   answer, while a lookup compares the children of few elements. Two elements are ordered by
//   climbing to the children of their common ancestor and comparing those numbers (in depth steps).
//
// The store tells the index of every change: an element created or about to be removed, and the
// children of an element about to change and changed.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "lxml_node_numbers.h"

class TXMLNodeIndex {
public:
    // The elements of one selector by the value they are selected with.
    using TBuckets = std::unordered_multimap<std::string, pugi::xml_node>;

    // The tree under Root, the document's root element; its indexes are built on the first lookup.
    void SetRoot(const pugi::xml_node& Root) { fRoot = Root; }

    // The elements called Name whose attribute Attribute may be Value; the caller checks each.
    std::vector<pugi::xml_node> ByAttribute(const std::string& Name, const std::string& Attribute,
                                            const std::string& Value);
    // The elements called Name whose only node's value may be Value; the caller checks each.
    std::vector<pugi::xml_node> ByText(const std::string& Name, const std::string& Value);
    // How many elements the same lookups give, counted up to Limit.
    size_t CountByAttribute(const std::string& Name, const std::string& Attribute, const std::string& Value,
                            size_t Limit);
    size_t CountByText(const std::string& Name, const std::string& Value, size_t Limit);

    // Whether A comes before B in document order; both are elements of the tree at the same depth.
    bool Before(const pugi::xml_node& A, const pugi::xml_node& B) const;
    void SortInDocumentOrder(std::vector<pugi::xml_node>& Nodes) const;

    // An element just appended as the last child of its parent, with its attribute and its text.
    void Added(const pugi::xml_node& Element);
    // An element and everything under it about to leave the tree.
    void Removing(const pugi::xml_node& Element);
    // An element put back into the tree with everything under it, where it was before it left.
    void Restored(const pugi::xml_node& Element);
    // The children of Element (its text among them) about to change, then changed.
    void ChildrenChanging(const pugi::xml_node& Element);
    void ChildrenChanged(const pugi::xml_node& Element);

private:
    void Number(const pugi::xml_node& Element) const;
    void NumberChildren(const pugi::xml_node& Parent) const;
    const TBuckets* AttributeBuckets(const std::string& Name, const std::string& Attribute);
    void IndexEveryAttribute();
    void IndexAttributes(const pugi::xml_node& Element);
    void UnindexAttributes(const pugi::xml_node& Element);
    void IndexText(const pugi::xml_node& Element);
    void UnindexText(const pugi::xml_node& Element);
    TBuckets& TextBuckets(const std::string& Name);
    bool SiblingBefore(const pugi::xml_node& A, const pugi::xml_node& B) const;

    pugi::xml_node fRoot;
    // Numbers are given lazily, hence mutable: see Document order above.
    mutable TXMLNodeNumbers fOrder;
    mutable uint64_t fNextOrder = 0;
    // Keyed by the element name, a NUL, then the attribute name: neither name can hold a NUL.
    std::unordered_map<std::string, TBuckets> fByAttribute;
    bool fAttributesIndexed = false;
    std::unordered_map<std::string, TBuckets> fByText;
};
