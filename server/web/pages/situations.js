// The situations: every client's open invoices, one row each.
import { get } from './api.js';
import { h } from './dom.js';
import { date, euros, Statuts } from './format.js';
import { VirtualGrid } from './grid.js';

export async function showSituations(main, { live }) {
  const grid = new VirtualGrid({
    label: 'Situations',
    key: (row) => row.numero,
    link: (row) => '#/client/' + encodeURIComponent(row.code),
    columns: [
      { title: 'Client', value: (r) => r.code, cell: (r) => r.code, width: '5rem', narrow: '3.4rem' },
      { title: 'Facture', value: (r) => r.numero, cell: (r) => r.numero, width: '7rem', narrow: '5.4rem' },
      { title: 'Date', value: (r) => r.date ?? '', cell: (r) => date(r.date), width: '7rem', css: 'cache-etroit' },
      { title: 'Montant', value: (r) => r.montant, cell: (r) => euros(r.montant), width: 'minmax(9rem, 1fr)', css: 'montant', narrow: '7.2rem' },
      { title: 'Statut', value: (r) => r.statut, cell: (r) => Statuts[r.statut] ?? r.statut, width: 'minmax(7rem, 1fr)', css: 'cache-etroit' },
      { title: 'Reste', value: (r) => r.reste ?? r.montant, cell: (r) => euros(r.reste ?? r.montant), width: 'minmax(9rem, 1fr)', css: 'montant', narrow: '7.2rem' },
    ],
  });
  const count = h('p', { class: 'compte' });
  main.append(h('h1', { text: 'Situations' }), count, grid.element);
  const load = async () => {
    const clients = await get('/api/situations');
    const rows = clients.flatMap((client) => client.factures.map((f) => ({ ...f, code: client.code })));
    grid.setRows(rows);
    count.textContent = clients.length + ' clients, ' + rows.length + ' factures ouvertes';
  };
  await load();
  main.dataset.pret = 'situations';
  return live(() => { load().catch(() => {}); });
}
