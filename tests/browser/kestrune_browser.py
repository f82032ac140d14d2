"""The real server and clients server in a temporary folder, with the web service over HTTPS, and a
headless Chromium driven through chromedriver: what the browser tests and the browser benchmark share."""
import os
import shutil
import socket
import subprocess
import tempfile
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

DEADLINE_S = 30


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, timeout=DEADLINE_S, step=0.05):
    """The first true value of condition(), or None after timeout seconds."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


class KestruneServer:
    """kestrune_server --headless and kestrune_clients_server on the given ledger and client file,
    with [web] on a free port and a certificate made here. users: [(name, role, password)]."""

    def __init__(self, programs, source_dir, ledger_xml, client_file, users):
        self.programs = programs
        self.dir = Path(tempfile.mkdtemp(prefix="kestrune-browser-"))
        self.processes = []
        shutil.copytree(Path(source_dir) / "Data", self.dir / "Data")
        (self.dir / "Data" / "Paiements.xml").write_text(ledger_xml, encoding="utf-8")
        (self.dir / "clients.db").write_text(client_file, encoding="utf-8")
        self.compta_port = free_port(socket.SOCK_DGRAM)
        self.clients_port = free_port(socket.SOCK_DGRAM)
        while self.clients_port == self.compta_port:
            self.clients_port = free_port(socket.SOCK_DGRAM)
        self.web_port = free_port()
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"], cwd=self.dir, check=True, capture_output=True)
        (self.dir / "Data" / "Parametres.ini").write_text(
            f"[general]\nComptaServerPort={self.compta_port}\nClientsServerIP=127.0.0.1\n"
            f"ClientsServerPort={self.clients_port}\n\n[web]\nPort={self.web_port}\nCertificat=cert.pem\nCle=key.pem\n")
        for name, role, password in users:
            subprocess.run([programs["server"], "--tool", "utilisateur", "ajouter", name, "--role", role],
                           cwd=self.dir, input=password + "\n", text=True, check=True, capture_output=True)
        self.url = f"https://127.0.0.1:{self.web_port}"

    def start(self):
        self._spawn([self.programs["clients_server"], "--port", str(self.clients_port), "--file", "clients.db"])
        if not wait_for(lambda: self.cli("--port", str(self.clients_port), "--probe") is not None):
            raise RuntimeError("the clients server does not answer")
        self._spawn([self.programs["server"], "--headless"])
        # The web service listens once the client grid is built from the client base.
        if not wait_for(lambda: self.cli("GRILLECLIENTS"), step=0.2):
            raise RuntimeError("the server built no client grid")
        if not wait_for(self._web_listens):
            raise RuntimeError("the web service does not listen")
        return self

    def _spawn(self, args):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.processes.append(subprocess.Popen(args, cwd=self.dir, env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    def _web_listens(self):
        try:
            with socket.create_connection(("127.0.0.1", self.web_port), timeout=1):
                return True
        except OSError:
            return False

    def cli(self, *args):
        """The reply of one workstation request (kestrune_cli COMMAND [MESSAGE]), or None."""
        if args and args[0] != "--port":
            args = ("--port", str(self.compta_port)) + args
        run = subprocess.run([self.programs["cli"], "--timeout", "5", *args], cwd=self.dir, capture_output=True,
                             text=True)
        return run.stdout.rstrip("\n") if run.returncode == 0 else None

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def chromium(download_dir=None, width=1366, height=768):
    """Headless Chromium that accepts the server's own certificate and keeps the browser's log."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                     f"--window-size={width},{height}", "--lang=fr-FR", "--disable-extensions"):
        options.add_argument(argument)
    options.accept_insecure_certs = True
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if download_dir:
        options.add_experimental_option("prefs", {"download.default_directory": str(download_dir),
                                                  "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    if download_dir:
        driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(download_dir)})
    return driver
