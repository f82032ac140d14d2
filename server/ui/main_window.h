#pragma once
// The operator's main window: shows the console data and forwards the clicks. Nothing else.
#include <QWidget>
#include <functional>

#include "chart_window.h"
#include "kestrune_console.h"
#include "ldeferred_call.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TReportPreview;

struct TMainWindowActions {
    std::function<void()> Button1Click = nullptr;
    std::function<void()> Button2Click = nullptr;
    std::function<void()> Button3Click = nullptr;
    // Runs the situation history and gives its chart.
    std::function<TChartWindowContent()> Button4Click = nullptr;
    std::function<void()> Button5Click = nullptr;
    std::function<void()> Button6Click = nullptr;
    // The aged receivables' table and chart.
    std::function<TChartWindowContent()> BalanceAgeeClick = nullptr;
    // The day's dunning run: who is due, to the request log (how many), then, once agreed, the sending.
    std::function<size_t()> RelancesPreview = nullptr;
    std::function<void()> RelancesSend = nullptr;
    std::function<void()> FormClose = nullptr;
};

class TKestrune_Form;

// The window's clicks as the server's own operations, one call each; FormClose is how the program stops.
TMainWindowActions FormActions(TKestrune_Form& Form, std::function<void()> FormClose);

class TMainWindow : public QWidget {
public:
    TMainWindow(TKestruneConsole& Console, TMainWindowActions Actions);
    ~TMainWindow() override;

    // Repaints every control from the console data.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    QPushButton* AddButton(const char* Name, const char* Caption, QRect Place,
                           const std::function<void()>& Click);
    // A button that opens, as a window of its own, what its action gives.
    void AddChartButton(const char* Name, const char* Caption, QRect Place,
                        const std::function<TChartWindowContent()>& Open);
    // Asks for a file and writes the report the preview shows to it as PDF, whole or not at all; a
    // failure reaches the operator's box.
    void SaveReportAsPdf();
    // Shows who is due for a reminder, and sends their reminders once the operator agrees.
    void RunRelances();
    TKestruneConsole& fConsole;
    TMainWindowActions fActions;
    TDeferredCall fDeferredRefresh{std::chrono::milliseconds(0), [this] { Refresh(); }, true};
    QPlainTextEdit* fKestrune_Memo;
    // The log lines the memo shows now; a refresh sets the memo only when they differ.
    std::vector<std::string> fShownMemo;
    QProgressBar* fProgressBar3;
    QLabel* fLabel1;
    QLabel* fRefusedLabel;
    QLabel* fLabel2;
    TReportPreview* fRichMemo1;
    // Enabled while the preview shows a report.
    QPushButton* fSavePdf;
};
