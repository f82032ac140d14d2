// The client grid: every client with its debt, its score and the age of its oldest open invoice,
// searched as one types, sorted by any column, filtered by country, followed live.
import { code, get } from './api.js';
import { h } from './dom.js';
import { daysSince, euros, fcfa, score } from './format.js';
import { VirtualGrid } from './grid.js';

const folded = (text) => text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

function searchText(row) {
  return folded(row.code + ' ' + row.societe + ' ' + row.ville);
}

// The age in days of the oldest invoice not paid in full, from invoices {date, statut}.
export function oldestOpenAge(factures) {
  const open = factures.filter((f) => f.statut !== 'paye' && f.date).map((f) => f.date).sort();
  return open.length ? daysSince(open[0]) : null;
}

function scoreCell(row) {
  const { word, css } = score(row.score);
  return h('span', { class: 'score ' + css, text: word });
}

function makeGrid() {
  return new VirtualGrid({
    label: 'Clients',
    key: (row) => row.code,
    link: (row) => '#/client/' + encodeURIComponent(row.code),
    columns: [
      { title: 'Code', value: (r) => r.code, cell: (r) => r.code, width: '5rem', narrow: '3rem' },
      { title: 'Société', value: (r) => r.societe, cell: (r) => r.societe, width: 'minmax(10rem, 3fr)', narrow: 'minmax(5rem, 1fr)' },
      { title: 'Ville', value: (r) => r.ville, cell: (r) => r.ville, width: 'minmax(6rem, 2fr)', css: 'cache-etroit' },
      { title: 'Pays', value: (r) => r.pays, cell: (r) => r.pays, width: 'minmax(6rem, 2fr)', css: 'cache-etroit' },
      { title: 'Dette', value: (r) => r.dette, cell: (r) => euros(r.dette), width: '8.5rem', css: 'montant', narrow: '6.4rem' },
      // The same debt in CFA francs, for the clients of the countries that count in them.
      { title: 'FCFA', value: (r) => (r.fcfa ? r.dette : -Number.MAX_VALUE), cell: (r) => (r.fcfa ? fcfa(r.dette) : ''),
        width: '9rem', css: 'montant cache-etroit' },
      { title: 'Score', value: (r) => r.score, cell: scoreCell, width: '7rem', narrow: '5.2rem' },
      { title: 'Ancienneté', value: (r) => r.age ?? -1,
        cell: (r) => (r.age === null || r.age === undefined ? '' : r.age + ' j'), width: '8rem', css: 'nombre cache-etroit' },
    ],
  });
}

export async function showClients(main, { live }) {
  const search = h('input', { id: 'recherche', type: 'search', autocomplete: 'off', spellcheck: false });
  const country = h('select', { id: 'filtre-pays' }, h('option', { value: '', text: 'Tous les pays' }));
  const count = h('span', { class: 'compte', id: 'nombre-clients', 'aria-live': 'polite' });
  const grid = makeGrid();
  main.append(
    h('h1', { text: 'Clients' }),
    h('div', { class: 'barre', role: 'search' },
      h('label', {}, 'Rechercher (code, société, ville)', search),
      h('label', {}, 'Pays', country), count),
    grid.element);

  const applyFilter = () => {
    const words = folded(search.value.trim()).split(/\s+/).filter(Boolean);
    const pays = country.value;
    grid.setFilter(words.length || pays ? (row) =>
      (!pays || row.pays === pays) && words.every((word) => row.search.includes(word)) : null);
    count.textContent = grid.shown.length + ' client' + (grid.shown.length > 1 ? 's' : '');
  };
  search.addEventListener('input', applyFilter);
  country.addEventListener('change', applyFilter);
  search.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown' || (event.key === 'Enter' && grid.shown.length)) {
      event.preventDefault();
      if (event.key === 'Enter' && grid.shown.length === 1) location.hash = '#/client/' + grid.shown[0].code;
      else grid.focusFirst();
    } else if (event.key === 'Escape') {
      search.value = '';
      applyFilter();
    }
  });

  const rows = (await get('/api/clients')).map((row) => ({ ...row, age: null, search: searchText(row) }));
  grid.setRows(rows);
  grid.sortBy(1);
  const countries = [...new Set(rows.map((row) => row.pays))].sort();
  country.append(...countries.map((name) => h('option', { value: name, text: name })));
  applyFilter();
  main.dataset.pret = 'clients';
  search.focus();

  const ages = async () => {
    const byCode = new Map();
    for (const client of await get('/api/situations')) byCode.set(client.code, oldestOpenAge(client.factures));
    for (const row of grid.all) row.age = byCode.get(row.code) ?? null;
    grid.refresh();
  };
  ages().catch(() => {});

  const follow = async (changed) => {
    if (changed === null) {
      const fresh = await get('/api/clients');
      grid.setRows(fresh.map((row) => ({ ...row, age: null, search: searchText(row) })));
      applyFilter();
      await ages();
      return;
    }
    const client = await get('/api/clients/' + code(changed));
    grid.updateRow({ code: client.code, societe: client.societe ?? '', ville: client.ville ?? '',
      pays: client.pays ?? '', fcfa: client.fcfa, dette: client.dette, score: client.score,
      age: oldestOpenAge(client.factures), search: searchText({ code: client.code, societe: client.societe ?? '', ville: client.ville ?? '' }) });
    applyFilter();
  };
  return live((changed) => { follow(changed).catch(() => {}); });
}
