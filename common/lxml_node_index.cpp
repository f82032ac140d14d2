#include "lxml_node_index.h"

#include <algorithm>

#include "lgive_way.h"
#include "lxml_path.h"
#include "lxml_tree_walk.h"

namespace {

// Elements visited between two looks at the clock while an index is built.
constexpr size_t ElementsBetweenGivingWay = 256;

std::string AttributeKey(const char* Name, const char* Attribute) {
    std::string key = Name;
    key += '\0';
    key += Attribute;
    return key;
}

// The value an element is found by in the text index; null when it holds no single non-empty node.
const char* TextKey(const pugi::xml_node& Element) {
    if (!HasSingleChild(Element)) {
        return nullptr;
    }
    const char* value = Element.first_child().value();
    return *value ? value : nullptr;
}

// Elements of one value lie together; a value many share (an index "1", a status "due") may gather
// thousands, so a walk among them stops as soon as it is done.
void Erase(TXMLNodeIndex::TBuckets& Buckets, const char* Value, const pugi::xml_node& Element) {
    for (auto it = Buckets.find(Value); it != Buckets.end() && it->first == Value; ++it) {
        if (it->second == Element) {
            Buckets.erase(it);
            return;
        }
    }
}

std::vector<pugi::xml_node> Collect(const TXMLNodeIndex::TBuckets* Buckets, const std::string& Value) {
    std::vector<pugi::xml_node> nodes;
    if (Buckets) {
        for (auto it = Buckets->find(Value); it != Buckets->end() && it->first == Value; ++it) {
            nodes.push_back(it->second);
        }
    }
    return nodes;
}

size_t Count(const TXMLNodeIndex::TBuckets* Buckets, const std::string& Value, size_t Limit) {
    size_t count = 0;
    if (Buckets) {
        for (auto it = Buckets->find(Value); it != Buckets->end() && it->first == Value && count < Limit;
             ++it) {
            ++count;
        }
    }
    return count;
}

size_t Depth(pugi::xml_node Node) {
    size_t depth = 0;
    for (; Node; Node = Node.parent()) {
        ++depth;
    }
    return depth;
}

} // namespace

const TXMLNodeIndex::TBuckets* TXMLNodeIndex::AttributeBuckets(const std::string& Name,
                                                               const std::string& Attribute) {
    if (!fAttributesIndexed) {
        IndexEveryAttribute();
    }
    const auto found = fByAttribute.find(AttributeKey(Name.c_str(), Attribute.c_str()));
    return found == fByAttribute.end() ? nullptr : &found->second;
}

void TXMLNodeIndex::IndexEveryAttribute() {
    fAttributesIndexed = true;
    WalkSubtree(
        fRoot,
        [this](const pugi::xml_node& Node) {
            if (Node.type() != pugi::node_element) {
                return false;
            }
            IndexAttributes(Node);
            return true;
        },
        [](const pugi::xml_node&) {});
}

std::vector<pugi::xml_node> TXMLNodeIndex::ByAttribute(const std::string& Name, const std::string& Attribute,
                                                       const std::string& Value) {
    return Collect(AttributeBuckets(Name, Attribute), Value);
}

std::vector<pugi::xml_node> TXMLNodeIndex::ByText(const std::string& Name, const std::string& Value) {
    return Collect(&TextBuckets(Name), Value);
}

size_t TXMLNodeIndex::CountByAttribute(const std::string& Name, const std::string& Attribute,
                                       const std::string& Value, size_t Limit) {
    return Count(AttributeBuckets(Name, Attribute), Value, Limit);
}

size_t TXMLNodeIndex::CountByText(const std::string& Name, const std::string& Value, size_t Limit) {
    return Count(&TextBuckets(Name), Value, Limit);
}

bool TXMLNodeIndex::Before(const pugi::xml_node& A, const pugi::xml_node& B) const {
    pugi::xml_node a = A;
    pugi::xml_node b = B;
    size_t depthA = Depth(a);
    size_t depthB = Depth(b);
    for (; depthA > depthB; --depthA) {
        a = a.parent();
    }
    for (; depthB > depthA; --depthB) {
        b = b.parent();
    }
    if (a == b) {
        return Depth(A) < Depth(B); // one holds the other: the holder comes first
    }
    while (a.parent() != b.parent()) {
        a = a.parent();
        b = b.parent();
    }
    return SiblingBefore(a, b);
}

void TXMLNodeIndex::SortInDocumentOrder(std::vector<pugi::xml_node>& Nodes) const {
    std::sort(Nodes.begin(), Nodes.end(),
              [this](const pugi::xml_node& A, const pugi::xml_node& B) { return Before(A, B); });
}

