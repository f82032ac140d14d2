#pragma once
// Visiting an XML subtree in document order with a loop instead of recursion, so that no nesting,
// however deep, can exhaust the stack.
#include <pugixml.hpp>

// Calls Open(node) on entering each node of Root's subtree, Root first; when Open returns true the
// walk goes into the node's children and calls Close(node) once it leaves them (at once for a node
// without children). Open and Close may keep the depth: each Close ends the level its Open began.
template <class TOpen, class TClose>
void WalkSubtree(const pugi::xml_node& Root, TOpen&& Open, TClose&& Close) {
    pugi::xml_node node = Root;
    while (true) {
        const bool enter = Open(node);
        if (enter && node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (enter) {
            Close(node);
        }
        while (true) {
            if (node == Root) {
                return;
            }
            if (const pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            Close(node);
        }
    }
}
