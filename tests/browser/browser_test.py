"""The browser workstation in a real browser: headless Chromium through chromedriver, against the real
server on a generated ledger. Screenshots of every page at 1366x768 go to the folder given by --out."""
import argparse
import csv
import datetime
import io
import json
import sys
import time
import unittest
from pathlib import Path
from xml.sax.saxutils import escape

from selenium.common.exceptions import NoAlertPresentException, StaleElementReferenceException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from kestrune_browser import KestruneServer, chromium, wait_for

ARGS = None
AMINA = ("amina", "saisie", "secret-de-amina")
PAUL = ("paul", "lecture", "motdepasse-de-paul")
TODAY = datetime.date.today()

HOSTILE_COMPANIES = {
    "0103": "<script>alert(1)</script>",
    "0104": "<img src=x onerror=alert(2)>",
    "0105": "=1+1",
    "0106": "<b>GRAS</b> & CIE",
}
HOSTILE_NOTE = "ligne 1\n<img src=x onerror=alert(4)> <script>alert(5)</script> =1+1"


def french(day):
    return day.strftime("%d/%m/%Y")


def ledger_and_clients():
    """0101 owes one invoice of 10 days (score 50), 0102 one of 60 days (score 100), 0103-0106 carry
    hostile names, and 60 more clients fill the grid."""
    clients = {"0101": ("PHARMACIE DU LITTORAL", "BP 12 AKWA", "DOUALA", "CAMEROUN", "litt@example.cm"),
               "0102": ("PHARMACIE DES LACS", "RUE 4", "YAOUNDE", "CAMEROUN", "lacs@example.cm")}
    for code, name in HOSTILE_COMPANIES.items():
        clients[code] = (name, "<i>rue</i>", "LIBREVILLE", "GABON", "")
    for i in range(7, 67):
        clients[f"01{i:02d}"] = (f"PHARMACIE NUMERO {i}", f"RUE {i}", ["PARIS", "DAKAR", "LOME"][i % 3],
                                 ["FRANCE", "SENEGAL", "TOGO"][i % 3], "")
    invoices = {"0101": [(10, "1000")], "0102": [(60, "2500")]}
    for n, code in enumerate(sorted(clients)):
        invoices.setdefault(code, [(15 + n % 100, f"{100 + n}.50"), (200, "80")])
    parts = ['<?xml version="1.0" encoding="utf-8"?>\n<ledger>\n  <clients>\n']
    number = 10001
    for code in sorted(clients):
        parts.append(f'    <client code="{code}">\n      <code>{code}</code>\n      <factures>\n')
        for age, amount in invoices[code]:
            day = french(TODAY - datetime.timedelta(days=age))
            parts.append(f'        <facture code="FA{number}">\n          <code>FA{number}</code>\n'
                         f'          <status_comptable>due</status_comptable>\n          <date>{day}</date>\n'
                         f'          <societe>{escape(clients[code][0])}</societe>\n'
                         f'          <montant_ttc>{amount}</montant_ttc>\n        </facture>\n')
            number += 1
        parts.append('      </factures>\n')
        if code == "0104":
            parts.append(f'      <notes_publiques>{escape(HOSTILE_NOTE)}</notes_publiques>\n')
        parts.append('    </client>\n')
    parts.append('  </clients>\n</ledger>\n')
    base = ["Code;Societe;Adresse;Ville;Pays;Telephone1;Telephone2;Email"]
    base += [f"{code};{n};{a};{v};{p};+237 1;;{e}" for code, (n, a, v, p, e) in sorted(clients.items())]
    return "".join(parts), "\n".join(base) + "\n"


