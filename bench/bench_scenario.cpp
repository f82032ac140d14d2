#include "bench_scenario.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench_browser.h"
#include "bench_program.h"
#include "bench_workstation.h"
#include "lcommunicator_unit.h"
#include "lfile_lines.h"

namespace {

using namespace std::chrono_literals;

constexpr auto StartTimeout = 60s;
constexpr auto FirstGridTimeout = 120s;
constexpr auto RequestTimeout = 30s;
constexpr auto StopTimeout = 60s;
// Probes this far apart watch the server while the base arrives: a gap between their answers is
// the time the server spent on something else, the first grid.
constexpr auto ProbeSpacing = 1ms;
// Each read command is timed this many times, or for this long, whichever ends first.
constexpr int RoundTripSamples = 200;
constexpr auto RoundTripBudget = 5s;
constexpr int AddPaiementSamples = 20;
constexpr auto AddPaiementBudget = 10s;
constexpr int Workstations = 4;
constexpr auto WorkstationsDuration = 3s;
// A workstation that waited this long for a reply counts it lost and sends its next request.
constexpr auto LostAfter = 1s;
// Each long request is timed this many times, another workstation asking for a debt this long after it.
constexpr int LongRequestRounds = 3;
constexpr auto BehindDelay = 20ms;
constexpr auto LongRequestTimeout = 120s;
// The operator's tools run after the server, each alone on the machine.
constexpr auto ToolTimeout = 600s;
// What the server does by itself after its start (the backup of the ledger it read, its first save
// beside the answers) must not hold a read: reads are sent one after another until this long after
// the start.
constexpr auto EarlyReadsUntil = 30s;
// The web service: its user, the browsers that poll the client grid while a workstation asks for
// debts, and for how long.
const char* const WebUser = "bench";
const char* const WebPassword = "mot-de-passe-du-banc";
constexpr int WebSamples = 200;
constexpr auto WebBudget = 5s;
constexpr int PollingBrowsers = 20;
// What the browser workstation's pages are timed for, in headless Chromium.
constexpr std::array<const char*, 4> BrowserFigures = {
    "browser sign-in to grid searchable", "browser search typed to filtered grid",
    "browser client page with its invoices", "browser payment Enter to updated page"};
constexpr auto PollingDuration = 3s;

// The requests that read the whole ledger or a large part of it, and the change with its save: while
// the server works on one, the others wait.
const char* const LongRequests[] = {"LISTEFACTURESPARECHEANCE", "LISTEFACTURESECHUESUNESEMAINE",
                                    "SITUATIONSCLIENTS",        "BALANCEAGEE",
                                    "RELEVEPAYSVILLE",          "RELEVECLIENT",
                                    "RELEVECLIENTPDF",          "ADDPAIEMENT"};

// What a read command's message is: nothing, a client code or an invoice number of the ledger.
enum TKey { NoKey, ClientKey, FactureKey };
struct TReadCommand {
    const char* Name;
    TKey Key;
};
constexpr TReadCommand ReadCommands[] = {
    {"GRILLECLIENTS", NoKey},        {"GRILLEFACTURES", ClientKey}, {"DETTECLIENT", ClientKey},
    {"GRILLEPAIEMENTS", FactureKey}, {"PAVEPAIEMENTS", FactureKey}, {"INFOCOMPTAFACTURE", FactureKey},
};

// A program stopped answering: the run ends there; the text says what it was waiting for.
struct EServerLost : std::runtime_error {
    EServerLost(std::string AFigure, const std::string& What)
        : std::runtime_error(What), Figure(std::move(AFigure)) {}
    // The figure that was being taken, if any.
    std::string Figure;
};

class TScenario {
public:
    TScenario(const TBenchPrograms& Programs, const TBenchData& Data, const std::string& WorkDir,
              std::ostream& Log)
        : fPrograms(Programs), fData(Data), fWorkDir(WorkDir), fLog(Log), fRandom(BenchSeed) {
        Add("start until test answers", "ms");
        Add("base received until first grid built", "ms");
        Add("longest read in the first 30 s", "ms");
        for (const TReadCommand& command : ReadCommands) {
            Add(std::string(command.Name) + " median", "ms");
            Add(std::string(command.Name) + " p95", "ms");
        }
        Add("ADDPAIEMENT with its save median", "ms");
        Add("ADDPAIEMENT with its save p95", "ms");
        Add("four workstations", "replies/s").HigherIsBetter = true;
        Add("four workstations lost", "replies");
        for (const char* name : LongRequests) {
            Add(std::string(name) + " first datagram", "ms");
            Add(std::string(name) + " whole reply", "ms");
            Add(std::string(name) + " others wait", "ms");
        }
        for (const char* call : {"web read", "web payment with its save", "web statement PDF"}) {
            Add(std::string(call) + " median", "ms");
            Add(std::string(call) + " p95", "ms");
        }
        Add("web read behind a long report median", "ms");
        Add("web read behind a long report at most", "ms");
        Add("DETTECLIENT while 20 browsers poll the grid median", "ms");
        Add("DETTECLIENT while 20 browsers poll the grid at most", "ms");
        for (const char* name : BrowserFigures) {
            Add(name, "ms");
        }
        Add("peak memory (VmHWM)", "MB");
        Add("relances --preparer, whole process", "ms");
        Add("releves --pdf, whole process", "ms");
    }

