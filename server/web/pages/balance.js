// The aged receivables, today or at a date: the chart of the totals by age, every client's row, and
// the table as CSV for a spreadsheet.
import { get } from './api.js';
import { h } from './dom.js';
import { cents, date, euros, today } from './format.js';
import { barChart } from './charts.js';
import { VirtualGrid } from './grid.js';

export const AgeColumns = [
  ['non_echu', 'Non échu'], ['de_1_a_30', '1 à 30 j'], ['de_31_a_60', '31 à 60 j'],
  ['de_61_a_90', '61 à 90 j'], ['plus_de_90', 'Plus de 90 j'], ['date_illisible', 'Date illisible'],
];

// A cell of the CSV: amounts with a decimal comma and no grouping, as a French spreadsheet reads a
// number; texts quoted, and those a spreadsheet would take for a formula kept as text.
function csvAmount(amount) {
  const c = cents(amount) ?? 0;
  return (c < 0 ? '-' : '') + Math.floor(Math.abs(c) / 100) + ',' + String(Math.abs(c) % 100).padStart(2, '0');
}

function csvText(text) {
  const plain = /^[=+\-@\t\r]/.test(text) ? "'" + text : text;
  return '"' + plain.replace(/"/g, '""') + '"';
}

export function balanceCsv(balance) {
  const header = ['Code', 'Societe', ...AgeColumns.map(([, title]) => title), 'Total'].map(csvText).join(';');
  const line = (code, societe, row) => [csvText(code), csvText(societe),
    ...AgeColumns.map(([key]) => csvAmount(row[key])), csvAmount(row.total)].join(';');
  const lines = balance.clients.map((row) => line(row.code, row.societe, row));
  if (balance.total) lines.push(line('TOTAL', '', balance.total));
  return '\ufeff' + [header, ...lines].join('\r\n') + '\r\n';
}

export async function showBalance(main, { live }) {
  const day = h('input', { id: 'balance-date', type: 'date' });
  day.value = today();
  const chartArea = h('div');
  const totals = h('p', { class: 'compte', id: 'balance-total' });
  const download = h('a', { id: 'balance-csv', text: 'Télécharger en CSV' });
  const error = h('span', { class: 'erreur', role: 'alert' });
  const grid = new VirtualGrid({
    label: 'Balance âgée',
    key: (row) => row.code,
    link: (row) => '#/client/' + encodeURIComponent(row.code),
    columns: [
      { title: 'Code', value: (r) => r.code, cell: (r) => r.code, width: '4.5rem', narrow: '3.4rem' },
      { title: 'Société', value: (r) => r.societe, cell: (r) => r.societe, width: 'minmax(9rem, 2fr)', narrow: 'minmax(5rem, 1fr)' },
      ...AgeColumns.map(([key, title]) => ({ title, value: (r) => r[key], cell: (r) => euros(r[key]),
        width: 'minmax(6.5rem, 1fr)', css: 'montant cache-etroit' })),
      { title: 'Total', value: (r) => r.total, cell: (r) => euros(r.total), width: 'minmax(7rem, 1fr)', css: 'montant', narrow: '7.2rem' },
    ],
  });
  const form = h('form', { class: 'barre', novalidate: true },
    h('label', {}, 'Au', day), h('button', { type: 'submit', text: 'Afficher' }), download, error);
  main.append(h('h1', { text: 'Balance âgée' }), form, chartArea, totals, grid.element);
  let url = null;
  const load = async () => {
    error.textContent = '';
    const balance = await get('/api/balance-agee' + (day.value ? '?au=' + day.value : ''));
    grid.setRows(balance.clients);
    const total = balance.total ?? {};
    chartArea.replaceChildren(barChart('Balance âgée au ' + date(day.value || today()),
      AgeColumns.map(([key, title], i) => ({ label: title, parts: [{ cents: cents(total[key] ?? 0), css: 'barre-' + (i + 1), name: title }] }))));
    totals.textContent = balance.clients.length + ' clients, total dû ' + euros(total.total ?? 0);
    if (url) URL.revokeObjectURL(url);
    url = URL.createObjectURL(new Blob([balanceCsv(balance)], { type: 'text/csv;charset=utf-8' }));
    download.href = url;
    download.download = 'balance-agee-' + (day.value || today()) + '.csv';
    main.dataset.pret = 'balance';
  };
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    load().catch((failure) => { error.textContent = failure.message; });
  });
  await load();
  const stopLive = live(() => { load().catch(() => {}); });
  return () => { stopLive(); if (url) URL.revokeObjectURL(url); };
}
