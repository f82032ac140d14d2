/*
 * Drives the operator's windows as real widgets on the offscreen platform. Each test makes the
 * application object first, fills a console or trace object, builds a window on it, then finds
 * widgets by object name to click them or read them back. Changes made through the program's own
 * calls show up once the event loop has run. A modal dialog blocks the click that opens it, so its
 * answer is queued beforehand. Tests that set the global trace window or the clock put them back
 * before they end.
 */
#include "main_window.h"

#include <QApplication>
#include <QChartView>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "chart_window.h"
#include "kestrune_server_unit.h"
#include "lformat_unit.h"
#include "notice_box.h"
#include "support/captured_messages.h"
#include "support/fake_udp_component.h"
#include "support/file_faults.h"
#include "support/ledger_builder.h"
#include "support/offscreen_application.h"
#include "support/pdf_reader.h"
#include "trace_window.h"

TEST(MainWindow, ControlsHaveTheirCaptionsAndPlaces) {
    OffscreenApplication();
    TKestruneConsole console;
    console.Label1 = {"Base Clients non chargée", clRed};
    console.Label2 = {"Date du lancement : 01/06/2021 12:00:00", clDefault};
    int clears = 0;
    // Only the action under test is given; the other actions keep their defaults, since no other
    // button is clicked here.
    TMainWindow window(console, {.Button6Click = [&] { ++clears; }});
    EXPECT_EQ(window.windowTitle(), "Kestrune Server");
    EXPECT_EQ(window.size(), QSize(630, 521));

    // Object name, caption, geometry as x, y, width and height, and whether the button is enabled
    // for a console that holds no report yet.
    const struct {
        const char* name;
        const char* caption;
        QRect place;
        bool enabled;
    } buttons[] = {
        {"Button4", "Historique Situations", {7, 237, 135, 23}, true},
        {"Button3", "Verif Bases XML", {163, 237, 134, 23}, true},
        {"Button6", "clear", {312, 237, 70, 23}, true},
        {"Button2", "Dettes par Anciennete", {7, 267, 148, 23}, true},
        {"Button1", "Suppr Clients et Fact sans code", {171, 267, 267, 23}, false},
        {"Button5", "Button5", {460, 267, 70, 23}, true},
        {"BalanceAgee", "Balance agee", {538, 267, 86, 23}, true},
        // Nothing to save until a report is shown.
        {"SavePdf", "Enregistrer en PDF", {490, 496, 130, 23}, false},
        {"Relances", "Relances du jour", {360, 496, 120, 23}, true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        const auto* button = window.findChild<QPushButton*>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->geometry(), b.place);
        EXPECT_EQ(button->isEnabled(), b.enabled);
    }
    const auto* label1 = window.findChild<QLabel*>("Label1");
    EXPECT_EQ(label1->text(), QString::fromUtf8("Base Clients non chargée"));
    EXPECT_EQ(label1->pos(), QPoint(400, 245));
    EXPECT_EQ(label1->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(window.findChild<QLabel*>("Label2")->pos(), QPoint(19, 500));
    EXPECT_EQ(window.findChild<QProgressBar*>("ProgressBar3")->geometry(), QRect(4, 222, 616, 8));

    window.findChild<QPushButton*>("Button6")->click();
    EXPECT_EQ(clears, 1);
    // Writing the field directly changes only the console's data; Refresh carries it to the label.
    // clGreen is the dark green 0, 128, 0, not the full 0, 255, 0.
    console.Label1 = {"Base Clients Recue", clGreen};
    window.Refresh();
    EXPECT_EQ(label1->palette().color(QPalette::Window), QColor(0, 128, 0));
}

// The refused count changes on each refused datagram: its label follows, beside the client base
// status, and the request log is not set again for it.
TEST(MainWindow, RefusedCountBesideTheBaseStatusWithoutRepaintingTheLog) {
    OffscreenApplication();
    TKestruneConsole console;
    console.Label1 = {"Base Clients non chargée", clRed};
    // The long log is in place before the window is built and the signal is connected after, so
    // filling the memo for the first time is not counted.
    console.Kestrune_Memo.assign(2000, "ligne");
    TMainWindow window(console, {});
    auto* memo = window.findChild<QPlainTextEdit*>("Kestrune_Memo");
    int memoRepaints = 0;
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] { ++memoRepaints; });
    for (uint64_t count = 1; count <= 5; ++count) {
        console.ShowRefused(count);
        // Run after each count, not once at the end, so that a log set again for any of the five
        // would be seen.
        QApplication::processEvents();
    }
    const auto* refused = window.findChild<QLabel*>("RefusedLabel");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->text(), QString::fromUtf8("Refusés : 5"));
    const auto* label1 = window.findChild<QLabel*>("Label1");
    EXPECT_EQ(refused->y(), label1->y());
    // The label starts to the right of the status label and ends inside the window, so it neither
    // covers its neighbour nor gets cut off.
    EXPECT_GT(refused->x(), label1->x() + label1->width());
    EXPECT_LE(refused->x() + refused->width(), window.width());
    EXPECT_EQ(memoRepaints, 0);

    // The counter check: a real log line must raise the count to one, which shows that the zero
    // above does not come from a signal that never fires.
    console.AddLogLine("requete");
    QApplication::processEvents();
    EXPECT_EQ(memoRepaints, 1);
}

