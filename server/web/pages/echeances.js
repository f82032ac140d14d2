// The due-date listing: every open invoice by due date, with what is left on it.
import { get } from './api.js';
import { h } from './dom.js';
import { date, euros } from './format.js';
import { VirtualGrid } from './grid.js';

export async function showEcheances(main, { live }) {
  const grid = new VirtualGrid({
    label: 'Échéances',
    key: (row) => row.facture,
    link: (row) => '#/client/' + encodeURIComponent(row.client),
    columns: [
      { title: 'Échéance', value: (r) => r.echeance ?? '', cell: (r) => date(r.echeance), width: '7rem', narrow: '6rem' },
      { title: 'Client', value: (r) => r.client, cell: (r) => r.client, width: '5rem', css: 'cache-etroit' },
      { title: 'Société', value: (r) => r.societe, cell: (r) => r.societe, width: 'minmax(10rem, 3fr)', narrow: 'minmax(5rem, 1fr)' },
      { title: 'Facture', value: (r) => r.facture, cell: (r) => r.facture, width: '7rem', css: 'cache-etroit' },
      { title: 'Reste', value: (r) => r.reste, cell: (r) => euros(r.reste), width: '9rem', css: 'montant', narrow: '7.2rem' },
      { title: 'Montant', value: (r) => r.montant ?? r.reste, cell: (r) => euros(r.montant ?? r.reste), width: '9rem', css: 'montant cache-etroit' },
    ],
  });
  const count = h('p', { class: 'compte' });
  main.append(h('h1', { text: 'Échéances' }), h('p', { class: 'documents' },
    h('a', { href: '/api/echeances/semaine.rtf', download: 'echeances-semaine.rtf', text: 'Échues depuis une semaine (RTF)' })), count, grid.element);
  const load = async () => {
    const rows = await get('/api/echeances');
    grid.setRows(rows);
    count.textContent = rows.length + ' factures ouvertes, par échéance';
  };
  await load();
  main.dataset.pret = 'echeances';
  return live(() => { load().catch(() => {}); });
}