    TFigures Run() {
        try {
            StartClientsServer();
            StartServer();
            FirstGrid();
            EarlyReads();
            for (const TReadCommand& command : ReadCommands) {
                RoundTrips(command);
            }
            AddPaiements();
            FourWorkstations();
            for (const char* name : LongRequests) {
                LongRequest(name);
            }
            WebCalls();
            WebReadBehindALongReport();
            PollingBrowsersBesideAWorkstation();
            BrowserPages();
        } catch (const EServerLost& lost) {
            fLog << "bench: " << lost.what() << "\n";
            if (!lost.Figure.empty()) {
                Figure(lost.Figure).Note = lost.what();
            }
            fLost = true;
        }
        if (fServer) {
            if (const std::optional<long> kb = fServer->PeakMemoryKb()) {
                Figure("peak memory (VmHWM)").Value = static_cast<double>(*kb) / 1024;
            }
            if (fLost) {
                // It answers nothing, so it would not see a SIGTERM before it is done either.
                fLog << "bench: the server is stopped with SIGKILL\n";
                fServer.reset();
            } else if (fServer->Stop(std::chrono::duration<double>(StopTimeout).count()) != 0) {
                fLog << "bench: the server did not stop cleanly on SIGTERM within " << Seconds(StopTimeout)
                     << "\n";
            }
        }
        if (!fLost) {
            // The day's dunning run of every client due, prepared as messages in a folder, and every
            // indebted client's statement drawn as PDF, as an operator runs them in the morning.
            TimeTool("relances --preparer, whole process", {"relances", "--preparer", "relances"},
                     " messages prets");
            TimeTool("releves --pdf, whole process", {"releves", "--pdf", "releves"}, " releves ecrits");
        }
        if (fClientsServer) {
            fClientsServer->Stop(std::chrono::duration<double>(StopTimeout).count());
        }
        return fFigures;
    }

private:
    TFigure& Add(const std::string& Name, const std::string& Unit) {
        fFigures.push_back({Name, std::nullopt, Unit, "", false});
        return fFigures.back();
    }
    TFigure& Figure(const std::string& Name) {
        for (TFigure& figure : fFigures) {
            if (figure.Name == Name) {
                return figure;
            }
        }
        throw std::logic_error("no figure " + Name);
    }

    void CheckServerRuns() {
        if (!fServer->Running()) {
            throw EServerLost("", "the server ended by itself; its last words:\n" + fServer->OutputTail());
        }
    }

    void StartClientsServer() {
        const uint16_t port = FreeUdpPort();
        fClientsServer = std::make_unique<TBenchProgram>(
            fPrograms.ClientsServer,
            std::vector<std::string>{"--port", std::to_string(port), "--file", "clients.db"}, fWorkDir,
            "clients_server.out");
        TBenchWorkstation probe(port);
        const auto deadline = TBenchClock::now() + StartTimeout;
        while (!probe.Probe(TBenchClock::now() + 10ms)) {
            if (TBenchClock::now() > deadline || !fClientsServer->Running()) {
                throw EServerLost("", "the clients server does not answer; its last words:\n" +
                                          fClientsServer->OutputTail());
            }
        }
        fServerPort = FreeUdpPort();
        while (fServerPort == port) {
            fServerPort = FreeUdpPort();
        }
        fWebPort = FreeUdpPort();
        WriteFileLines(fWorkDir + "/Data/Parametres.ini",
                       {"[general]", "ComptaServerPort=" + std::to_string(fServerPort),
                        "ClientsServerIP=127.0.0.1", "ClientsServerPort=" + std::to_string(port),
                        "PostesAutorises=127.0.0.0/8", "[relance]", "Expediteur=compta.export@example.com",
                        "[web]", "Port=" + std::to_string(fWebPort), "Certificat=web-certificat.pem",
                        "Cle=web-cle.pem"});
        PrepareWeb();
    }