TEST(MainWindow, TheToolButtonsRunTheToolsOnTheServersLedger) {
    OffscreenApplication();
    // Declared before the form so that it outlives it. The Data paths below are relative to the
    // working directory.
    TCapturedMessages messages;
    std::filesystem::create_directory("Data");
    // The amount of 0 is there to be reported by the check that Button3 runs.
    WriteWholeFile("Data/Paiements.xml", LedgerXml({{"0123", {{"FA10001", "due", "01/03/2021", "0"}}}}));
    TKestrune_Form form([] { return std::make_unique<TFakeUdpComponent>(); });
    form.FormCreate();
    TMainWindow window(form.Console, FormActions(form, nullptr));

    window.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(form.Console.Kestrune_Memo.front(), "ANALYSE BASE PAIEMENTS.XML");
    EXPECT_NE(std::find(form.Console.Kestrune_Memo.begin(), form.Console.Kestrune_Memo.end(),
                        "Montant negatif ou nul : 0 sur FA10001"),
              form.Console.Kestrune_Memo.end());
    EXPECT_EQ(form.Console.ProgressBar3.Position, 1);

    messages.Clear(); // the missing settings' reports
    window.findChild<QPushButton*>("Button4")->click();
    // Sixty lines, one a month, are five years: ending at 2019 12, they start at 2015 01. The
    // ledger's only invoice dates from 2021 and amounts to 0, so the last month shows 0,00.
    ASSERT_EQ(messages.Lines().size(), 60u);
    EXPECT_EQ(messages.Lines().back(), "2019 12 0,00");
    const auto* history = window.findChild<TChartWindow*>("ChartWindow");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->windowTitle(), "Historique des situations");
    EXPECT_TRUE(history->isVisible());
}

TEST(MainWindow, TheAgedBalanceButtonOpensItsTableAndChart) {
    OffscreenApplication();
    TCapturedMessages messages;
    // Pins the program's clock, since the title and the lateness of each invoice depend on the
    // day.
    SetNow(EncodeDate(2021, 6, 1));
    std::filesystem::create_directory("Data");
    WriteWholeFile("Data/Paiements.xml",
                   LedgerXml({{"0123", {{"FA10001", "due", "01/03/2021", "250"}}},
                              {"0456", {{"FA10002", "due", "20/05/2021", "40", {}, "PHARMACIE DU LAC"}}}}));
    TKestrune_Form form([] { return std::make_unique<TFakeUdpComponent>(); });
    form.FormCreate();
    TMainWindow window(form.Console, FormActions(form, nullptr));
    window.findChild<QPushButton*>("BalanceAgee")->click();
    // Put back before the first ASSERT: a failed ASSERT leaves the test at once, and the fixed
    // date would then leak into later tests.
    ResetNow();

    const auto* balance = window.findChild<TChartWindow*>("ChartWindow");
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->windowTitle(), "Balance agee au 01/06/2021");
    const auto* table = balance->findChild<QTableWidget*>("Figures");
    ASSERT_NE(table, nullptr);
    // The two clients, largest first, and the totals.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "0123");
    // From 01/03/2021 to 01/06/2021 there are 92 days; 62 of them past due leaves 30 days to pay.
    EXPECT_EQ(table->item(0, 5)->text(), "250,00"); // 62 days past due
    // Row 2 is the totals row after the two clients, and the last column adds up the bands: 250 +
    // 40 = 290.
    EXPECT_EQ(table->item(2, 8)->text(), "290,00");
    const auto* view = balance->findChild<QChartView*>("Chart");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->chart()->title(), "Balance agee au 01/06/2021");
}

