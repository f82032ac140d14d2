#pragma once
// The path language of the ledger store: how a path is cut into steps, how each step acts for each
// operation and what it asks of an element. Shared by the store and by the plain walker the tests keep
// as its reference, so that both read every path the same way.
//
// A path is a sequence of steps separated by '.': "name", "name=value" (the children called name
// whose text is value) and "name-attr=value" (the children called name whose attribute attr is
// value). An empty step climbs to the parent element. A '.', '-', '=' or '\' inside a name or a
// value is written with a backslash before it.
#include <pugixml.hpp>
#include <string>
#include <vector>

// The characters escaped inside a step: the three separators, and the backslash itself, so that a
// value ending with one cannot escape the separator after it. The backslash comes first: unescaping
// in this order reads every escaped text back exactly.
inline constexpr const char* PathEscapedChars = "\\.-=";

// How one step of a path acts; decided per step and per operation.
enum TPatternStatus {
    psField,                   // name, more steps follow: go into every child called name
    psFieldFinal,              // name, last step: the children called name are the target
    psFieldValue,              // name=value: go into the children called name whose text is value
    psFieldValueFinal,         // last step of a Put: set (or create) the text of the children called name
    psFieldAttributeValue,     // name-attr=value, more steps: go into the children whose attribute matches
    psFieldAttributeValueFinal // name-attr=value, last step of a Delete: the first such child is the target
};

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

    bool Climbs() const { return CurPattern.empty(); }
};

// The first step of APath.
TPathStep ParseStep(const std::string& APath);
// Every step of APath in order, each cut from what its predecessor leaves; none for the empty path.
std::vector<TPathStep> ParsePath(const std::string& APath);

TPatternStatus GetStatus(const TPathStep& Step);
TPatternStatus DeleteStatus(const TPathStep& Step);
TPatternStatus PutStatus(const TPathStep& Step);
// A step that selects by a value; with an empty value it selects nothing.
bool IsFilter(TPatternStatus Status);

bool IsNamed(const pugi::xml_node& Node, const std::string& Name);
bool HasSingleChild(const pugi::xml_node& Node);
// A value filter compares with the element's text only when the element holds exactly one node.
bool TextIs(const pugi::xml_node& Node, const std::string& Value);
bool AttributeIs(const pugi::xml_node& Node, const std::string& Attribute, const std::string& Value);
// Whether Node is one the step goes into, by name and by the value it filters on.
bool StepSelects(const TPathStep& Step, TPatternStatus Status, const pugi::xml_node& Node);
// Climbing stops at the root element: above it there is no element to go to.
pugi::xml_node ParentElement(const pugi::xml_node& Node);

// A Put refuses, with an error and before changing anything, a path whose text the file cannot carry
// and one with more steps than the file may nest.
bool CheckPutPath(const std::string& APath);
// Put's answer to a climbing step, written to the standard output.
void RefuseClimbingPut();
// Whether a Put may create the element the step names (and its attribute); a name the reader would
// not accept is refused with a warning, since the saved file could not be read again.
bool CheckNewElement(const TPathStep& Step, TPatternStatus Status);
// A new element's text, given to an element just created.
void AddText(pugi::xml_node Element, const std::string& Value);
// Sets the text of an element holding at most one node; one holding several is left unchanged, as
// the standard output says. True when the tree changed.
bool SetText(pugi::xml_node Element, const std::string& Value);