class BrowserWorkstation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ledger, base = ledger_and_clients()
        cls.server = KestruneServer({"server": ARGS.server, "clients_server": ARGS.clients_server, "cli": ARGS.cli},
                                    ARGS.source, ledger, base, [AMINA, PAUL]).start()
        cls.shots = Path(ARGS.out)
        cls.shots.mkdir(parents=True, exist_ok=True)
        cls.downloads = cls.server.dir / "telechargements"
        cls.downloads.mkdir()
        cls.driver = chromium(cls.downloads)
        cls.driver.set_script_timeout(30)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()

    def tearDown(self):
        # No page may ever raise a dialog or a script error: hostile text would have run.
        try:
            alert = self.driver.switch_to.alert
            text = alert.text
            alert.dismiss()
            self.fail("a dialog opened: " + text)
        except NoAlertPresentException:
            pass
        errors = [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"
                  and "401" not in entry["message"] and "403" not in entry["message"]
                  and "400" not in entry["message"] and "/api/releves/" not in entry["message"]]
        self.assertEqual(errors, [])

    # Helpers.
    def find(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def text(self, selector):
        return self.find(selector).text.replace("\u00a0", " ")

    def wait_ready(self, page):
        self.assertTrue(wait_for(lambda: self.driver.execute_script(
            "return document.getElementById('contenu').dataset.pret") == page), "page " + page + " not shown")

    def wait_text(self, selector, predicate, timeout=10):
        def holds():
            # The page may draw the element again between the look-up and the read.
            try:
                return self.driver.find_elements(By.CSS_SELECTOR, selector) and predicate(self.text(selector))
            except StaleElementReferenceException:
                return False
        found = wait_for(holds, timeout=timeout)
        self.assertTrue(found, selector + " : " + (self.text(selector) if self.driver.find_elements(
            By.CSS_SELECTOR, selector) else "absent"))

    def go(self, hash_, page):
        self.driver.execute_script("location.hash = arguments[0]", hash_)
        self.wait_ready(page)

    def shot(self, name):
        self.driver.save_screenshot(str(self.shots / (name + ".png")))

    def sign_in(self, user):
        self.driver.get(self.server.url + "/")
        wait_for(lambda: self.driver.find_elements(By.ID, "connexion-nom"))
        self.find("#connexion-nom").send_keys(user[0])
        self.find("#connexion-mot-de-passe").send_keys(user[2] + Keys.ENTER)
        self.wait_ready("clients")

    def press(self, key):
        """A key pressed where the focus is, as on a keyboard: the page may draw the focused element
        again between two keys, so no reference to it is kept."""
        ActionChains(self.driver).send_keys(key).perform()

    def focused(self, attribute):
        """Attribute of the element that has the focus, read in one step with it."""
        return self.driver.execute_script(
            "return document.activeElement && document.activeElement.getAttribute(arguments[0])", attribute)

    def fetch(self, method, path, body=None):
        """A call made by the page's own script with the session's cookie: [status, text]."""
        return self.driver.execute_async_script("""
            const [method, path, body, done] = arguments;
            fetch('/api/session').then((r) => r.json()).catch(() => ({})).then((session) =>
              fetch(path, {method, body, headers: {'Content-Type': 'application/json',
                                                   'X-CSRF-Token': (session && session.csrf) || ''}}))
              .then(async (r) => done([r.status, r.headers.get('content-type'), await r.text()]));
        """, method, path, body)

    def grid_row(self, code):
        self.go("#/clients", "clients")
        search = self.find("#recherche")
        search.clear()
        search.send_keys(code)
        self.wait_text("#nombre-clients", lambda t: t == "1 client")
        return self.find(".grille-corps a.grille-ligne").text.replace("\u00a0", " ")

    # The accountant's day, in order.
    def test_01_sign_in_shows_the_user_and_finds_a_client_as_one_types(self):
        self.driver.get(self.server.url + "/")
        wait_for(lambda: self.driver.find_elements(By.ID, "connexion-nom"))
        self.shot("connexion")
        self.find("#connexion-nom").send_keys("amina")
        self.find("#connexion-mot-de-passe").send_keys("faux" + Keys.ENTER)
        self.wait_text("#connexion-erreur", lambda t: "nom ou mot de passe incorrect" in t)
        self.sign_in(AMINA)
        self.assertEqual(self.text("#utilisateur-nom"), "amina")
        self.assertEqual(self.text("#utilisateur-role"), "saisie")
        self.assertEqual(self.text("#nombre-clients"), "66 clients")
        self.shot("clients")
        self.find("#recherche").send_keys("litto")
        self.wait_text("#nombre-clients", lambda t: t == "1 client")
        row = self.find(".grille-corps a.grille-ligne").text.replace("\u00a0", " ")
        self.assertIn("0101", row)
        self.assertIn("1 000,00 €", row)
        self.assertIn("655 957 FCFA", row)
        self.assertIn("en cours", row)
        self.assertIn("10 j", row)
        # The rows are reached and walked with the keyboard, drawn as they come into view.
        search = self.find("#recherche")
        search.send_keys(Keys.ESCAPE)
        self.wait_text("#nombre-clients", lambda t: t == "66 clients")
        search.send_keys(Keys.ARROW_DOWN)
        for _ in range(30):
            self.press(Keys.ARROW_DOWN)
        self.assertTrue(wait_for(lambda: self.focused("aria-rowindex") == "32"), self.focused("aria-rowindex"))
        self.press(Keys.END)
        self.assertTrue(wait_for(lambda: self.focused("aria-rowindex") == "67"), self.focused("aria-rowindex"))

    def test_02_a_payment_with_the_keyboard_only_updates_debt_and_score(self):
        self.assertIn("1 000,00 €", self.grid_row("0101"))
        self.find("#recherche").send_keys(Keys.ENTER)
        self.wait_ready("client")
        self.wait_text("#score-client", lambda t: t == "en cours")
        self.assertIn("1 000,00 €", self.text("#dette-client"))
        self.assertIn("655 957 FCFA", self.text("#dette-client"))
        self.assertIn("BP 12 AKWA", self.text("address"))
        for _ in range(60):
            if self.focused("id") == "paiement-facture":
                break
            self.press(Keys.TAB)
        self.assertEqual(self.focused("id"), "paiement-facture")
        self.press(Keys.TAB)
        self.assertEqual(self.find("#paiement-date").get_attribute("value"), TODAY.isoformat())
        self.press(Keys.TAB)
        self.assertEqual(self.find("#paiement-montant").get_attribute("value"), "1000,00")
        self.press(Keys.ENTER)
        self.wait_text("#score-client", lambda t: t == "à jour")
        self.assertIn("0,00 €", self.text("#dette-client"))
        self.wait_text("#factures", lambda t: "payée" in t and "paiement 1" in t)
        self.find("#journal-ouvrir").send_keys(Keys.ENTER)
        self.wait_text("#journal-client", lambda t: "amina — paiement ajouté FA10001" in t and "statut paye" in t)
        self.driver.execute_script("window.scrollTo(0, 0)")
        self.shot("client")
        row = self.grid_row("0101")
        self.assertIn("0,00 €", row)
        self.assertIn("0 FCFA", row)
        self.assertIn("à jour", row)
        # Paris counts in euros only.
        self.assertNotIn("FCFA", self.grid_row("0109"))

    def test_03_a_workstation_change_shows_in_the_open_page_within_a_second(self):
        self.go("#/client/0102", "client")
        self.assertIn("2 500,00 €", self.text("#dette-client"))
        facture = self.find(".facture").get_attribute("data-facture")
        reply = self.server.cli("ADDPAIEMENT", f"{facture};{french(TODAY)};100;guichet")
        self.assertEqual(reply, "")
        sent = time.monotonic()
        self.wait_text("#dette-client", lambda t: "2 400,00 €" in t, timeout=5)
        self.assertLess(time.monotonic() - sent, 1.0)
        self.wait_text("#factures", lambda t: "guichet" in t)

    def test_04_a_refused_payment_shows_the_message_beside_its_field(self):
        self.go("#/client/0102", "client")
        amount = self.find("#paiement-montant")
        amount.clear()
        amount.send_keys("12,345" + Keys.ENTER)
        self.wait_text("#paiement-montant-erreur",
                       lambda t: t == "\"montant\" : un nombre d'euros, deux decimales au plus, attendu")
        note = self.find("#paiement-note")
        note.send_keys(Keys.ESCAPE)
        self.assertEqual(self.text("#paiement-montant-erreur"), "")
        self.assertIn("2 400,00 €", self.text("#dette-client"))

    def test_05_hostile_names_and_notes_are_shown_as_text(self):
        self.go("#/clients", "clients")
        self.find("#recherche").send_keys("onerror")
        self.wait_text("#nombre-clients", lambda t: t == "1 client")
        self.assertIn("<img src=x onerror=alert(2)>", self.text(".grille-corps"))
        self.go("#/client/0104", "client")
        self.assertEqual(self.find("#note-client").text, HOSTILE_NOTE)
        self.find("#modifier-note").send_keys(Keys.ENTER)
        note = self.find("#note-saisie")
        note.clear()
        note.send_keys("<b>gras</b>", Keys.SHIFT, Keys.ENTER, Keys.NULL, "=1+1 <script>alert(6)</script>", Keys.ENTER)
        self.wait_text("#note-client", lambda t: t == "<b>gras</b>\n=1+1 <script>alert(6)</script>")
        for code, name in HOSTILE_COMPANIES.items():
            self.go("#/client/" + code, "client")
            self.assertEqual(self.find("h1").text, code + " — " + name)
        self.assertEqual(self.driver.execute_script("return document.querySelectorAll('main script, main img, main b').length"), 0)
        self.go("#/situations", "situations")
        self.go("#/echeances", "echeances")
        self.assertIn("<script>alert(1)</script>", self.text(".grille-corps") + self.find(".grille-corps").get_attribute("textContent"))

    def test_06_the_statement_opens_as_pdf(self):
        status, kind, body = self.fetch("GET", "/api/releves/0102.pdf")
        self.assertEqual(status, 200, body)
        self.assertTrue(kind.startswith("application/pdf"))
        self.go("#/client/0102", "client")
        self.find("a[href$='0102.pdf']").click()
        self.assertTrue(wait_for(lambda: len(self.driver.window_handles) == 2))
        self.driver.switch_to.window(self.driver.window_handles[1])
        self.assertTrue(self.driver.current_url.endswith("/api/releves/0102.pdf"))
        self.driver.close()
        self.driver.switch_to.window(self.driver.window_handles[0])

    def test_07_aged_receivables_csv_reads_back_as_numbers(self):
        self.go("#/balance", "balance")
        self.shot("balance-agee")
        self.find("#balance-csv").click()
        files = wait_for(lambda: [f for f in self.downloads.glob("*.csv")])
        self.assertTrue(files)
        text = files[0].read_text(encoding="utf-8-sig")
        rows = list(csv.reader(io.StringIO(text), delimiter=";"))
        self.assertEqual(rows[0][0], "Code")
        number = lambda cell: float(cell.replace(",", "."))
        total = rows[-1]
        self.assertEqual(total[0], "TOTAL")
        self.assertAlmostEqual(sum(number(row[-1]) for row in rows[1:-1]), number(total[-1]), places=2)
        status, _, body = self.fetch("GET", "/api/balance-agee")
        self.assertAlmostEqual(number(total[-1]), json.loads(body)["total"]["total"], places=2)
        hostile = [row for row in rows if row[0] == "0105"][0]
        self.assertEqual(hostile[1], "'=1+1")

    def test_08_every_page_at_desk_and_phone_width(self):
        for hash_, page, name in (("#/echeances", "echeances", "echeances"), ("#/situations", "situations", "situations"),
                                  ("#/historique", "historique", "historique")):
            self.go(hash_, page)
            self.shot(name)
        self.driver.set_window_size(390, 844)
        try:
            self.go("#/clients", "clients")
            self.shot("telephone-clients")
            self.go("#/client/0102", "client")
            self.shot("telephone-client")
            width = self.driver.execute_script("return document.documentElement.scrollWidth")
            self.assertLessEqual(width, 400)
        finally:
            self.driver.set_window_size(1366, 768)

    def test_09_a_lecture_user_sees_no_change_control_and_a_forged_change_is_refused(self):
        self.find("#deconnexion").click()
        wait_for(lambda: self.driver.find_elements(By.ID, "connexion-nom"))
        self.sign_in(PAUL)
        self.assertEqual(self.text("#utilisateur-role"), "lecture")
        self.go("#/client/0102", "client")
        for selector in ("form", "#modifier-note", "button.danger"):
            self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, selector), [], selector)
        facture = self.find(".facture").get_attribute("data-facture")
        status, _, body = self.fetch("POST", "/api/paiements", json.dumps(
            {"facture": facture, "date": TODAY.isoformat(), "montant": 5, "note": "force"}))
        self.assertEqual(status, 403)
        self.assertIn("role lecture", body)
        self.assertIn("2 400,00 €", self.text("#dette-client"))

    def test_10_sign_out_ends_the_session(self):
        self.find("#deconnexion").click()
        self.wait_text("#connexion-erreur", lambda t: "déconnecté" in t)
        self.assertEqual(self.fetch("GET", "/api/clients")[0], 401)
        self.driver.get(self.server.url + "/#/clients")
        self.assertTrue(wait_for(lambda: self.driver.find_elements(By.ID, "connexion-nom")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--server", "--clients-server", "--cli", "--source", "--out"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])