    // The web service's certificate, made here, and its user, added with the server's own tool.
    void PrepareWeb() {
        const std::string dir = "cd '" + fWorkDir + "' && ";
        const std::string certificate =
            dir + "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                  "-keyout web-cle.pem -out web-certificat.pem -subj /CN=127.0.0.1 >/dev/null 2>&1";
        FILE* tool = std::system(certificate.c_str()) == 0
                         ? popen((dir + "'" + fPrograms.Server + "' --tool utilisateur ajouter " + WebUser +
                                  " --role saisie >/dev/null")
                                     .c_str(),
                                 "w")
                         : nullptr;
        if (tool == nullptr) {
            throw EServerLost("", "the web service's certificate could not be made (openssl)");
        }
        std::fprintf(tool, "%s\n", WebPassword);
        if (pclose(tool) != 0) {
            throw EServerLost("", "the web service's user could not be added");
        }
    }

    // The server's tool Args (after --tool), once the server has stopped: the tool alone on the
    // machine, its whole process timed as Name; the note is its last line that holds Summary.
    void TimeTool(const std::string& Name, const std::vector<std::string>& Args, const std::string& Summary) {
        std::vector<std::string> arguments{"--tool"};
        arguments.insert(arguments.end(), Args.begin(), Args.end());
        const auto started = TBenchClock::now();
        TBenchProgram tool(fPrograms.Server, arguments, fWorkDir, Args.front() + ".out");
        const std::optional<int> code = tool.Finish(std::chrono::duration<double>(ToolTimeout).count());
        const auto ended = TBenchClock::now();
        TFigure& figure = Figure(Name);
        const std::string tail = tool.OutputTail();
        if (code != 0) {
            figure.Note = "the tool failed or took more than " + Seconds(ToolTimeout) + ": " + tail;
            return;
        }
        figure.Value = Ms(ended - started);
        const size_t last = tail.rfind(Summary);
        const size_t start = tail.rfind('\n', last) == std::string::npos ? 0 : tail.rfind('\n', last) + 1;
        figure.Note = last == std::string::npos ? tail : tail.substr(start, tail.find('\n', last) - start);
    }

    void StartServer() {
        fWorkstation = std::make_unique<TBenchWorkstation>(fServerPort);
        const auto started = TBenchClock::now();
        fServer = std::make_unique<TBenchProgram>(fPrograms.Server, std::vector<std::string>{"--headless"},
                                                  fWorkDir, "server.out");
        while (!fWorkstation->Probe(TBenchClock::now() + ProbeSpacing)) {
            std::this_thread::sleep_for(ProbeSpacing);
            CheckServerRuns();
            if (TBenchClock::now() - started > StartTimeout) {
                throw EServerLost("start until test answers",
                                  "no answer to test within " + Seconds(StartTimeout) + " after the start");
            }
        }
        fStarted = started;
        fAnswering = TBenchClock::now();
        Figure("start until test answers").Value = Ms(fAnswering - started);
        // Probes sent while the server was opening its socket may be answered more than once.
        std::this_thread::sleep_for(5 * ProbeSpacing);
        fWorkstation->Drain();
    }

