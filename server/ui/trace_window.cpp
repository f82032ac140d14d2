/*
 * Shows the labels and memo of a TTrace_Form it does not own. Each change reported through
 * OnChange marks the labels or the memo as stale and requests a deferred Refresh, which redraws
 * only the marked part. Both marks start set, so the constructor's own Refresh fills everything.
 */
#include "trace_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "ui_text.h"

TTraceWindow::TTraceWindow(TTrace_Form& Trace) : fTrace(Trace) {
    setObjectName("Trace_Form");
    setWindowTitle("Trace");
    resize(363, 176);

    auto* clear = new QPushButton("clear", this);
    clear->setObjectName("Button1");
    clear->setGeometry(250, 6, 75, 23);
    connect(clear, &QPushButton::clicked, this, [this] { fTrace.Button1Click(); });

    // Two columns of five: odd labels on the left, even ones on the right.
    static const int Rows[] = {8, 24, 42, 59, 77};
    for (int i = 0; i < TTrace_Form::LabelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString("Label%1").arg(i + 1));
        // The follow channels name the requests sent: shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        // Label4 has i = 3: odd, so x = 112, and Rows[1] gives y = 24. Rows has five entries, so
        // LabelCount may not exceed ten without a new row.
        label->setGeometry(i % 2 == 0 ? 10 : 112, Rows[i / 2], 100, 16);
        fLabels[static_cast<size_t>(i)] = label;
    }
    fTrace_Memo = new QPlainTextEdit(this);
    fTrace_Memo->setObjectName("Trace_Memo");
    fTrace_Memo->setReadOnly(true);
    fTrace_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    fTrace_Memo->setGeometry(0, 95, 363, 81);

    fTrace.OnChange = [this](TTrace_Form::TChange What) {
        (What == TTrace_Form::TChange::Memo ? fMemoChanged : fLabelsChanged) = true;
        fDeferredRefresh.Request();
    };
    Refresh();
}

TTraceWindow::~TTraceWindow() {
    // The trace form outlives the window, and its callback must not reach a destroyed one.
    fTrace.OnChange = nullptr;
}

void TTraceWindow::Refresh() {
    if (fLabelsChanged) {
        fLabelsChanged = false;
        for (size_t i = 0; i < fLabels.size(); ++i) {
            fLabels[i]->setText(ToQString(fTrace.Labels[i]));
        }
    }
    if (fMemoChanged) {
        fMemoChanged = false;
        fTrace_Memo->setPlainText(JoinLines(fTrace.Trace_Memo));
        fTrace_Memo->verticalScrollBar()->setValue(fTrace_Memo->verticalScrollBar()->maximum());
    }
}

void TTraceWindow::closeEvent(QCloseEvent* Event) {
    // Ignoring the event stops Qt from closing the window; hidden, it goes on following the trace
    // and keeps its content.
    Event->ignore();
    hide();
}