void TXMLNodeIndex::Added(const pugi::xml_node& Element) {
    Number(Element);
    IndexAttributes(Element);
    IndexText(Element);
}

void TXMLNodeIndex::Removing(const pugi::xml_node& Element) {
    WalkSubtree(
        Element,
        [this](const pugi::xml_node& Node) {
            if (Node.type() != pugi::node_element) {
                return false;
            }
            fOrder.Erase(Node.internal_object());
            UnindexAttributes(Node);
            UnindexText(Node);
            return true;
        },
        [](const pugi::xml_node&) {});
}

void TXMLNodeIndex::Restored(const pugi::xml_node& Element) {
    // Its siblings are numbered again, all at once, the first time it is compared with one of them.
    WalkSubtree(
        Element,
        [this](const pugi::xml_node& Node) {
            if (Node.type() != pugi::node_element) {
                return false;
            }
            IndexAttributes(Node);
            IndexText(Node);
            return true;
        },
        [](const pugi::xml_node&) {});
}

void TXMLNodeIndex::ChildrenChanging(const pugi::xml_node& Element) {
    UnindexText(Element);
}

void TXMLNodeIndex::ChildrenChanged(const pugi::xml_node& Element) {
    IndexText(Element);
}

void TXMLNodeIndex::Number(const pugi::xml_node& Element) const {
    fOrder.Set(Element.internal_object(), fNextOrder++);
}

void TXMLNodeIndex::NumberChildren(const pugi::xml_node& Parent) const {
    for (const pugi::xml_node& child : Parent.children()) {
        if (child.type() == pugi::node_element) {
            Number(child);
        }
    }
}

void TXMLNodeIndex::IndexAttributes(const pugi::xml_node& Element) {
    if (!fAttributesIndexed) {
        return;
    }
    for (const pugi::xml_attribute& attribute : Element.attributes()) {
        // A filter reads the first attribute of a name; an empty value is never searched for.
        if (Element.attribute(attribute.name()) == attribute && *attribute.value()) {
            fByAttribute[AttributeKey(Element.name(), attribute.name())].emplace(attribute.value(), Element);
        }
    }
}

void TXMLNodeIndex::UnindexAttributes(const pugi::xml_node& Element) {
    if (!fAttributesIndexed) {
        return;
    }
    for (const pugi::xml_attribute& attribute : Element.attributes()) {
        if (Element.attribute(attribute.name()) == attribute && *attribute.value()) {
            const auto found = fByAttribute.find(AttributeKey(Element.name(), attribute.name()));
            if (found != fByAttribute.end()) {
                Erase(found->second, attribute.value(), Element);
            }
        }
    }
}

void TXMLNodeIndex::IndexText(const pugi::xml_node& Element) {
    const auto found = fByText.find(Element.name());
    const char* key = TextKey(Element);
    if (found != fByText.end() && key) {
        found->second.emplace(key, Element);
    }
}

void TXMLNodeIndex::UnindexText(const pugi::xml_node& Element) {
    const auto found = fByText.find(Element.name());
    const char* key = TextKey(Element);
    if (found != fByText.end() && key) {
        Erase(found->second, key, Element);
    }
}

TXMLNodeIndex::TBuckets& TXMLNodeIndex::TextBuckets(const std::string& Name) {
    const auto found = fByText.find(Name);
    if (found != fByText.end()) {
        return found->second;
    }
    // On a large ledger the walk takes longer than a workstation should wait, so it gives way to the
    // short reads now and then; those may look up by text in turn. The index is therefore built aside
    // and kept only once whole: no lookup ever sees a part of it. The tree does not change meanwhile,
    // since a change never runs while the loop gives way.
    TBuckets buckets;
    size_t visited = 0;
    WalkSubtree(
        fRoot,
        [&](const pugi::xml_node& Node) {
            if (Node.type() != pugi::node_element) {
                return false;
            }
            if (++visited % ElementsBetweenGivingWay == 0) {
                GiveWay();
            }
            const char* key = TextKey(Node);
            if (key && Node.name() == Name) {
                buckets.emplace(key, Node);
            }
            return true;
        },
        [](const pugi::xml_node&) {});
    // A lookup served while giving way may have built the same index: it is the same.
    return fByText.try_emplace(Name, std::move(buckets)).first->second;
}

bool TXMLNodeIndex::SiblingBefore(const pugi::xml_node& A, const pugi::xml_node& B) const {
    if (!fOrder.Find(A.internal_object()) || !fOrder.Find(B.internal_object())) {
        NumberChildren(A.parent());
    }
    return *fOrder.Find(A.internal_object()) < *fOrder.Find(B.internal_object());
}