    // The server asks for the base as it starts; the clients server sends it paced, one chunk per
    // tick, and the server builds the grid and the scores when the last chunk came, answering nothing
    // meanwhile. So the longest silence of the probes, from the start until the base must have
    // arrived, is that build; a non-empty grid afterwards confirms it.
    void FirstGrid() {
        const auto ticks = static_cast<int>(fData.BaseLength / ChunkSize);
        const auto delivered =
            fAnswering + std::chrono::milliseconds(ticks * TServerCommunicator::SendInterval) + 300ms;
        auto last = fAnswering;
        TBenchClock::duration longest{};
        while (last < delivered) {
            std::this_thread::sleep_for(ProbeSpacing);
            if (!fWorkstation->Probe(last + FirstGridTimeout)) {
                CheckServerRuns();
                throw EServerLost("base received until first grid built",
                                  "no answer within " + Seconds(FirstGridTimeout) +
                                      " while the client base arrived: the first grid is still being built");
            }
            const auto now = TBenchClock::now();
            longest = std::max(longest, now - last);
            last = now;
        }
        const std::optional<std::string> grid =
            fWorkstation->Request("GRILLECLIENTS", "", TBenchClock::now() + RequestTimeout);
        if (!grid || grid->empty()) {
            Figure("base received until first grid built").Note = "the client grid is still empty";
            return;
        }
        Figure("base received until first grid built").Value = Ms(longest);
    }

    // GRILLEFACTURES of random clients, each sent when the last reply came, from the first grid until
    // EarlyReadsUntil after the start: the longest round trip, and when it came.
    void EarlyReads() {
        TBenchClock::duration longest{};
        TBenchClock::time_point longestAt{};
        int requests = 0;
        while (TBenchClock::now() < fStarted + EarlyReadsUntil) {
            const std::string client = AnyOf(fData.ClientCodes);
            const auto sent = TBenchClock::now();
            if (!fWorkstation->Request("GRILLEFACTURES", client, sent + RequestTimeout)) {
                CheckServerRuns();
                throw EServerLost("longest read in the first 30 s", Timeout("GRILLEFACTURES " + client));
            }
            ++requests;
            if (TBenchClock::now() - sent > longest) {
                longest = TBenchClock::now() - sent;
                longestAt = sent;
            }
        }
        Figure("longest read in the first 30 s").Value = Ms(longest);
        Figure("longest read in the first 30 s").Note =
            std::to_string(requests) + " GRILLEFACTURES; the longest sent " +
            FormatNumber(Ms(longestAt - fStarted)) + " ms after the start";
    }

    const std::string& AnyOf(const std::vector<std::string>& Keys) {
        return Keys[std::uniform_int_distribution<size_t>(0, Keys.size() - 1)(fRandom)];
    }

    void RoundTrips(const TReadCommand& Command) {
        std::vector<double> whole;
        std::vector<double> first;
        size_t longestReply = 0;
        std::string timedOut;
        const auto budget = TBenchClock::now() + RoundTripBudget;
        while (static_cast<int>(whole.size()) < RoundTripSamples && TBenchClock::now() < budget) {
            const std::string key =
                Command.Key == NoKey
                    ? ""
                    : AnyOf(Command.Key == ClientKey ? fData.ClientCodes : fData.FactureCodes);
            const auto sent = TBenchClock::now();
            TBenchClock::time_point firstDatagram;
            const std::optional<std::string> reply =
                fWorkstation->Request(Command.Name, key, sent + RequestTimeout, &firstDatagram);
            if (!reply) {
                timedOut = "; " + Timeout(std::string(Command.Name) + " " + key);
                break;
            }
            whole.push_back(Ms(TBenchClock::now() - sent));
            first.push_back(Ms(firstDatagram - sent));
            longestReply = std::max(longestReply, reply->size());
        }
        const std::string name = Command.Name;
        Figure(name + " median").Value = Quantile(whole, 0.5);
        Figure(name + " p95").Value = Quantile(whole, 0.95);
        std::string note = std::to_string(whole.size()) + " requests";
        if (longestReply > ChunkSize) {
            note += "; up to " + std::to_string(longestReply / ChunkSize + 1) +
                    " datagrams, paced; the first came after " +
                    FormatNumber(Quantile(first, 0.5).value_or(0)) + " ms (median)";
        }
        Figure(name + " median").Note = note + timedOut;
    }

