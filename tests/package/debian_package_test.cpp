// The Debian package this build makes: what it holds and declares, its maintainer scripts run in a
// root of their own, its service unit as systemd reads it, and its server run from its own files.
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "e2e/server_e2e_fixture.h"
#include "lini_manager_unit.h"

namespace fs = std::filesystem;

namespace {

const std::string Package = KESTRUNE_PACKAGE_PATH;
const std::string Unit = "usr/lib/systemd/system/kestrune-server.service";
const std::vector<std::string> Programs = {"kestrune_server", "kestrune_cli", "kestrune_clients_server"};
const std::vector<std::string> Template = {"Paiements.xml", "Parametres.ini",  "Pays.db",
                                           "PaysFCFA.db",   "Psychotropes.db", "Stupefiants.db"};

struct TCommandRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

TCommandRun RunCommand(const std::string& Program, const QStringList& Args,
                       const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment(),
                       int DeadlineMs = ProgramDeadlineMs) {
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.start(QString::fromStdString(Program), Args);
    TCommandRun run;
    if (process.waitForFinished(DeadlineMs) && process.exitStatus() == QProcess::NormalExit) {
        run.ExitCode = process.exitCode();
    }
    run.Out = Text(process.readAllStandardOutput());
    run.Err = Text(process.readAllStandardError());
    return run;
}

std::string Field(const std::string& Name) {
    const TCommandRun run =
        RunCommand("dpkg-deb", {"-f", QString::fromStdString(Package), QString::fromStdString(Name)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out.substr(0, run.Out.find_last_not_of('\n') + 1);
}

std::vector<std::string> Split(const std::string& Text, char Separator) {
    std::vector<std::string> parts;
    std::istringstream stream(Text);
    for (std::string part; std::getline(stream, part, Separator);) {
        const size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos) {
            parts.push_back(part.substr(first));
        }
    }
    return parts;
}

// The package's files extracted into a folder of this test.
class DebianPackageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Package)) << Package;
        const TCommandRun run = RunCommand("dpkg-deb", {"-x", QString::fromStdString(Package), "root"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }
    static fs::path Root() { return fs::current_path() / "root"; }

    TQtApplicationForTests fApplication;
    TScopedWorkDir fDir;
};

} // namespace

