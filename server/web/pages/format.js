// Amounts and dates as accountants read them: "1 750,40 €", "15/09/2026". Amounts are held as whole
// cents so that nothing is ever summed in binary fractions.
const Space = '\u00a0';
// CFA francs to the euro, fixed by treaty.
const FcfaPerThousandEuros = 655957n;

export function cents(amount) {
  return amount === null || amount === undefined ? null : Math.round(Number(amount) * 100);
}

function grouped(digits) {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, Space);
}

export function euros(amount) {
  const c = cents(amount);
  if (c === null || Number.isNaN(c)) return '';
  const sign = c < 0 ? '-' : '';
  const whole = Math.floor(Math.abs(c) / 100);
  const rest = String(Math.abs(c) % 100).padStart(2, '0');
  return sign + grouped(String(whole)) + ',' + rest + Space + '€';
}

export function fcfa(amount) {
  const c = BigInt(cents(amount) ?? 0);
  // Rounded to the nearest franc, halves away from zero.
  const scaled = c * FcfaPerThousandEuros;
  const divisor = 100000n;
  const half = divisor / 2n;
  const francs = scaled >= 0n ? (scaled + half) / divisor : -((-scaled + half) / divisor);
  const sign = francs < 0n ? '-' : '';
  return sign + grouped((francs < 0n ? -francs : francs).toString()) + Space + 'FCFA';
}

// The amount typed in French ("1 750,40", "1750.4"): its value, or NaN.
export function parseAmount(text) {
  const plain = text.replace(/[\s\u00a0\u202f€]/g, '').replace(',', '.');
  return /^-?\d+(\.\d*)?$/.test(plain) ? Number(plain) : NaN;
}

// As typed in a field: "1750,40".
export function amountField(amount) {
  const c = cents(amount) ?? 0;
  const sign = c < 0 ? '-' : '';
  return sign + Math.floor(Math.abs(c) / 100) + ',' + String(Math.abs(c) % 100).padStart(2, '0');
}

export function date(iso) {
  if (!iso) return '';
  const [y, m, d] = iso.split('-');
  return d + '/' + m + '/' + y;
}

export function isoDay(day) {
  return day.getFullYear() + '-' + String(day.getMonth() + 1).padStart(2, '0') + '-' +
    String(day.getDate()).padStart(2, '0');
}

export function today() {
  return isoDay(new Date());
}

// Whole days from the day (aaaa-mm-jj) to today.
export function daysSince(iso) {
  const [y, m, d] = iso.split('-').map(Number);
  const now = new Date();
  return Math.round((Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) - Date.UTC(y, m - 1, d)) / 86400000);
}

// The client's score as a word and a colour: 100 an invoice open for more than 30 days, 50 money
// owed but nothing that old, 1 nothing owed.
export function score(value) {
  if (value >= 100) return { word: 'en retard', css: 'score-retard' };
  if (value >= 50) return { word: 'en cours', css: 'score-cours' };
  if (value >= 1) return { word: 'à jour', css: 'score-ajour' };
  return { word: 'sans facture', css: 'score-aucun' };
}

export const Statuts = { paye: 'payée', partiel: 'partielle', due: 'due' };