    // The reply leaves once the ledger is saved, and a probe sent right behind the request is
    // answered only when the server is free again: the later of the two ends the sample.
    void AddPaiements() {
        std::vector<double> samples;
        const auto budget = TBenchClock::now() + AddPaiementBudget;
        while (static_cast<int>(samples.size()) < AddPaiementSamples && TBenchClock::now() < budget) {
            const std::string facture = AnyOf(fData.FactureCodes);
            const auto sent = TBenchClock::now();
            fWorkstation->SendRequest("ADDPAIEMENT", facture + ";15/12/2026;1,5;bench");
            fWorkstation->SendProbe();
            bool replied = false;
            bool free = false;
            while (!(replied && free)) {
                const auto arrival = fWorkstation->Receive(sent + RequestTimeout);
                if (!arrival) {
                    return Record(samples, "; " + Timeout("ADDPAIEMENT " + facture));
                }
                free = free || arrival->Probe;
                replied = replied || (arrival->Reply && arrival->Reply->Id == "ADDPAIEMENT");
            }
            samples.push_back(Ms(TBenchClock::now() - sent));
        }
        Record(samples, "");
    }
    void Record(const std::vector<double>& Samples, const std::string& TimedOut) {
        Figure("ADDPAIEMENT with its save median").Value = Quantile(Samples, 0.5);
        Figure("ADDPAIEMENT with its save p95").Value = Quantile(Samples, 0.95);
        Figure("ADDPAIEMENT with its save median").Note =
            std::to_string(Samples.size()) + " payments" + TimedOut;
    }

    // Four workstations, each sending its next DETTECLIENT as soon as its last reply came; a reply
    // is known by the client code it starts with.
    void FourWorkstations() {
        struct TStation {
            std::unique_ptr<TBenchWorkstation> Socket;
            std::string Client;
            TBenchClock::time_point Sent;
        };
        std::vector<TStation> stations(Workstations);
        const auto next = [this](TStation& Station) {
            Station.Client = AnyOf(fData.ClientCodes);
            Station.Sent = TBenchClock::now();
            Station.Socket->SendRequest("DETTECLIENT", Station.Client);
        };
        for (TStation& station : stations) {
            station.Socket = std::make_unique<TBenchWorkstation>(fServerPort);
        }
        int replies = 0;
        int lost = 0;
        const auto started = TBenchClock::now();
        const auto end = started + WorkstationsDuration;
        for (TStation& station : stations) {
            next(station);
        }
        // After the end, the requests under way still have their time to come back.
        const auto drain = end + LostAfter;
        std::vector<pollfd> sockets;
        for (const TStation& station : stations) {
            sockets.push_back({station.Socket->Socket(), POLLIN, 0});
        }
        std::vector<bool> open(stations.size(), true);
        while (std::find(open.begin(), open.end(), true) != open.end() && TBenchClock::now() < drain) {
            poll(sockets.data(), sockets.size(), 1);
            for (size_t i = 0; i < stations.size(); ++i) {
                TStation& station = stations[i];
                if (!open[i]) {
                    continue;
                }
                const auto arrival = (sockets[i].revents & POLLIN) != 0
                                         ? station.Socket->Receive(TBenchClock::now())
                                         : std::nullopt;
                const bool answered = arrival && arrival->Reply && arrival->Reply->Id == "DETTECLIENT" &&
                                      arrival->Reply->Body.starts_with(station.Client + ";");
                const bool gaveUp = !answered && TBenchClock::now() - station.Sent > LostAfter;
                if (!answered && !gaveUp) {
                    continue;
                }
                (answered ? replies : lost) += 1;
                if (TBenchClock::now() < end) {
                    next(station);
                } else {
                    open[i] = false;
                }
            }
        }
        lost += static_cast<int>(std::count(open.begin(), open.end(), true));
        Figure("four workstations").Value = replies / std::chrono::duration<double>(end - started).count();
        Figure("four workstations").Note = std::to_string(replies) + " replies of DETTECLIENT";
        Figure("four workstations lost").Value = lost;
    }

