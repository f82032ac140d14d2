#pragma once
// What the one box of errors and notices shows while it is open: the messages that arrived since it
// opened, the newest last, and how many they are. A stream of bad requests adds to one box instead
// of covering the operator's screen with windows.
#include <deque>
#include <string>

class TOperatorNotices {
public:
    // The box keeps the latest messages only; the count still tells how many arrived.
    static constexpr size_t MaxShown = 20;

    // Kind is "Error" or "Show", as the messenger reports them.
    void Add(const std::string& Kind, const std::string& Text);
    // The box was closed: the next message opens a fresh one.
    void Clear();

    int Count() const { return fCount; }
    bool HasError() const { return fHasError; }
    // The box's text: the only message as it is; several under a line with their count.
    std::string Text() const;

private:
    std::deque<std::string> fShown;
    int fCount = 0;
    bool fHasError = false;
};
