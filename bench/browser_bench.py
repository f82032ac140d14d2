"""The browser workstation timed in headless Chromium against a running server: prints one line
"figure;milliseconds" for each figure. The times are taken in the page (performance.now), from the
key or the address change to the page's own mark that it shows what was asked."""
import argparse
import statistics
import sys
from pathlib import Path

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "browser"))
from kestrune_browser import chromium, wait_for  # noqa: E402

# Records when Enter goes down and when the page marks itself shown (data-pret) or a payment taken
# (data-paiements), in the page's clock.
WATCH = """
const main = document.getElementById('contenu');
window.kestruneBench = {marks: []};
document.addEventListener('keydown', (e) => { if (e.key === 'Enter') kestruneBench.enter = performance.now(); }, true);
new MutationObserver(() => kestruneBench.marks.push([main.dataset.pret || '', main.dataset.paiements || '', performance.now()]))
  .observe(main, {attributes: true, attributeFilter: ['data-pret', 'data-paiements']});
"""


def mark_after(driver, start, predicate_js):
    return wait_for(lambda: driver.execute_script(
        f"const m = kestruneBench.marks.find(([pret, paiements, t]) => t >= arguments[0] && ({predicate_js}));"
        "return m ? m[2] - arguments[0] : null;", start), timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--url", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    driver = chromium()
    try:
        driver.get(args.url + "/")
        wait_for(lambda: driver.find_elements(By.ID, "connexion-nom"))
        driver.execute_script(WATCH)
        driver.find_element(By.ID, "connexion-nom").send_keys(args.user)
        driver.find_element(By.ID, "connexion-mot-de-passe").send_keys(args.password + Keys.ENTER)
        start = wait_for(lambda: driver.execute_script("return kestruneBench.enter"))
        shown = mark_after(driver, start, "pret === 'clients'")
        print(f"browser sign-in to grid searchable;{shown}")

        rows = driver.execute_async_script(
            "const done = arguments[0]; fetch('/api/clients').then((r) => r.json()).then(done);")
        owing = [row for row in rows if row["dette"] > 0][: args.rounds]
        searches = [row["societe"][: max(3, len(row["societe"]) // 2)] for row in owing]
        typing = driver.execute_async_script("""
            const [searches, done] = arguments;
            const field = document.getElementById('recherche');
            const times = [];
            const next = () => {
              if (!searches.length) { field.value = ''; field.dispatchEvent(new Event('input')); done(times); return; }
              const text = searches.shift();
              const t0 = performance.now();
              field.value = text;
              field.dispatchEvent(new Event('input'));
              requestAnimationFrame(() => setTimeout(() => { times.push(performance.now() - t0); next(); }));
            };
            next();""", searches)
        print(f"browser search typed to filtered grid;{statistics.median(typing)}")

        pages, payments = [], []
        for row in owing:
            start = driver.execute_script(
                "const t = performance.now(); location.hash = '#/client/' + arguments[0]; return t;", row["code"])
            pages.append(mark_after(driver, start, "pret === 'client'"))
            # The payment is timed on its own, once the page has read every invoice's payments.
            wait_for(lambda: driver.execute_script(
                "return document.getElementById('contenu').dataset.complet === arguments[0]", row["code"]))
            amount = driver.find_element(By.ID, "paiement-montant")
            amount.clear()
            amount.send_keys("1,00")
            before = driver.execute_script("return kestruneBench.enter || 0")
            taken = driver.execute_script("return Number(document.getElementById('contenu').dataset.paiements || 0)")
            amount.send_keys(Keys.ENTER)
            start = wait_for(lambda: driver.execute_script(
                "return kestruneBench.enter > arguments[0] ? kestruneBench.enter : null", before))
            payments.append(mark_after(driver, start, f"paiements === '{taken + 1}'"))
        print(f"browser client page with its invoices;{statistics.median(pages)}")
        print(f"browser payment Enter to updated page;{statistics.median(payments)}")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