    // The pages in headless Chromium, timed in the page by bench/browser_bench.py (Selenium and
    // chromedriver): each line it prints is "figure;milliseconds".
    void BrowserPages() {
        const std::string command =
            "/usr/bin/python3 '" + std::string(KESTRUNE_SOURCE_DIR) +
            "/bench/browser_bench.py' --url https://127.0.0.1:" + std::to_string(fWebPort) + " --user " +
            WebUser + " --password " + WebPassword + " 2>&1";
        FILE* driver = popen(command.c_str(), "r");
        std::string output;
        for (char buffer[512]; driver != nullptr && fgets(buffer, sizeof buffer, driver) != nullptr;) {
            output += buffer;
        }
        const int status = driver != nullptr ? pclose(driver) : -1;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            const size_t semicolon = line.find(';');
            for (const char* name : BrowserFigures) {
                if (semicolon != std::string::npos && line.substr(0, semicolon) == name) {
                    Figure(name).Value = std::atof(line.c_str() + semicolon + 1);
                }
            }
        }
        if (status != 0) {
            Figure(BrowserFigures[0]).Note = "the browser driver failed: " + output.substr(0, 300);
        }
    }

    // A read (an invoice's payments: three requests of the table) and a payment with its save, each
    // timed from the call to its whole answer, on a kept-alive HTTPS connection.
    void WebCalls() {
        TBenchBrowser browser(fWebPort);
        if (!browser.SignIn(WebUser, WebPassword)) {
            Figure("web read median").Note = "the sign-in was refused or not answered";
            return;
        }
        std::vector<double> reads;
        std::vector<double> payments;
        for (const auto budget = TBenchClock::now() + WebBudget;
             static_cast<int>(reads.size()) < WebSamples && TBenchClock::now() < budget;) {
            const auto sent = TBenchClock::now();
            const auto reply =
                browser.Call("GET", "/api/factures/" + AnyOf(fData.FactureCodes) + "/paiements");
            if (!reply || reply->Status != 200) {
                break;
            }
            reads.push_back(Ms(TBenchClock::now() - sent));
        }
        for (const auto budget = TBenchClock::now() + AddPaiementBudget;
             static_cast<int>(payments.size()) < AddPaiementSamples && TBenchClock::now() < budget;) {
            const auto sent = TBenchClock::now();
            const auto reply =
                browser.Call("POST", "/api/paiements",
                             "{\"facture\":\"" + AnyOf(fData.FactureCodes) +
                                 "\",\"date\":\"2026-12-15\",\"montant\":1.5,\"note\":\"banc\"}");
            // An invoice several clients hold is refused (409): it still went through the table.
            if (!reply || (reply->Status != 201 && reply->Status != 409)) {
                break;
            }
            payments.push_back(Ms(TBenchClock::now() - sent));
        }
        std::vector<double> pdfs;
        for (int round = 0; round < LongRequestRounds; ++round) {
            const auto sent = TBenchClock::now();
            const auto reply = browser.Call("GET", "/api/releves/" + fData.BusiestClient + ".pdf");
            if (!reply || reply->Status != 200 || !reply->Body.starts_with("%PDF")) {
                break;
            }
            pdfs.push_back(Ms(TBenchClock::now() - sent));
        }
        Figure("web statement PDF median").Value = Quantile(pdfs, 0.5);
        Figure("web statement PDF p95").Value = Quantile(pdfs, 0.95);
        Figure("web statement PDF median").Note =
            std::to_string(pdfs.size()) + " GET /api/releves/C.pdf of the busiest client";
        Figure("web read median").Value = Quantile(reads, 0.5);
        Figure("web read p95").Value = Quantile(reads, 0.95);
        Figure("web read median").Note =
            std::to_string(reads.size()) + " GET /api/factures/F/paiements over HTTPS";
        Figure("web payment with its save median").Value = Quantile(payments, 0.5);
        Figure("web payment with its save p95").Value = Quantile(payments, 0.95);
        Figure("web payment with its save median").Note =
            std::to_string(payments.size()) + " POST /api/paiements";
    }