TEST(TraceWindow, ShowsTenLabelsAndHidesWhenClosed) {
    OffscreenApplication();
    TTrace_Form trace;
    // Labels counts from 0 and the widget names from 1, so Labels[1] is shown by Label2.
    trace.Labels[1] = "taille buffer : 5";
    TTraceWindow window(trace);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Trace");
    EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), "taille buffer : 5");
    EXPECT_EQ(window.findChildren<QLabel*>().size(), 10);
    window.close();
    EXPECT_FALSE(window.isVisible());
}

// The warnings of the start-up, the settings' among them, come before the trace window opens: it
// shows them.
TEST(TraceWindow, ShowsTheWarningsOfTheStartUp) {
    OffscreenApplication();
    TCapturedMessages messages;
    std::filesystem::create_directory("Data");
    WriteWholeFile("Data/Paiements.xml", LedgerXml({}));
    // Two flaws are planted in otherwise usable settings: a number of days that is a word, and no
    // PostesAutorises entry. Each must leave its own warning.
    WriteWholeFile("Data/Parametres.ini", "[general]\nComptaServerPort=4000\nClientsServerIP=127.0.0.1\n"
                                          "ClientsServerPort=4001\n[sauvegarde]\nJours=trente\n");
    TKestrune_Form form([] { return std::make_unique<TFakeUdpComponent>(); });
    form.FormCreate();
    // Built only after FormCreate, on the trace that has already received the warnings. The window
    // must therefore show what the trace holds at that moment, not just what arrives later.
    TTraceWindow window(messages.Form());
    const QString shown = window.findChild<QPlainTextEdit*>("Trace_Memo")->toPlainText();
    EXPECT_TRUE(
        shown.contains("---Warning---\nParametres.ini : [sauvegarde] Jours=trente n'est pas un nombre "
                       "de jours : toutes les sauvegardes sont gardees"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("parametre n'existe pas : PostesAutorises")) << shown.toStdString();
}

// The client side changes a follow label every tick: that repaints the labels, never the memo,
// which is repainted only when a line comes, once per pass of the event loop.
TEST(TraceWindow, RepaintsTheMemoOnlyWhenTheMemoChanges) {
    OffscreenApplication();
    TTrace_Form trace;
    trace.Trace_Memo.assign(2000, "ligne");
    TTraceWindow window(trace);
    auto* memo = window.findChild<QPlainTextEdit*>("Trace_Memo");
    ASSERT_NE(memo, nullptr);
    int memoRepaints = 0;
    // Connected after the window has loaded the 2000 lines, so only later changes of the memo
    // count.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] { ++memoRepaints; });
    // M writes to whatever trace this global points at. It is cleared again below, before the
    // local trace goes out of scope.
    Trace_Form = &trace;

    for (int tick = 0; tick < 10; ++tick) {
        // Here the label number counts from 1: Suivi(1, ...) ends up in Label1. The last of the
        // ten ticks is 9.
        M.Suivi(1, "taille buffer :", tick);
        QApplication::processEvents();
    }
    EXPECT_EQ(window.findChild<QLabel*>("Label1")->text(), "taille buffer : 9");
    EXPECT_EQ(memoRepaints, 0);

    // Two lines and a label change are made before the event loop runs once, so they must be
    // gathered into a single repaint of the memo that shows both lines.
    M.Mess("nouvelle");
    M.Mess("encore");
    M.Suivi(2, "id");
    QApplication::processEvents();
    Trace_Form = nullptr;
    EXPECT_EQ(memoRepaints, 1);
    EXPECT_TRUE(memo->toPlainText().endsWith("nouvelle\nencore"));
    EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), "id");
}

