// The program entry: the server with its operator window, or headless with --headless.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <cstring>
#include <memory>

#include "kestrune_server_unit.h"
#include "ltermination_signals.h"
#include "ltrace_unit.h"
#include "main_window.h"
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

// The start-up failure reaches standard error and ./trace.txt; nothing was written over the ledger.
int ReportStartupFailure(TTrace_Form& Trace, const std::string& Cause) {
    Trace_Form = &Trace;
    M.SetNotifier(nullptr);
    M.Error("Kestrune Server : demarrage impossible :", Cause);
    Trace_Form = nullptr;
    return 1;
}

// An error or a notice opens a box that does not hold the event loop: one workstation's bad
// request must not freeze the server for the others until someone clicks.
void ShowWithoutHolding(QWidget* Parent, const std::string& Kind, const std::string& Text) {
    auto* box = new QMessageBox(Kind == "Error" ? QMessageBox::Critical : QMessageBox::Information,
                                "Kestrune Server", ToQString(Text), QMessageBox::Ok, Parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

int RunHeadless(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TTrace_Form trace;
    TKestrune_Form form;
    try {
        form.FormCreate();
    } catch (const EStartupError& error) {
        return ReportStartupFailure(trace, error.what());
    }
    Trace_Form = &trace;
    TTerminationSignals termination(&app, [&] {
        form.FormClose();
        app.quit();
    });
    const int code = QCoreApplication::exec();
    Trace_Form = nullptr;
    return code;
}

int RunWithWindows(int argc, char** argv) {
    QApplication app(argc, argv);
    // The trace window stays open: the main window alone decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    TTrace_Form trace;
    TKestrune_Form form;
    M.SetNotifier(
        [](const std::string& Kind, const std::string& Text) { ShowWithoutHolding(nullptr, Kind, Text); });
    try {
        form.FormCreate();
    } catch (const EStartupError& error) {
        ReportStartupFailure(trace, error.what());
        QMessageBox::critical(nullptr, "Kestrune Server", ToQString(error.what()));
        return 1;
    }
    TMainWindow window(form.Console, {.Button5Click = [&] { form.Button5Click(); },
                                      .Button6Click = [&] { form.Button6Click(); },
                                      .FormClose =
                                          [&] {
                                              form.FormClose();
                                              QApplication::quit();
                                          }});
    window.show();
    Trace_Form = &trace;
    TTraceWindow traceWindow(trace);
    traceWindow.move(window.x() + window.width() + 10, window.y());
    traceWindow.show();
    // Closing the main window ends the program, like an interrupt does.
    TTerminationSignals termination(&app, [&] { window.close(); });
    const int code = QApplication::exec();
    Trace_Form = nullptr;
    M.SetNotifier(nullptr);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    return HasOption(argc, argv, "--headless") ? RunHeadless(argc, argv) : RunWithWindows(argc, argv);
}
