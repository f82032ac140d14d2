/*
 * Lays out the operator's controls at fixed places and keeps them in step with the console data. A
 * click leaves through a callback of TMainWindowActions, which FormActions binds to the server
 * form. A change of the console data comes back through OnChange, which requests a deferred
 * Refresh that copies the data into the controls. The window refers to the console, and the
 * callbacks to the form, without owning them, so both must outlive their use here.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "charts.h"
#include "kestrune_server_unit.h"
#include "report_pdf.h"
#include "report_preview.h"
#include "reports/balance_agee_table.h"
#include "reports/pdf_file.h"
#include "ui_text.h"

namespace {

// A label of the window, showing its text as it is: Qt would otherwise guess markup in it.
QLabel* AddLabel(QWidget* Parent, const char* Name) {
    auto* label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Refresh relies on the resizing done here to place one label after another. With clDefault only
// the background fill is switched off; a colour set earlier stays in the palette, undrawn.
void ShowLabel(QLabel* Label, const TConsoleLabel& Data) {
    Label->setText(ToQString(Data.Caption));
    Label->adjustSize();
    Label->setAutoFillBackground(Data.Color != clDefault);
    if (Data.Color != clDefault) {
        QPalette palette = Label->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(Data.Color));
        Label->setPalette(palette);
    }
}

QPlainTextEdit* AddMemo(QWidget* Parent, const char* Name, QRect Place) {
    auto* memo = new QPlainTextEdit(Parent);
    memo->setObjectName(Name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setGeometry(Place);
    return memo;
}

} // namespace

// The lambdas capture Form by reference, so the returned actions must not be called once the form
// is gone.
TMainWindowActions FormActions(TKestrune_Form& Form, std::function<void()> FormClose) {
    return {.Button1Click = [&Form] { Form.Button1Click(); },
            .Button2Click = [&Form] { Form.Button2Click(); },
            .Button3Click = [&Form] { Form.Button3Click(); },
            .Button4Click =
                [&Form] {
                    return TChartWindowContent{
                        "Historique des situations", {}, SituationHistoryChart(Form.Button4Click())};
                },
            .Button5Click = [&Form] { Form.Button5Click(); },
            .Button6Click = [&Form] { Form.Button6Click(); },
            .BalanceAgeeClick =
                [&Form] {
                    // Computed once per click, so that the title, the table and the chart all
                    // describe the same balance.
                    const TAgedBalance balance = Form.BalanceAgeeClick();
                    return TChartWindowContent{ToQString(BalanceAgeeTitle(balance)),
                                               BalanceAgeeTable(balance), AgedBalanceChart(balance)};
                },
            .RelancesPreview = [&Form] { return Form.RelancesPreview(); },
            .RelancesSend = [&Form] { Form.RelancesSend(ReportPdfs); },
            .FormClose = std::move(FormClose)};
}

TMainWindow::TMainWindow(TKestruneConsole& Console, TMainWindowActions Actions)
    : fConsole(Console), fActions(std::move(Actions)) {
    setObjectName("Kestrune_Form");
    setWindowTitle("Kestrune Server");
    setFixedSize(630, 521);

    fKestrune_Memo = AddMemo(this, "Kestrune_Memo", {4, 4, 616, 222});
    // The memo ends at y = 4 + 222 = 226 and the bar starts at 222: they overlap by four pixels,
    // and the bar, created later, is drawn on top.
    fProgressBar3 = new QProgressBar(this);
    fProgressBar3->setObjectName("ProgressBar3");
    fProgressBar3->setGeometry(4, 222, 616, 8);
    fProgressBar3->setTextVisible(false);

    AddChartButton("Button4", "Historique Situations", {7, 237, 135, 23}, fActions.Button4Click);
    AddButton("Button3", "Verif Bases XML", {163, 237, 134, 23}, fActions.Button3Click);
    AddButton("Button6", "clear", {312, 237, 70, 23}, fActions.Button6Click);
    fLabel1 = AddLabel(this, "Label1");
    fLabel1->move(400, 245);
    fRefusedLabel = AddLabel(this, "RefusedLabel");
    AddButton("Button2", "Dettes par Anciennete", {7, 267, 148, 23}, fActions.Button2Click);
    // Disabled as soon as it is made: a disabled button emits no click, so its action does not run
    // from here.
    AddButton("Button1", "Suppr Clients et Fact sans code", {171, 267, 267, 23}, fActions.Button1Click)
        ->setEnabled(false);
    AddButton("Button5", "Button5", {460, 267, 70, 23}, fActions.Button5Click);
    AddChartButton("BalanceAgee", "Balance agee", {538, 267, 86, 23}, fActions.BalanceAgeeClick);
    fRichMemo1 = new TReportPreview(this);
    fRichMemo1->setObjectName("RichMemo1");
    fRichMemo1->setGeometry(4, 297, 616, 197);
    fLabel2 = AddLabel(this, "Label2");
    fLabel2->move(19, 500);
    fSavePdf = AddButton("SavePdf", "Enregistrer en PDF", {490, 496, 130, 23}, [this] { SaveReportAsPdf(); });
    AddButton("Relances", "Relances du jour", {360, 496, 120, 23}, [this] { RunRelances(); });

    // Set only now that the controls exist, because Refresh touches them.
    fConsole.OnChange = [this] { fDeferredRefresh.Request(); };
    // Called directly, to show what the console already held before the window was there to hear
    // of it.
    Refresh();
}

// Each click runs Open again and shows a new window with its result, leaving those opened before
// as they are. An empty Open makes a button that does nothing.
void TMainWindow::AddChartButton(const char* Name, const char* Caption, QRect Place,
                                 const std::function<TChartWindowContent()>& Open) {
    AddButton(Name, Caption, Place, [this, Open] {
        if (Open) {
            (new TChartWindow(Open(), this))->show();
        }
    });
}

void TMainWindow::SaveReportAsPdf() {
    QFileDialog dialog(this, "Enregistrer en PDF");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("PDF (*.pdf)");
    // A name typed without an extension gets one: "balance" is saved as "balance.pdf".
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The report is read after the dialog has closed. Events are still handled while exec
        // waits, so a report that arrived meanwhile is the one written.
        WritePdfFile(fConsole.RichMemo1, ReportPdf, dialog.selectedFiles().front().toStdString());
    }
}

// Does nothing unless both actions are set, so a preview is never run without a sending to follow
// it. The preview comes first because its count decides whether there is a question to ask at all.
void TMainWindow::RunRelances() {
    if (!fActions.RelancesPreview || !fActions.RelancesSend) {
        return;
    }
    const size_t due = fActions.RelancesPreview();
    if (due == 0) {
        return;
    }
    QMessageBox box(QMessageBox::Question, "Relances du jour",
                    QString("Envoyer maintenant les relances des %1 clients listes ?").arg(due),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Pressing Enter by reflex must not send anything, so No is the default; closing the box does
    // not send either.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes) {
        fActions.RelancesSend();
    }
}

// OnChange captures this window, and the console lives on: it is cleared before the members and
// controls it would reach are destroyed.
TMainWindow::~TMainWindow() {
    fConsole.OnChange = nullptr;
}

QPushButton* TMainWindow::AddButton(const char* Name, const char* Caption, QRect Place,
                                    const std::function<void()>& Click) {
    auto* button = new QPushButton(QString::fromUtf8(Caption), this);
    button->setObjectName(Name);
    button->setGeometry(Place);
    // Click is captured by copy, since callers pass temporary lambdas that end with the call. With
    // this window as context, the connection ends when the window does.
    connect(button, &QPushButton::clicked, this, [Click] {
        if (Click) {
            Click();
        }
    });
    return button;
}

void TMainWindow::Refresh() {
    // The log is set again only when it changed: a stream of refused datagrams changes the count
    // alone, and must not cost a repaint of two thousand lines each time.
    if (fShownMemo != fConsole.Kestrune_Memo) {
        fShownMemo = fConsole.Kestrune_Memo;
        fKestrune_Memo->setPlainText(JoinLines(fShownMemo));
        // Setting the text puts the view back at its top; scrolling to the end keeps the latest
        // lines in sight.
        fKestrune_Memo->verticalScrollBar()->setValue(fKestrune_Memo->verticalScrollBar()->maximum());
    }
    // The maximum goes first, because QProgressBar ignores a value outside its range: going from a
    // maximum of 100 to 500, a position of 300 set first would be lost.
    fProgressBar3->setMaximum(fConsole.ProgressBar3.Max);
    fProgressBar3->setValue(fConsole.ProgressBar3.Position);
    ShowLabel(fLabel1, fConsole.Label1);
    ShowLabel(fRefusedLabel, fConsole.RefusedLabel);
    // Follows Label1's new width: at x = 400 and 90 wide, it puts the refused count at 500.
    fRefusedLabel->move(fLabel1->x() + fLabel1->width() + 10, fLabel1->y());
    ShowLabel(fLabel2, fConsole.Label2);
    fRichMemo1->Show(fConsole.RichMemo1);
    fSavePdf->setEnabled(!fConsole.RichMemo1.Paragraphs.empty());
}

void TMainWindow::closeEvent(QCloseEvent* Event) {
    if (fActions.FormClose) {
        fActions.FormClose();
    }
    Event->accept();
}