TEST(MainWindow, ThePreviewShowsTheReportDocument) {
    OffscreenApplication();
    TKestruneConsole console;
    const TFontParams title{"Times new roman", 22, {true, false, true}};
    const TFontParams plain{"Times new roman", 14, {}};
    // An empty paragraph, a centred title in one run, and a right-aligned line made of two runs in
    // different styles. The three style flags are bold, italic and underline, as the checks below
    // read them back.
    console.RichMemo1.Paragraphs = {
        {paLeft, {}, TRichDocument::DefaultFont(), {}},
        {paCenter, {{"RELEVE", title}}, title, {}},
        {paRight, {{"DATE", {"Times new roman", 14, {false, true, false}}}, {" : 01", plain}}, plain, {}}};
    TMainWindow window(console, {});
    const auto* preview = window.findChild<QTextEdit*>("RichMemo1");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->geometry(), QRect(4, 297, 616, 197));
    EXPECT_TRUE(preview->isReadOnly());
    const QTextDocument* document = preview->document();
    EXPECT_EQ(document->toPlainText(), "\nRELEVE\nDATE : 01");

    // Block 0 is the empty first paragraph, so the title is block 1.
    const QTextBlock centered = document->findBlockByNumber(1);
    EXPECT_EQ(centered.blockFormat().alignment(), Qt::AlignHCenter);
    const QTextCharFormat titleFormat = centered.begin().fragment().charFormat();
    EXPECT_EQ(titleFormat.fontFamilies().toStringList(), QStringList{"Times new roman"});
    EXPECT_EQ(titleFormat.fontPointSize(), 22);
    EXPECT_TRUE(titleFormat.font().bold());
    EXPECT_TRUE(titleFormat.fontUnderline());
    EXPECT_FALSE(titleFormat.fontItalic());

    const QTextBlock right = document->findBlockByNumber(2);
    EXPECT_EQ(right.blockFormat().alignment(), Qt::AlignRight);
    // Qt splits a block into fragments wherever the character format changes, so the italic DATE
    // and the plain rest come out as two fragments.
    auto fragment = right.begin();
    EXPECT_EQ(fragment.fragment().text(), "DATE");
    EXPECT_TRUE(fragment.fragment().charFormat().fontItalic());
    ++fragment;
    EXPECT_EQ(fragment.fragment().text(), " : 01");
    EXPECT_FALSE(fragment.fragment().charFormat().font().bold());
    EXPECT_EQ(fragment.fragment().charFormat().fontPointSize(), 14);
}