TEST_F(DebianPackageTest, HoldsTheProgramsTheTemplateTheReadmeAndTheServiceAndDeclaresWhatTheyNeed) {
    const TCommandRun contents = RunCommand("dpkg-deb", {"-c", QString::fromStdString(Package)});
    ASSERT_EQ(contents.ExitCode, 0) << contents.Err;
    std::vector<std::string> files;
    for (const std::string& line : Split(contents.Out, '\n')) {
        if (line[0] != 'd') {
            files.push_back(line.substr(line.find(" ./") + 2));
        }
    }
    std::vector<std::string> expected = {
        "/usr/lib/systemd/system/kestrune-server.service", "/usr/share/lintian/overrides/kestrune-server",
        "/usr/share/doc/kestrune-server/README.md", "/usr/share/doc/kestrune-server/copyright",
        "/usr/share/doc/kestrune-server/changelog.Debian.gz"};
    for (const std::string& program : Programs) {
        expected.push_back("/usr/bin/" + program);
        expected.push_back("/usr/share/man/man1/" + program + ".1.gz");
    }
    for (const std::string& file : Template) {
        expected.push_back("/usr/share/kestrune/Data/" + file);
    }
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    for (const std::string& file : Template) {
        EXPECT_EQ(ReadWholeFile(Root() / "usr/share/kestrune/Data" / file),
                  ReadWholeFile(fs::path(KESTRUNE_SOURCE_DIR) / "Data" / file));
    }
    EXPECT_EQ(
        TIniManager((Root() / "usr/share/kestrune/Data/Parametres.ini").string()).Get("sauvegarde", "Jours"),
        "30");

    EXPECT_EQ(Field("Package"), "kestrune-server");
    EXPECT_EQ(Field("Architecture"), "amd64");
    EXPECT_EQ(Package.substr(Package.rfind('/') + 1), "kestrune-server_" + Field("Version") + "_amd64.deb");
    const std::vector<std::string> depends = Split(Field("Depends"), ',');
    for (const char* needed : {"libqt6core6", "libqt6network6", "libqt6widgets6", "libpugixml1v5", "libre2-9",
                               "libxxhash0", "libsystemd0", "libqt6httpserver6", "libsodium23", "libcurl4",
                               "adduser", "fonts-liberation", "ssl-cert"}) {
        EXPECT_NE(std::find(depends.begin(), depends.end(), needed), depends.end()) << needed;
    }
    // Every library a program links comes from a package it declares (the sanitizers' runtimes of
    // the tests' build aside).
    QStringList libraries;
    for (const std::string& program : Programs) {
        const TCommandRun linked =
            RunCommand("objdump", {"-p", QString::fromStdString((Root() / "usr/bin" / program).string())});
        ASSERT_EQ(linked.ExitCode, 0) << linked.Err;
        for (const std::string& line : Split(linked.Out, '\n')) {
            if (line.starts_with("NEEDED") && line.find("san.so") == std::string::npos) {
                libraries << QString::fromStdString("*/x86_64-linux-gnu/" +
                                                    line.substr(line.find_last_of(' ') + 1));
            }
        }
    }
    libraries.removeDuplicates();
    const TCommandRun owners = RunCommand("dpkg", QStringList{"-S"} + libraries);
    const std::vector<std::string> found = Split(owners.Out, '\n');
    EXPECT_EQ(found.size(), static_cast<size_t>(libraries.size())) << owners.Out << owners.Err;
    for (const std::string& line : found) {
        EXPECT_NE(std::find(depends.begin(), depends.end(), line.substr(0, line.find(':'))), depends.end())
            << line;
    }
    const TCommandRun control = RunCommand("dpkg-deb", {"-I", QString::fromStdString(Package)});
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        EXPECT_NE(control.Out.find(script), std::string::npos) << script;
    }
}