    // A workstation asks for the due-date list, the longest report; a browser asks for a client (its
    // row, debt, invoices and what is left on each: short reads of the table) just behind it, on a
    // kept-alive HTTPS connection. How long the browser waits, over a few rounds.
    void WebReadBehindALongReport() {
        const char* const report = "LISTEFACTURESPARECHEANCE";
        TBenchBrowser browser(fWebPort);
        if (!browser.SignIn(WebUser, WebPassword)) {
            Figure("web read behind a long report median").Note = "the sign-in was refused or not answered";
            return;
        }
        std::vector<double> waits;
        for (int round = 0; round < LongRequestRounds; ++round) {
            TBenchWorkstation workstation(fServerPort);
            workstation.SendRequest(report, "");
            std::this_thread::sleep_for(BehindDelay);
            const auto sent = TBenchClock::now();
            const auto reply = browser.Call("GET", "/api/clients/" + AnyOf(fData.ClientCodes));
            if (!reply || reply->Status != 200) {
                Figure("web read behind a long report median").Note = "a client's read was not answered";
                break;
            }
            waits.push_back(Ms(TBenchClock::now() - sent));
            const auto deadline = TBenchClock::now() + LongRequestTimeout;
            bool replied = false;
            while (!replied && TBenchClock::now() < deadline) {
                const auto arrival = workstation.Receive(deadline);
                replied = arrival && arrival->Reply && arrival->Reply->Id == report;
            }
            if (!replied) {
                CheckServerRuns();
                break;
            }
        }
        Figure("web read behind a long report median").Value = Quantile(waits, 0.5);
        Figure("web read behind a long report at most").Value = Quantile(waits, 1.0);
        if (Figure("web read behind a long report median").Note.empty()) {
            Figure("web read behind a long report median").Note =
                std::to_string(waits.size()) + " GET /api/clients/C sent " + FormatNumber(Ms(BehindDelay)) +
                " ms after " + report;
        }
    }

    // Twenty signed-in browsers ask for the whole client grid over and over, each as soon as its
    // last answer came; meanwhile a workstation asks for debts one after the other.
    void PollingBrowsersBesideAWorkstation() {
        std::atomic<bool> polling = true;
        std::atomic<int> signedIn = 0;
        std::atomic<int> refused = 0;
        std::atomic<int> grids = 0;
        std::vector<std::thread> browsers;
        for (int i = 0; i < PollingBrowsers; ++i) {
            browsers.emplace_back([&] {
                TBenchBrowser browser(fWebPort);
                if (!browser.SignIn(WebUser, WebPassword)) {
                    ++refused;
                    return;
                }
                ++signedIn;
                while (polling) {
                    const auto reply = browser.Call("GET", "/api/clients");
                    if (!reply || reply->Status != 200) {
                        return;
                    }
                    ++grids;
                }
            });
        }
        while (signedIn + refused < PollingBrowsers) {
            std::this_thread::sleep_for(10ms);
        }
        std::vector<double> waits;
        for (const auto end = TBenchClock::now() + PollingDuration; TBenchClock::now() < end;) {
            const auto sent = TBenchClock::now();
            if (!fWorkstation->Request("DETTECLIENT", AnyOf(fData.ClientCodes), sent + RequestTimeout)) {
                break;
            }
            waits.push_back(Ms(TBenchClock::now() - sent));
        }
        polling = false;
        for (std::thread& browser : browsers) {
            browser.join();
        }
        Figure("DETTECLIENT while 20 browsers poll the grid median").Value = Quantile(waits, 0.5);
        Figure("DETTECLIENT while 20 browsers poll the grid at most").Value = Quantile(waits, 1.0);
        Figure("DETTECLIENT while 20 browsers poll the grid median").Note =
            std::to_string(waits.size()) + " DETTECLIENT, " + std::to_string(signedIn) +
            " browsers signed in, " + std::to_string(grids) + " grids over HTTPS meanwhile";
    }

    std::string LongRequestMessage(const std::string& Name) {
        if (Name == "RELEVEPAYSVILLE") {
            return fData.LargestCountry;
        }
        if (Name == "RELEVECLIENT" || Name == "RELEVECLIENTPDF") {
            return fData.BusiestClient;
        }
        return Name == "ADDPAIEMENT" ? AnyOf(fData.FactureCodes) + ";15/12/2026;1,5;bench" : "";
    }