namespace {

// Answers the next file dialog with Path, as the operator would, once it is open.
void ChooseInNextFileDialog(const std::string& Path) {
    // Must be called before the click that opens the dialog: that click does not return until the
    // dialog closes, and the timer fires inside the dialog's own event loop. Path is captured by
    // value because the lambda runs after this function has returned.
    QTimer::singleShot(0, [Path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            // The same file is chosen twice in the test below; a question about overwriting would
            // open a second modal box that nobody answers.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(QString::fromStdString(Path));
            // QFileDialog makes accept protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

} // namespace

// The button writes the report shown, through the same drawing as the tools; a file that cannot be
// written whole is not written at all, and the operator is told.
TEST(MainWindow, TheShownReportIsSavedAsPdfWholeOrNotAtAll) {
    OffscreenApplication();
    TCapturedMessages messages;
    TKestruneConsole console;
    const TFontParams face{"Times new roman", 14, {}};
    console.RichMemo1.Title = "FACTURES SENEGAL DUES AU 01/06/2021";
    console.RichMemo1.Paragraphs = {{paCenter, {{"FACTURES SENEGAL DUES AU 01/06/2021", face}}, face, {}},
                                    {paLeft, {{"TOTAL AU 01/06/2021 : 0,00 euros", face}}, face, {}}};
    TMainWindow window(console, {});
    auto* save = window.findChild<QPushButton*>("SavePdf");
    ASSERT_TRUE(save->isEnabled());
    const std::string file = (std::filesystem::current_path() / "pays.pdf").string();

    ChooseInNextFileDialog(file);
    save->click();
    // The last line, page 1/1, is not in the report's paragraphs: the drawing adds it.
    EXPECT_EQ(PdfLines(PdfText(file)),
              (std::vector<std::string>{"FACTURES SENEGAL DUES AU 01/06/2021",
                                        "TOTAL AU 01/06/2021 : 0,00 euros", "page 1/1"}));
    EXPECT_NE(PdfInfo(file).find("Title:           FACTURES SENEGAL DUES AU 01/06/2021\n"),
              std::string::npos);
    EXPECT_TRUE(messages.Errors().empty());

    const std::string before = ReadWholeFile(file);
    // The console's report now differs from the one on disk, so the comparison with the earlier
    // bytes means something.
    console.RichMemo1.Paragraphs.pop_back();
    {
        // Applies to the whole process, so the block ends before the files are checked. The signal
        // for an oversized write is ignored meanwhile, and the write fails with the system's own
        // text, File too large, which the message must carry.
        const TScopedFileSizeLimit limit(1000);
        ChooseInNextFileDialog(file);
        save->click();
    }
    EXPECT_EQ(ReadWholeFile(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    ASSERT_EQ(messages.Errors().size(), 1u);
    EXPECT_NE(messages.Errors()[0].find("PDF : ecriture impossible : ecriture de " + file +
                                        ".tmp : File too large"),
              std::string::npos)
        << messages.Errors()[0];
}

TEST(NoticeBox, ErrorsAndNoticesShareOneBoxUntilItCloses) {
    OffscreenApplication();
    // Counts visible message boxes over the whole application, so a second box would be noticed
    // even if the notice box had lost track of it.
    const auto openBoxes = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            count += qobject_cast<QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
        }
        return count;
    };
    TNoticeBox notices;
    notices.Notify("Show", "premier");
    ASSERT_NE(notices.Box(), nullptr);
    EXPECT_EQ(notices.Box()->text(), "premier");
    EXPECT_EQ(notices.Box()->icon(), QMessageBox::Information);
    EXPECT_FALSE(notices.Box()->isModal());
    for (int i = 0; i < 50; ++i) {
        notices.Notify("Error", "mauvaise requete");
    }
    EXPECT_EQ(openBoxes(), 1);
    // One Show and fifty Errors make 51 messages, of which the text announces the last 20. The box
    // has also moved from the information icon to the critical one.
    EXPECT_TRUE(notices.Box()->text().startsWith("51 messages (les 20 derniers) :"));
    EXPECT_EQ(notices.Box()->icon(), QMessageBox::Critical);

    // Once the operator closed it, the next message opens a fresh box with that message alone.
    notices.Box()->button(QMessageBox::Ok)->click();
    // Deferred deletions wait for an event loop, and none is running here, so they are delivered
    // by hand before Box() is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(notices.Box(), nullptr);
    EXPECT_EQ(openBoxes(), 0);
    notices.Notify("Show", "apres");
    EXPECT_EQ(notices.Box()->text(), "apres");
    EXPECT_EQ(openBoxes(), 1);
}

// The day's run shows who is due first; nothing is sent unless the operator agrees, and nothing is
// asked when nobody is due.
TEST(MainWindow, TheDaysRemindersAreSentOnlyOnceTheOperatorAgreed) {
    OffscreenApplication();
    TKestruneConsole console;
    // The preview action captures this by reference, so changing it later changes how many clients
    // the next click finds due.
    size_t due = 2;
    int previews = 0;
    int sends = 0;
    TMainWindow window(console, {.RelancesPreview =
                                     [&] {
                                         ++previews;
                                         return due;
                                     },
                                 .RelancesSend = [&] { ++sends; }});
    auto* button = window.findChild<QPushButton*>("Relances");
    // Queues the answer before the click, as the question box blocks the click until it is closed.
    // The check on 2 clients ties the question to the number the preview returned.
    const auto answerNextBox = [](QMessageBox::StandardButton Answer) {
        QTimer::singleShot(0, [Answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text().indexOf("2 clients"), -1) << box->text().toStdString();
            box->button(Answer)->click();
        });
    };
    answerNextBox(QMessageBox::No);
    button->click();
    EXPECT_EQ(sends, 0);
    answerNextBox(QMessageBox::Yes);
    button->click();
    EXPECT_EQ(sends, 1);
    // No answer is queued this time: with nobody due no box may open, and one that did would hold
    // up the test. The preview still runs, making three for three clicks, while the sends stay at
    // one.
    due = 0;
    button->click();
    EXPECT_EQ(previews, 3);
    EXPECT_EQ(sends, 1);
}