// Install, upgrade, remove and purge, in a root of their own with the system's commands stubbed
// out: the working folder is made from the template and never written over, the service is enabled
// and started, restarted on upgrade, stopped on removal, and purging says what it keeps.
TEST_F(DebianPackageTest, MaintainerScriptsMakeTheWorkingFolderOnceAndDriveTheService) {
    ASSERT_EQ(RunCommand("dpkg-deb", {"-e", QString::fromStdString(Package), "control"}).ExitCode, 0);
    fs::create_directories("stubs");
    fs::create_directories(Root() / "run/systemd/system");
    const std::string calls = (fs::current_path() / "calls.log").string();
    for (const char* command :
         {"adduser", "chown", "deb-systemd-helper", "deb-systemd-invoke", "systemctl", "find"}) {
        WriteWholeFile(fs::path("stubs") / command,
                       "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> " + calls + "\n");
        fs::permissions(fs::path("stubs") / command, fs::perms::owner_all);
    }
    // No such user yet; the folder, made by postinst, is the new user's.
    WriteWholeFile("stubs/getent", "#!/bin/sh\nexit 2\n");
    fs::permissions("stubs/getent", fs::perms::owner_all);
    const auto ownedBy = [](const std::string& Owner) {
        WriteWholeFile("stubs/stat", "#!/bin/sh\necho '" + Owner + "'\n");
        fs::permissions("stubs/stat", fs::perms::owner_all);
    };
    ownedBy("kestrune (uid 998)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString((fs::current_path() / "stubs").string()) + ":" +
                                   environment.value("PATH"));
    environment.insert("DPKG_ROOT", QString::fromStdString(Root().string()));
    const auto script = [&](const char* Name, const QStringList& Args) {
        const TCommandRun run = RunCommand(
            "sh",
            QStringList{QString::fromStdString((fs::current_path() / "control" / Name).string())} + Args,
            environment);
        EXPECT_EQ(run.ExitCode, 0) << Name << run.Err;
        const std::string log = ReadWholeFile(calls);
        fs::remove(calls);
        return std::make_pair(run, log);
    };

    const fs::path data = Root() / "var/lib/kestrune/Data";
    std::string log = script("postinst", {"configure"}).second;
    EXPECT_NE(
        log.find("adduser --system --group --home /var/lib/kestrune --no-create-home --quiet kestrune\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("deb-systemd-helper enable kestrune-server.service\n"), std::string::npos) << log;
    EXPECT_NE(log.find("deb-systemd-invoke start kestrune-server.service\n"), std::string::npos) << log;
    for (const std::string& file : Template) {
        EXPECT_EQ(ReadWholeFile(data / file), ReadWholeFile(Root() / "usr/share/kestrune/Data" / file))
            << file;
    }

    // An upgrade over a folder in use: the ledger and the settings stay, a missing table comes back.
    const std::string ledger = "<ledger><clients><client code=\"0123\"><notes_publiques>&lt;b&gt;X&lt;/b&gt;"
                               "</notes_publiques></client></clients></ledger>\n";
    WriteWholeFile(data / "Paiements.xml", ledger);
    WriteWholeFile(data / "Parametres.ini", "[general]\nComptaServerPort=4100\n");
    fs::remove(data / "Pays.db");
    WriteWholeFile("stubs/getent", "#!/bin/sh\nexit 0\n");
    log = script("postinst", {"configure", "1.0.0-1"}).second;
    EXPECT_EQ(log.find("find"), std::string::npos) << log;
    // The user is there; it joins the group that may read Debian's snakeoil key, as it is not in it.
    EXPECT_EQ(log.find("adduser --system"), std::string::npos) << log;
    EXPECT_NE(log.find("adduser --quiet kestrune ssl-cert\n"), std::string::npos) << log;
    EXPECT_NE(log.find("deb-systemd-invoke restart kestrune-server.service\n"), std::string::npos) << log;
    EXPECT_EQ(ReadWholeFile(data / "Paiements.xml"), ledger);
    EXPECT_EQ(ReadWholeFile(data / "Parametres.ini"), "[general]\nComptaServerPort=4100\n");
    EXPECT_TRUE(fs::exists(data / "Pays.db"));

    // Reinstalled after the user was removed: the new kestrune has another uid, and the folder,
    // still the old one's, is given to it, whatever it holds, and postinst says so.
    ownedBy("UNKNOWN (uid 1234)");
    const auto [reinstall, reinstallLog] = script("postinst", {"configure", "1.0.0-1"});
    EXPECT_NE(reinstallLog.find("find " + (Root() / "var/lib/kestrune").string() +
                                " -xdev ( -type d -o -type f -links 1 ) ! -user kestrune -exec chown "
                                "kestrune:kestrune {} +\n"),
              std::string::npos)
        << reinstallLog;
    EXPECT_NE(reinstall.Out.find("appartenait a UNKNOWN (uid 1234) et non a kestrune"), std::string::npos)
        << reinstall.Out;
    EXPECT_EQ(ReadWholeFile(data / "Paiements.xml"), ledger);

    EXPECT_NE(script("prerm", {"remove"}).second.find("deb-systemd-invoke stop kestrune-server.service\n"),
              std::string::npos);
    script("postrm", {"remove"});
    const auto [purge, purgeLog] = script("postrm", {"purge"});
    EXPECT_NE(purge.Out.find("/var/lib/kestrune"), std::string::npos) << purge.Out;
    EXPECT_NE(purgeLog.find("deb-systemd-helper purge kestrune-server.service\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(data / "Paiements.xml"), ledger);
}

// lintian finds nothing to say but what the package overrides with its reason. This package is
// made uncompressed, to be quick, from a build under the sanitizers, which fortification does not go
// with: compression and hardening are the release package's (`./kestrune package`), checked by
// lintian there. lintian takes a minute on a loaded machine.
TEST_F(DebianPackageTest, LintianFindsNoErrorNorWarning) {
    const TCommandRun lintian = RunCommand("lintian",
                                           {"--suppress-tags",
                                            "uses-no-compression-for-data-tarball,hardening-no-fortify-"
                                            "functions,hardening-no-bindnow,hardening-no-relro",
                                            QString::fromStdString(Package)},
                                           QProcessEnvironment::systemEnvironment(), 8 * ProgramDeadlineMs);
    EXPECT_EQ(lintian.ExitCode, 0) << lintian.Out << lintian.Err;
    for (const std::string& line : Split(lintian.Out, '\n')) {
        EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:")) << line;
    }
}

// Where systemd-analyze is at hand: the unit reads without a fault, its program exists in the
// package, and its exposure is at most 2.0.
TEST_F(DebianPackageTest, TheServiceUnitVerifiesAndIsHardened) {
    const TCommandRun found = RunCommand("sh", {"-c", "command -v systemd-analyze"});
    if (found.ExitCode != 0) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    const TCommandRun verify = RunCommand(
        "systemd-analyze", {"verify", "--man=no", "--recursive-errors=no",
                            QString::fromStdString("--root=" + Root().string()), "kestrune-server.service"});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out << verify.Err;
    EXPECT_EQ(verify.Err, "");

    const TCommandRun security = RunCommand(
        "systemd-analyze", {"security", "--offline=true", QString::fromStdString((Root() / Unit).string())});
    const std::string heading = "Overall exposure level for kestrune-server.service: ";
    const size_t at = security.Out.find(heading);
    ASSERT_NE(at, std::string::npos) << security.Out << security.Err;
    const double exposure = std::stod(security.Out.substr(at + heading.size()));
    EXPECT_LE(exposure, 2.0) << security.Out;
}

// The server the package installs, run from its files in a working folder made from its template:
// it tells the service manager it is ready once it answers, and answers the probe.
TEST_F(DebianPackageTest, TheServerFromThePackageTellsItIsReadyAndAnswers) {
    fs::create_directories("work");
    fs::copy(Root() / "usr/share/kestrune/Data", "work/Data");
    std::string settings = ReadWholeFile("work/Data/Parametres.ini");
    const uint16_t port = FreeUdpPort();
    for (const auto& [key, value] : {std::pair<std::string, uint16_t>{"ComptaServerPort=", port},
                                     std::pair<std::string, uint16_t>{"ClientsServerPort=", FreeUdpPort()}}) {
        const size_t at = settings.find(key) + key.size();
        settings.replace(at, settings.find('\n', at) - at, std::to_string(value));
    }
    WriteWholeFile("work/Data/Parametres.ini", settings);

    // The service manager's end of the notification socket.
    const std::string socketPath = (fs::current_path() / "notify").string();
    const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NOTIFY_SOCKET", QString::fromStdString(socketPath));
    server.setProcessEnvironment(environment);
    server.setWorkingDirectory("work");
    server.start(QString::fromStdString((Root() / "usr/bin/kestrune_server").string()), {"--headless"});
    ASSERT_TRUE(server.waitForStarted());

    timeval wait{.tv_sec = ProgramDeadlineMs / 1000, .tv_usec = 0};
    ::setsockopt(notify, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char message[256] = {};
    const ssize_t received = ::recv(notify, message, sizeof message - 1, 0);
    ::close(notify);
    EXPECT_EQ(std::string(message, received > 0 ? static_cast<size_t>(received) : 0), "READY=1");
    const TCommandRun probe = RunCommand((Root() / "usr/bin/kestrune_cli").string(),
                                         {"--port", QString::number(port), "--timeout", "5", "--probe"});
    EXPECT_EQ(probe.Out, "ok\n") << probe.Err;

    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    EXPECT_EQ(ExitCodeOf(server), 0) << Text(server.readAllStandardError());
    EXPECT_EQ(std::distance(fs::directory_iterator("work/Data/Sauvegardes"), fs::directory_iterator()), 1);
}