    // Workstation A sends the request, B asks for a debt just behind it: when A's reply starts and
    // ends, and how long B waits, the median of a few rounds.
    void LongRequest(const std::string& Name) {
        std::vector<double> first;
        std::vector<double> whole;
        std::vector<double> behind;
        std::string timedOut;
        for (int round = 0; round < LongRequestRounds && timedOut.empty(); ++round) {
            TBenchWorkstation a(fServerPort);
            TBenchWorkstation b(fServerPort);
            const std::string client = AnyOf(fData.ClientCodes);
            const auto sent = TBenchClock::now();
            a.SendRequest(Name, LongRequestMessage(Name));
            // B is sent from inside the loop, so that A's datagrams are timed as they come meanwhile.
            std::optional<TBenchClock::time_point> sentBehind;
            std::optional<TBenchClock::time_point> firstDatagram;
            std::optional<TBenchClock::time_point> replied;
            std::optional<TBenchClock::time_point> answeredBehind;
            const auto deadline = sent + LongRequestTimeout;
            while ((!replied || !answeredBehind) && TBenchClock::now() < deadline) {
                if (!sentBehind && TBenchClock::now() >= sent + BehindDelay) {
                    sentBehind = TBenchClock::now();
                    b.SendRequest("DETTECLIENT", client);
                }
                pollfd sockets[] = {{a.Socket(), POLLIN, 0}, {b.Socket(), POLLIN, 0}};
                poll(sockets, 2, 1);
                if ((sockets[0].revents & POLLIN) != 0) {
                    const auto arrival = a.Receive(TBenchClock::now());
                    if (arrival && (arrival->FirstOfReply || arrival->Reply) && !firstDatagram) {
                        firstDatagram = TBenchClock::now();
                    }
                    if (arrival && arrival->Reply && arrival->Reply->Id == Name) {
                        replied = TBenchClock::now();
                    }
                }
                if ((sockets[1].revents & POLLIN) != 0) {
                    const auto arrival = b.Receive(TBenchClock::now());
                    if (arrival && arrival->Reply && arrival->Reply->Body.starts_with(client + ";")) {
                        answeredBehind = TBenchClock::now();
                    }
                }
            }
            if (!replied || !answeredBehind || !firstDatagram) {
                timedOut = Name + ": no whole reply within " + Seconds(LongRequestTimeout);
                fLog << "bench: " << timedOut << "\n";
                CheckServerRuns();
                break;
            }
            first.push_back(Ms(*firstDatagram - sent));
            whole.push_back(Ms(*replied - sent));
            behind.push_back(Ms(*answeredBehind - *sentBehind));
        }
        Figure(Name + " first datagram").Value = Quantile(first, 0.5);
        Figure(Name + " first datagram").Note =
            std::to_string(first.size()) + " rounds" + (timedOut.empty() ? "" : "; " + timedOut);
        Figure(Name + " whole reply").Value = Quantile(whole, 0.5);
        Figure(Name + " others wait").Value = Quantile(behind, 0.5);
        if (!behind.empty()) {
            Figure(Name + " others wait").Note =
                "DETTECLIENT sent " + FormatNumber(Ms(BehindDelay)) + " ms after it; the longest " +
                FormatNumber(*std::max_element(behind.begin(), behind.end())) + " ms";
        }
    }

    // A request got no reply: the others of its kind are skipped, and the run ends unless the
    // server still answers the probe.
    // Says what timed out, for the figure's note.
    std::string Timeout(const std::string& Request) {
        const std::string what = Request + ": no reply within " + Seconds(RequestTimeout);
        fLog << "bench: " << what << "; the remaining requests of this kind are skipped\n";
        CheckServerRuns();
        // A late reply must not be taken for the next request's.
        fWorkstation = std::make_unique<TBenchWorkstation>(fServerPort);
        if (!fWorkstation->Probe(TBenchClock::now() + RequestTimeout)) {
            throw EServerLost("", "no answer to test either within " + Seconds(RequestTimeout) + " after " +
                                      Request);
        }
        return what;
    }

    template <typename Duration> static std::string Seconds(Duration Time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(Time).count()) + " s";
    }

    const TBenchPrograms& fPrograms;
    const TBenchData& fData;
    std::string fWorkDir;
    std::ostream& fLog;
    std::mt19937 fRandom;
    TFigures fFigures;
    std::unique_ptr<TBenchProgram> fClientsServer;
    std::unique_ptr<TBenchProgram> fServer;
    std::unique_ptr<TBenchWorkstation> fWorkstation;
    uint16_t fServerPort = 0;
    TBenchClock::time_point fStarted;
    uint16_t fWebPort = 0;
    TBenchClock::time_point fAnswering;
    bool fLost = false;
};

} // namespace

TFigures RunScenario(const TBenchPrograms& Programs, const TBenchData& Data, const std::string& WorkDir,
                     std::ostream& Log) {
    return TScenario(Programs, Data, WorkDir, Log).Run();
}
