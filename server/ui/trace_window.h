#pragma once
// The trace window: shows the messenger's memo and follow labels; closing it only hides it.
#include <QWidget>
#include <array>

#include "ldeferred_call.h"
#include "ltrace_unit.h"

class QLabel;
class QPlainTextEdit;

class TTraceWindow : public QWidget {
public:
    explicit TTraceWindow(TTrace_Form& Trace);
    ~TTraceWindow() override;

    // Repaints what changed since the last repaint: the labels, the memo, or both.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    TTrace_Form& fTrace;
    TDeferredCall fDeferredRefresh{std::chrono::milliseconds(0), [this] { Refresh(); }, true};
    bool fLabelsChanged = true;
    bool fMemoChanged = true;
    std::array<QLabel*, TTrace_Form::LabelCount> fLabels{};
    QPlainTextEdit* fTrace_Memo;
};
