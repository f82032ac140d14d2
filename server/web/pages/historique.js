// The history of the situations: what was owed at the end of each of the last twelve months, the
// part not yet due and the part overdue, read from the aged receivables at each of those days.
import { get } from './api.js';
import { h } from './dom.js';
import { cents, euros, isoDay } from './format.js';
import { barChart } from './charts.js';

const Months = 12;

function monthEnds() {
  const now = new Date();
  const days = [];
  for (let i = Months - 1; i >= 1; i--) days.push(new Date(now.getFullYear(), now.getMonth() - i + 1, 0));
  days.push(now);
  return days;
}

export async function showHistorique(main) {
  const chartArea = h('div', {}, h('p', { text: 'Calcul des situations passées…' }));
  const table = h('tbody');
  main.append(h('h1', { text: 'Historique des situations' }),
    h('ul', { class: 'legende' }, h('li', {}, h('span', { class: 'barre-non-echu' }), 'non échu'),
      h('li', {}, h('span', { class: 'barre-echu' }), 'échu')),
    chartArea,
    h('table', {}, h('thead', {}, h('tr', {}, ['Au', 'Non échu', 'Échu', 'Total dû'].map((t, i) => h('th', { text: t, class: i ? 'montant' : undefined })))), table));
  const points = [];
  for (const day of monthEnds()) {
    const iso = isoDay(day);
    const total = (await get('/api/balance-agee?au=' + iso)).total ?? {};
    const all = cents(total.total ?? 0);
    const notDue = cents(total.non_echu ?? 0);
    points.push({ label: iso.slice(5, 7) + '/' + iso.slice(0, 4), notDue, due: all - notDue, all, iso });
  }
  chartArea.replaceChildren(barChart('Dû en fin de mois, non échu et échu', points.map((p) => ({
    label: p.label, parts: [{ cents: p.notDue, css: 'barre-non-echu', name: 'non échu' }, { cents: p.due, css: 'barre-echu', name: 'échu' }],
  }))));
  table.replaceChildren(...points.map((p) => h('tr', {}, h('td', { text: p.iso.split('-').reverse().join('/') }),
    h('td', { class: 'montant', text: euros(p.notDue / 100) }), h('td', { class: 'montant', text: euros(p.due / 100) }),
    h('td', { class: 'montant', text: euros(p.all / 100) }))));
  main.dataset.pret = 'historique';
  return () => {};
}
