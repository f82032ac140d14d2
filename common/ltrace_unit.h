#pragma once
// The process-wide messenger M and the trace window's content (TTrace_Form) kept as plain data,
// so that the trace works the same with or without a display.
#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ldeferred_call.h"
#include "lformat_unit.h"

// The content of the trace window: the memo lines and the ten follow labels. A window, when there
// is one, reads it and redraws on each change notification.
class TTrace_Form {
public:
    static constexpr int LabelCount = 10;
    // The memo keeps its newest lines, like the request log: a flood of warnings then costs the same
    // for the last line as for the first, in memory, in the window and in ./trace.txt.
    static constexpr int MaxMemoLines = 2000;

    // What a change touched: the follow labels change every tick of the client side, and repainting
    // a long memo for each of them would keep the window busy.
    enum class TChange { Memo, Labels };

    std::vector<std::string> Trace_Memo;
    std::array<std::string, LabelCount> Labels;
    bool Visible = true;
    // Called after every change of the memo or of a label.
    std::function<void(TChange What)> OnChange;

    void Button1Click();
    void Changed(TChange What) const;
};

// The trace window of the process; null before it is created and after it is gone.
extern TTrace_Form* Trace_Form;

// Turns one value of a simple kind into its text: texts as they are, numbers in the regional form.
inline std::string MessageText(const std::string& Value) {
    return Value;
}
inline std::string MessageText(const char* Value) {
    return Value ? Value : "";
}
inline std::string MessageText(char Value) {
    return std::string(1, Value);
}
inline std::string MessageText(bool Value) {
    return Value ? "True" : "False";
}
template <typename T>
requires std::is_integral_v<T> std::string MessageText(T Value) {
    return std::to_string(Value);
}
inline std::string MessageText(double Value) {
    return FloatToStr(Value);
}

// A received message as a line of the trace or of the request log quotes it: whole up to
// MaxQuotedBytes, else its first MaxQuotedBytes (never cutting a UTF-8 character) and its size.
constexpr size_t MaxQuotedBytes = 2000;
std::string MessageExcerpt(const std::string& Message);

class TMessenger {
public:
    static constexpr const char* DefaultTraceFile = "./trace.txt";

    // Kind of a report that the operator must see: "Error" or "Show".
    using TNotifier = std::function<void(const std::string& Kind, const std::string& Text)>;

    // Where Error and Show report to. Headless the default writes to standard error; the operator
    // window sets one that opens a box without holding the caller.
    void SetNotifier(TNotifier Notifier);
    // Every line added to the trace memo is also handed to Echo, as it comes: without a window, a
    // tool shows its trace on standard error. An empty echo removes it.
    void SetEcho(std::function<void(const std::string& Line)> Echo);
    // Every warning, error and notice is also written to Stream as one line "<Kind>: <text>", from
    // the first report on, trace window or not: the server's standard error, which the service
    // manager keeps in the system journal. Null (the default): nowhere. Errors and notices then
    // reach standard error only through the default notifier.
    void SetReportStream(std::ostream* Stream);
    // Where Save writes the memo, ./trace.txt unless set; empty: nowhere. A tool run beside the
    // server must leave the server's trace file alone.
    void SetTraceFile(std::string FileName);

    // The first value's text, then each further non-empty text preceded by one space.
    template <typename... V>
    requires(sizeof...(V) >= 1 && sizeof...(V) <= 9) static std::string Join(const V&... Values) {
        return JoinTexts({MessageText(Values)...});
    }

    // Each report stays one line of the trace, whatever it quotes: its joined text is written as
    // PrintableLine gives it, in the memo, the labels, the box and on standard error alike.
    template <typename... V> void Mess(const V&... Values) { MessLine(Join(Values...)); }
    template <typename... V> void Warning(const V&... Values) { WarningLine(Join(Values...)); }
    template <typename... V> void Error(const V&... Values) { ErrorLine(Join(Values...)); }
    template <typename... V> void Show(const V&... Values) { ShowLine(Join(Values...)); }
    template <typename... V> void Suivi(int Id, const V&... Values) { SuiviLine(Id, Join(Values...)); }

    // Writes the whole memo to the trace file, replacing it; while saves are deferred, once the
    // event loop is reached again, however many saves were asked for in between.
    void Save();
    void Refresh();
    // Deferred saves need a running event loop. Turning them off writes the save still waiting, so
    // the program calls it on its way out, while the trace window is still there.
    void DeferSaves(bool Deferred);

    static std::string JoinTexts(const std::vector<std::string>& Texts);

private:
    void MessLine(const std::string& Text);
    void WarningLine(const std::string& Text);
    void ErrorLine(const std::string& Text);
    void ShowLine(const std::string& Text);
    void SuiviLine(int Id, const std::string& Text);
    void Append(std::initializer_list<std::string> Lines);
    void Notify(const std::string& Kind, const std::string& Text) const;
    void WriteReport(const std::string& Kind, const std::string& Line) const;
    void WriteTraceFile() const;

    TNotifier fNotifier;
    std::function<void(const std::string& Line)> fEcho;
    std::ostream* fReportStream = nullptr;
    std::string fTraceFile = DefaultTraceFile;
    TDeferredCall fSave{std::chrono::milliseconds(0), [this] { WriteTraceFile(); }};
};

extern TMessenger M;
