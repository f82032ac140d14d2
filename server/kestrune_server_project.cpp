// The program entry: the server with its operator window, headless with --headless (on the offscreen
// platform, drawing its PDFs without a display), or one operator tool with --tool NAME.
#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>

#include "charts.h"
#include "kestrune_server_unit.h"
#include "ltermination_signals.h"
#include "ltrace_unit.h"
#include "main_window.h"
#include "notice_box.h"
#include "report_pdf.h"
#include "tools/tool_command.h"
#include "trace_window.h"
#include "ui_text.h"

namespace {

bool HasOption(int argc, char** argv, const char* Option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Option) == 0) {
            return true;
        }
    }
    return false;
}

// The server's trace from the first report of its start-up to the last of its way out: the memo (and
// the trace window, when there is one), ./trace.txt, and standard error for every warning, error and
// notice, which the service manager keeps in the system journal.
class TServerTrace {
public:
    explicit TServerTrace(TTrace_Form& Trace) {
        Trace_Form = &Trace;
        M.SetReportStream(&std::cerr);
    }
    ~TServerTrace() {
        M.SetReportStream(nullptr);
        Trace_Form = nullptr;
    }
    TServerTrace(const TServerTrace&) = delete;
    TServerTrace& operator=(const TServerTrace&) = delete;
};

// The start-up failure reaches standard error and ./trace.txt; nothing was written over the ledger.
// When another server holds the ledger, ./trace.txt is that server's: only standard error hears of it.
int ReportStartupFailure(const EStartupError& Failure) {
    const std::string text = TMessenger::Join("Kestrune Server : demarrage impossible :", Failure.what());
    if (dynamic_cast<const ELedgerHeld*>(&Failure)) {
        std::cerr << text << std::endl;
        return 1;
    }
    M.SetNotifier(nullptr);
    M.Error(text);
    return 1;
}

// The event loop, with the trace saved at most once per pass of it however many warnings came in
// that pass; the save still waiting when the loop ends (the final save's own warnings) is written.
int RunTracedLoop() {
    M.DeferSaves(true);
    const int code = QCoreApplication::exec();
    M.DeferSaves(false);
    return code;
}

// The one way the program stops, whatever asked (a signal, closing the main window) and whatever
// boxes are open: the final save, then the event loop ends. The loop is left with exit(), which no
// window can refuse; a second request while the first is under way changes nothing. A final save
// that fails ends the program with code 1 and says so on standard error: the ledger on disk is then
// older than what the workstations were told.
class TStop {
public:
    explicit TStop(TKestrune_Form& Form) : fForm(Form) {}
    void operator()() {
        if (fStopping) {
            return;
        }
        fStopping = true;
        if (fForm.FormClose()) {
            QCoreApplication::exit(0);
            return;
        }
        std::cerr << TMessenger::Join("Kestrune Server : arret : le registre n'a pas pu etre enregistre :",
                                      fForm.LedgerSaveFailure())
                  << std::endl;
        QCoreApplication::exit(1);
    }

private:
    TKestrune_Form& fForm;
    bool fStopping = false;
};

// Without a window, the server still draws the statements it is asked for as PDF: the fonts it
// needs come with a GUI application object on the offscreen platform, which needs no display.
int RunHeadless(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Installed first and removed last: a signal that arrives during the final save, or while the
    // store saves once more on its way out, waits on the event loop instead of killing the process.
    // Before the server runs, a signal ends the start-up (or its failure box) with code 1.
    std::function<void()> stop;
    TTerminationSignals termination(&app, [&] { stop ? stop() : QCoreApplication::exit(1); });
    TTrace_Form trace;
    const TServerTrace traced(trace);
    TKestrune_Form form;
    try {
        form.FormCreate();
    } catch (const EStartupError& error) {
        return ReportStartupFailure(error);
    }
    form.SetPdfRenderer(ReportPdf);
    stop = TStop(form);
    return RunTracedLoop();
}

int RunWithWindows(int argc, char** argv) {
    QApplication app(argc, argv);
    // The trace window stays open: the main window alone decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    std::function<void()> stop;
    TTerminationSignals termination(&app, [&] { stop ? stop() : QCoreApplication::exit(1); });
    TTrace_Form trace;
    const TServerTrace traced(trace);
    TKestrune_Form form;
    TNoticeBox notices;
    M.SetNotifier(
        [&notices](const std::string& Kind, const std::string& Text) { notices.Notify(Kind, Text); });
    try {
        form.FormCreate();
    } catch (const EStartupError& error) {
        ReportStartupFailure(error);
        // The cause quotes the ledger's file: shown as it is, never as markup.
        QMessageBox box(QMessageBox::Critical, "Kestrune Server", ToQString(error.what()), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }
    form.SetPdfRenderer(ReportPdf);
    stop = TStop(form);
    TMainWindow window(form.Console, FormActions(form, [&] { stop(); }));
    window.show();
    TTraceWindow traceWindow(trace);
    traceWindow.move(window.x() + window.width() + 10, window.y());
    traceWindow.show();
    const int code = RunTracedLoop();
    M.SetNotifier(nullptr);
    return code;
}

// A tool shows no window: one that draws a chart or a PDF gets the widgets and fonts it needs on the
// offscreen platform, so that it runs without a display whatever the environment says.
int RunTool(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (HasOption(argc, argv, "--chart") || HasOption(argc, argv, "--pdf") ||
        HasOption(argc, argv, "--preparer") || HasOption(argc, argv, "--envoyer")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const TToolCharts charts{.SituationHistory =
                                 [](const THistoriqueSituations& History, const std::string& FileName) {
                                     return WriteChart(*SituationHistoryChart(History), FileName);
                                 },
                             .AgedBalance =
                                 [](const TAgedBalance& Balance, const std::string& FileName) {
                                     return WriteChart(*AgedBalanceChart(Balance), FileName);
                                 }};
    return RunToolCommand(std::vector<std::string>(argv + 1, argv + argc),
                          {.Out = std::cout,
                           .Err = std::cerr,
                           .ShowProgress = isatty(STDERR_FILENO) == 1,
                           .In = &std::cin,
                           .InIsTerminal = isatty(STDIN_FILENO) == 1},
                          charts, ReportPdfs);
}

} // namespace

int main(int argc, char** argv) {
    // A file that would pass the size limit (ulimit -f) fails its write, as on a full disk: the
    // server refuses the change and goes on, a tool reports it with exit code 1, instead of the
    // signal killing either half-way without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    if (HasOption(argc, argv, "--tool")) {
        return RunTool(argc, argv);
    }
    return HasOption(argc, argv, "--headless") ? RunHeadless(argc, argv) : RunWithWindows(argc, argv);
}
